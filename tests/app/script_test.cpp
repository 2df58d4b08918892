// Driver scripts: parsing, ordering by time and errors with line numbers.
#include <gtest/gtest.h>

#include <string>

#include "app/script.h"
#include "support/game_harness.h"

namespace lm {
namespace {

using V = ScriptCommand::Verb;

// The lines are deliberately out of order, with a comment and a blank line first, and several
// share a time. After the sort quit, the first command in the text, is the last, and lines of
// equal time keep the order they were written in.
TEST(Script, ParsesEveryVerbAndSortsStablyByTime) {
    Script s = parseScript(
        "# warm-up\n"
        "\n"
        "2 quit\n"
        "0.5  key down C   # jump\n"
        "0.5 key up c\n"
        "1 tap Escape\n"
        "0.25 press Jump\n"
        "0.75 release Parachute\n"
        "1 click MainMenu.runButton\n"
        "1 set PlayerController.runSpeed 9.5\n"
        "1.5 set Label.UiText.text \"a # b\"  # the quoted # is text\n"
        "1.5 dump\n"
        "1.5 screenshot shots/run.png\r\n",
        "s.txt");
    // Thirteen lines go in; the comment and the blank line give no command.
    ASSERT_EQ(s.commands.size(), 11u);
    EXPECT_EQ(s.source, "s.txt");
    const auto& c = s.commands;
    EXPECT_EQ(c[0].verb, V::Press);
    EXPECT_EQ(c[0].button, VirtualButton::Jump);
    // The line number is the place in the text, counted before sorting and with comments and blank
    // lines included, so a later refusal can point at the right line.
    EXPECT_EQ(c[0].line, 7);
    EXPECT_EQ(c[1].verb, V::KeyDown);
    EXPECT_EQ(c[1].key, *keyCodeFromName("C"));
    // The text kept for reports has lost its comment and the spaces before it, but the two spaces
    // inside the command stay as written.
    EXPECT_EQ(c[1].text, "0.5  key down C");
    EXPECT_EQ(c[2].verb, V::KeyUp);
    // The script says "c" here and "C" above; key names match in either case, unlike button names.
    EXPECT_EQ(c[2].key, *keyCodeFromName("C"));
    EXPECT_EQ(c[3].verb, V::Release);
    EXPECT_EQ(c[3].button, VirtualButton::Parachute);
    // Same time: file order.
    EXPECT_EQ(c[4].verb, V::Tap);
    EXPECT_EQ(c[4].key, *keyCodeFromName("Escape"));
    EXPECT_EQ(c[5].verb, V::Click);
    EXPECT_EQ(c[5].target, "MainMenu.runButton");
    EXPECT_EQ(c[6].verb, V::Set);
    EXPECT_EQ(c[6].target, "PlayerController.runSpeed");
    EXPECT_EQ(c[6].value, "9.5");
    EXPECT_EQ(c[7].target, "Label.UiText.text");
    EXPECT_EQ(c[7].value, "\"a # b\"");
    // The quotes are still in the value, because parsing only uses them to see that this # does
    // not start a comment. Taking them off is left to the code that carries out the set.
    EXPECT_EQ(c[8].verb, V::Dump);
    EXPECT_EQ(c[9].verb, V::Screenshot);
    // This line ends in a carriage return and a newline; the carriage return must not end up in
    // the file name.
    EXPECT_EQ(c[9].file, "shots/run.png");
    EXPECT_EQ(c[10].verb, V::Quit);
    EXPECT_DOUBLE_EQ(c[10].time, 2);
}

TEST(Script, ClicksTakeAnArgumentAndTheClockVerbsTheirValues) {
    Script s = parseScript(
        "0 click MissionManager.skipMission 2\n"
        "0 click ShopRunManager.buyBeforeRun -1\n"
        "1 clock advance 3600\n"
        "1 clock advance 0.25\n"
        "2 clock set 2026-03-14T23:00\n"
        "2 clock set 2024-02-29T07:05:09\n"
        "3 clock reboot\n",
        "s");
    ASSERT_EQ(s.commands.size(), 7u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].verb, V::Click);
    // The argument is checked while parsing but stays in the target, separated by a space, and is
    // handed on as part of that one string.
    EXPECT_EQ(c[0].target, "MissionManager.skipMission 2");
    EXPECT_EQ(c[1].target, "ShopRunManager.buyBeforeRun -1");
    EXPECT_EQ(c[2].verb, V::ClockAdvance);
    EXPECT_DOUBLE_EQ(c[2].seconds, 3600);
    EXPECT_DOUBLE_EQ(c[3].seconds, 0.25);
    EXPECT_EQ(c[4].verb, V::ClockSet);
    // The time of day was given without seconds, which then count as 0.
    EXPECT_EQ((std::vector<int>{c[4].clockTime.year, c[4].clockTime.month, c[4].clockTime.day, c[4].clockTime.hour,
                                c[4].clockTime.minute, c[4].clockTime.second}),
              (std::vector<int>{2026, 3, 14, 23, 0, 0}));
    // 29 February is accepted because 2024 is a leap year; the day is checked against the real
    // calendar, as 2026-02-30 among the bad lines shows from the other side.
    EXPECT_EQ((std::vector<int>{c[5].clockTime.year, c[5].clockTime.month, c[5].clockTime.day, c[5].clockTime.hour,
                                c[5].clockTime.minute, c[5].clockTime.second}),
              (std::vector<int>{2024, 2, 29, 7, 5, 9}));
    EXPECT_EQ(c[6].verb, V::ClockReboot);
}

// Unquoted text may contain spaces, so set is the verb for which further words are not an
// "unexpected" error.
TEST(Script, SetTakesTheRestOfTheLineAsItsValue) {
    Script s = parseScript("0 set Banner.text Hello sweet world\n", "s");
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].value, "Hello sweet world");
}

