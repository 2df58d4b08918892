// The program's command line: good lines fill the options, bad lines give one clear message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"

namespace lm {
namespace {

using Args = std::vector<std::string>;

// An option that was not given must come back empty, not zero, because zero is a legal value:
// "--seed=0" is tested further down and has to differ from no seed at all.
TEST(CommandLine, NoArgumentsStartsAWindowedGameWithDefaults) {
    ParsedCommandLine p = parseCommandLine({});
    ASSERT_TRUE(p.ok()) << p.error;
    const Options& o = p.options;
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.dev);
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.prefsTool);
    EXPECT_FALSE(o.dataDir || o.seed || o.frames || o.seconds || o.script || o.dump || o.screenshot || o.assets ||
                 o.font || o.size);
}

TEST(CommandLine, EveryOptionIsRead) {
    // The seed is 2^64 - 1, the largest 64-bit unsigned value, so a parser that went through a
    // signed integer or a double would fail here. A lone "-" must pass as the value of --dump
    // although it starts with a dash, and "shot.PNG" shows that the .png ending is matched without
    // regard to case.
    ParsedCommandLine p = parseCommandLine({"--headless", "--data-dir", "/tmp/d", "--seed", "18446744073709551615",
                                            "--dev", "--frames", "120", "--script", "s.txt", "--autoplay", "--dump",
                                            "-", "--screenshot", "shot.PNG", "--assets", "a", "--font", "f.ttf",
                                            "--size", "1024x768", "--clock", "2026-03-14T23:00:30", "--boot-clock",
                                            "5000"});
    ASSERT_TRUE(p.ok()) << p.error;
    const Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_TRUE(o.dev);
    EXPECT_EQ(o.frames, 120);
    // --seconds is left out of the line above because it cannot be combined with --frames, so it
    // must stay empty.
    EXPECT_FALSE(o.seconds);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.dump, "-");
    EXPECT_EQ(o.screenshot, "shot.PNG");
    EXPECT_EQ(o.assets, "a");
    EXPECT_EQ(o.font, "f.ttf");
    EXPECT_EQ(o.size, (std::pair<int, int>{1024, 768}));
    ASSERT_TRUE(o.clock);
    // Months count from 1, so "03" gives 3, not 2 as in the C library's tm. Comparing one vector
    // prints all six parts when any of them is off.
    EXPECT_EQ((std::vector<int>{o.clock->year, o.clock->month, o.clock->day, o.clock->hour, o.clock->minute,
                                o.clock->second}),
              (std::vector<int>{2026, 3, 14, 23, 0, 30}));
    EXPECT_EQ(o.bootClock, 5000);
    EXPECT_FALSE(o.bootClockNone);

    // "none" is kept as a flag of its own with bootClock left empty, so a reader of the options
    // has to look at both fields to tell it from a line without --boot-clock.
    ParsedCommandLine none = parseCommandLine({"--boot-clock=none"});
    ASSERT_TRUE(none.ok()) << none.error;
    EXPECT_TRUE(none.options.bootClockNone);
    EXPECT_FALSE(none.options.bootClock);
    EXPECT_FALSE(none.options.clock);
}