TEST(Script, BadLinesNameTheFileAndLine) {
    struct Case {
        std::string line;
        std::string message;
    };
    // Some of these lines are nearly right. "nan" would pass a plain number parser, "press jump"
    // fails on its case, 99999999999 is whole but too big, and 2e9 is above the limit of 1e9. With
    // a space in place of the T the date alone is taken as the value, so the message quotes only
    // 2026-03-14. An empty message marks a line that must be accepted.
    const Case cases[] = {
        {"1 jmp", "unknown verb \"jmp\""},
        {"soon tap C", "bad time \"soon\" (seconds from 0 up)"},
        {"-1 tap C", "bad time \"-1\" (seconds from 0 up)"},
        {"1s tap C", "bad time \"1s\" (seconds from 0 up)"},
        {"nan tap C", "bad time \"nan\" (seconds from 0 up)"},
        {"1", "missing verb after the time"},
        {"1 tap", "missing key name"},
        {"1 tap Banana", "unknown key \"Banana\""},
        {"1 key C", "key takes \"down\" or \"up\", not \"C\""},
        {"1 key", "key needs \"down\" or \"up\""},
        {"1 key down", "missing key name"},
        {"1 press", "press needs a button (Jump, Drop, Dash, Parachute)"},
        {"1 press Fly", "unknown button \"Fly\" (Jump, Drop, Dash, Parachute)"},
        {"1 press jump", "unknown button \"jump\" (Jump, Drop, Dash, Parachute)"},
        {"1 click", "click needs a handler, e.g. MainMenu.runButton"},
        {"1 click runButton", "click takes Component.handler, not \"runButton\""},
        {"1 click MainMenu.", "click takes Component.handler, not \"MainMenu.\""},
        {"1 click MissionManager.skipMission two", "click's argument is a whole number, not \"two\""},
        {"1 click MissionManager.skipMission 1.5", "click's argument is a whole number, not \"1.5\""},
        {"1 click MissionManager.skipMission 99999999999", "click's argument is a whole number, not \"99999999999\""},
        {"1 click MissionManager.skipMission 1 2", "unexpected \"2\" after \"click\""},
        {"1 clock", "clock takes advance SECONDS, set YYYY-MM-DDTHH:MM[:SS] or reboot, not \"\""},
        {"1 clock stop", "clock takes advance SECONDS, set YYYY-MM-DDTHH:MM[:SS] or reboot, not \"stop\""},
        {"1 clock advance", "clock advance needs a number of seconds"},
        {"1 clock advance -5", "clock advance takes seconds from 0 to 1e9, not \"-5\""},
        {"1 clock advance 1h", "clock advance takes seconds from 0 to 1e9, not \"1h\""},
        {"1 clock advance 2e9", "clock advance takes seconds from 0 to 1e9, not \"2e9\""},
        {"1 clock set", "clock set needs a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00)"},
        {"1 clock set 2026-02-30T10:00",
         "clock set takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"2026-02-30T10:00\""},
        {"1 clock set 2026-03-14T24:00",
         "clock set takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"2026-03-14T24:00\""},
        {"1 clock set 2026-03-14 23:00",
         "clock set takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"2026-03-14\""},
        {"1 clock set 1969-12-31T23:59",
         "clock set takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"1969-12-31T23:59\""},
        {"1 clock reboot now", "unexpected \"now\" after \"clock\""},
        {"1 set", "set needs Object.field and a value"},
        {"1 set Player.speed", "set Player.speed needs a value"},
        {"1 set speed 3", "set takes Object.field or Object.Class.field, not \"speed\""},
        {"1 set A.B.C.d 3", "set takes Object.field or Object.Class.field, not \"A.B.C.d\""},
        {"1 screenshot", "screenshot needs a file name ending in .png"},
        {"1 screenshot a.bmp", "screenshot writes a PNG; the name must end in .png, not \"a.bmp\""},
        {"1 dump now", "unexpected \"now\" after \"dump\""},
        {"1 tap C D", "unexpected \"D\" after \"tap\""},
        {"1 quit # done", ""},
        // Control characters from the file show escaped, so the message stays one readable line.
        {std::string("1 j\0mp", 6), "unknown verb \"j\\x00mp\""},
        {"1 tap \x1b[31mC", "unknown key \"\\x1b[31mC\""},
        {"1 tap C\r\x7f", "unexpected \"\\x7f\" after \"tap\""},
    };
    // A text with one bad line in third place, so the expected number shows that the good line and
    // the comment before it are both counted.
    for (const Case& c : cases) {
        // The bad line is the third; the first two are fine.
        std::string text = "0 tap C\n# comment\n" + c.line + "\n";
        if (c.message.empty()) {
            EXPECT_NO_THROW(parseScript(text, "script.txt")) << c.line;
            // Skips the part below, which treats a script that parses as a failure.
            continue;
        }
        try {
            parseScript(text, "script.txt");
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "script.txt:3: " + c.message) << c.line;
        }
    }
}

// A missing file and a folder given in place of a file both end in the same exception type as a
// bad line, so a caller needs one catch for all of them.
TEST(Script, FilesThatCannotBeReadAreErrors) {
    TempDir dir;
    EXPECT_THROW(loadScript(dir.path() / "missing.txt"), ScriptError);
    EXPECT_THROW(loadScript(dir.path()), ScriptError);
    auto file = dir.write("s.txt", "0 tap C\n1 fly\n");
    try {
        loadScript(file);
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        // When the script comes from a file, its path stands where parseScript puts the source
        // name it was given.
        EXPECT_EQ(std::string(e.what()), file.string() + ":2: unknown verb \"fly\"");
    }
}

TEST(Script, AByteOrderMarkAtTheStartIsSkipped) {
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow: written in one piece, \xBF would swallow the 0 of 0.5.
    Script s = parseScript("\xEF\xBB\xBF" "0.5 tap C\n1 quit\n", "s");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].verb, ScriptCommand::Verb::Tap);
    EXPECT_DOUBLE_EQ(s.commands[0].time, 0.5);
    // Only at the start: elsewhere it is text like any other.
    EXPECT_THROW(parseScript("0 tap C\n\xEF\xBB\xBF" "1 quit\n", "s"), ScriptError);
}

// A script is read up to a limit: an endless source ends with a message instead of taking all memory.
TEST(Script, AScriptLongerThanTheLimitIsRefused) {
    TempDir dir;
    // Filled with valid lines of 1010 bytes each until the text is just past the limit, so its
    // length is the only thing wrong with it.
    std::string text;
    while (text.size() <= kMaxScriptBytes) text += "0 dump # " + std::string(1000, 'x') + "\n";
    const auto big = dir.write("big.txt", text);
    try {
        loadScript(big);
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), big.string() + ": a script may be at most 16 MiB (16777216 bytes); this one is longer");
    }
    try {
        // This source never ends and has no useful size to ask for beforehand, so the limit has to
        // be applied while reading.
        loadScript("/dev/zero");
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "/dev/zero: a script may be at most 16 MiB (16777216 bytes); this one is longer");
    }
    // Just under the limit is read.
    text.resize(kMaxScriptBytes - 1);
    // Cutting at a byte count most likely leaves a broken last line. A newline closes the text,
    // and the next statement searches for the newline before it, starting at size - 2 to pass over
    // this one, and drops everything after it. What remains is whole lines, still close to the
    // limit.
    text.back() = '\n';
    text.resize(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_FALSE(loadScript(dir.write("under.txt", text)).commands.empty());
}

}  // namespace
}  // namespace lm