TEST(CommandLine, ValuesMayFollowAnEqualsSign) {
    ParsedCommandLine p = parseCommandLine({"--seconds=2.5", "--seed=0", "--dump=out.json"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_DOUBLE_EQ(*p.options.seconds, 2.5);
    // An empty optional never equals a number, so this also proves that a seed of zero counts as
    // given.
    EXPECT_EQ(p.options.seed, 0u);
    EXPECT_EQ(p.options.dump, "out.json");
}

TEST(CommandLine, TheLongestSessionIsAYear) {
    // Both limits are the same year: 365 * 24 * 3600 = 31536000 seconds, and 60 frames for each of
    // them makes 1892160000. The limits themselves are accepted; 31536000.5 and 1892160001 are
    // refused in the table of bad lines below.
    EXPECT_EQ(parseCommandLine({"--seconds", "31536000"}).options.seconds, 31536000.0);
    EXPECT_EQ(parseCommandLine({"--frames", "1892160000"}).options.frames, 1892160000);
}

TEST(CommandLine, HelpAndThePrefsTool) {
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(parseCommandLine({"-h"}).options.help);

    // Everything after "prefs" belongs to the tool, options included.
    ParsedCommandLine p = parseCommandLine({"prefs", "set", "k", "int", "5", "--data-dir", "d", "--bogus"});
    // --bogus alone would be refused as an unknown option, so passing here shows that the parser
    // stops judging options after the word "prefs".
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.options.prefsTool);
    // The word "prefs" itself is dropped and the rest keeps its order, --data-dir and its folder
    // included.
    EXPECT_EQ(p.options.prefsArgs, (Args{"set", "k", "int", "5", "--data-dir", "d", "--bogus"}));
}

TEST(CommandLine, BadLinesSayWhatIsWrong) {
    struct Case {
        Args args;
        std::string error;
    };
    // "--seed --headless" counts as a missing value, while "-1" is taken as the value and then
    // refused as a number. 99999999999999999999 is above 2^64 - 1, about 1.8e19.
    // 9223372036854775807 is the largest signed 64-bit value, which must meet the limit check and
    // not wrap into a smaller number. "inf" and "nan" are spellings that strtod accepts, so being
    // readable as a double is not enough.
    const Case cases[] = {
        {{"--fly"}, "unknown option \"--fly\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"run"}, "unexpected argument \"run\""},
        {{"--headless", "prefs", "list"}, "\"prefs\" must be the first word: lollimere prefs ..."},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "--headless"}, "--seed needs a value"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 up, not \"-1\""},
        {{"--seed", "12abc"}, "--seed takes a whole number from 0 up, not \"12abc\""},
        {{"--seed", "99999999999999999999"}, "--seed takes a whole number from 0 up, not \"99999999999999999999\""},
        {{"--frames", "1.5"}, "--frames takes a whole number from 0 to 1892160000 (a year of frames), not \"1.5\""},
        {{"--frames", "-3"}, "--frames takes a whole number from 0 to 1892160000 (a year of frames), not \"-3\""},
        {{"--seconds", "soon"}, "--seconds takes a number of seconds from 0 to 31536000 (a year), not \"soon\""},
        {{"--seconds", "-1"}, "--seconds takes a number of seconds from 0 to 31536000 (a year), not \"-1\""},
        {{"--seconds", "inf"}, "--seconds takes a number of seconds from 0 to 31536000 (a year), not \"inf\""},
        {{"--seconds", "nan"}, "--seconds takes a number of seconds from 0 to 31536000 (a year), not \"nan\""},
        {{"--seconds", "1e300"}, "--seconds takes a number of seconds from 0 to 31536000 (a year), not \"1e300\""},
        {{"--seconds", "31536000.5"}, "--seconds takes a number of seconds from 0 to 31536000 (a year), not \"31536000.5\""},
        {{"--frames", "1892160001"}, "--frames takes a whole number from 0 to 1892160000 (a year of frames), not \"1892160001\""},
        {{"--frames", "9223372036854775807"}, "--frames takes a whole number from 0 to 1892160000 (a year of frames), not \"9223372036854775807\""},
        // What was typed shows in the message as it was, control characters escaped.
        {{"--seed", "7\n8"}, "--seed takes a whole number from 0 up, not \"7\\n8\""},
        {{std::string("--fl\x1b[2Jy")}, "unknown option \"--fl\\x1b[2Jy\""},
        {{"--frames", "10", "--seconds", "1"}, "--frames and --seconds cannot be used together"},
        {{"--screenshot", "shot.jpg"},
         "--screenshot writes a PNG file; the name must end in .png, not \"shot.jpg\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--size", "1280"}, "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"1280\""},
        {{"--size", "x720"}, "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"x720\""},
        {{"--size", "1280x"}, "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"1280x\""},
        {{"--size", "100x720"}, "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"100x720\""},
        {{"--size", "1280x99999"},
         "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"1280x99999\""},
        {{"--size", "-1280x720"},
         "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"-1280x720\""},
        {{"--clock", "tomorrow"},
         "--clock takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"tomorrow\""},
        {{"--clock", "2026-13-01T10:00"},
         "--clock takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"2026-13-01T10:00\""},
        {{"--clock", "2026-03-14T10:60"},
         "--clock takes a local date and time YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00), not "
         "\"2026-03-14T10:60\""},
        {{"--clock"}, "--clock needs a value"},
        {{"--boot-clock", "-1"},
         "--boot-clock takes milliseconds since the machine started (a whole number from 0 up) or \"none\", not "
         "\"-1\""},
        {{"--boot-clock", "off"},
         "--boot-clock takes milliseconds since the machine started (a whole number from 0 up) or \"none\", not "
         "\"off\""},
        {{"--size", "1280x7 20"},
         "--size takes WIDTHxHEIGHT in pixels, each from 160 to 7680 (1280x720), not \"1280x7 20\""},
    };
    for (const Case& c : cases) {
        ParsedCommandLine p = parseCommandLine(c.args);
        // Joins the words for the failure message, so a failing case can be found in the table.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_FALSE(p.ok()) << line;
        // The whole message is compared, so changing the wording or a limit in the parser means
        // changing this table too.
        EXPECT_EQ(p.error, c.error) << line;
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    std::string usage = usageText();
    // The names are listed by hand: a new option is checked only once it is added here. The search
    // is for a substring, so the layout and wording around the names are free to change.
    for (const char* opt : {"--headless", "--data-dir", "--seed", "--dev", "--frames", "--seconds", "--script",
                            "--autoplay", "--dump", "--screenshot", "--assets", "--font", "--size", "--clock",
                            "--boot-clock", "prefs"})
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace lm
