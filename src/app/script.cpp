/*
 * Turns script text into a list of timed commands sorted by time, and throws ScriptError with the
 * source and line at the first line it cannot accept. Comments and blank lines are dropped; each
 * remaining line goes to its own LineParser, which takes words off the front: the time, the verb,
 * then what that verb needs. Nothing is carried out here. Loading from disk only adds a size limit
 * and read errors before the same parsing.
 */
#include "app/script.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>

#include "app/text_parse.h"

namespace lm {

namespace {

// The cast matters for bytes above 127: where char is signed they are negative, and std::isspace
// is undefined for such values.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The line without its comment: a '#' at the start of a word, outside double quotes.
std::string_view stripComment(std::string_view line) {
    // In `0 set A.b "x # y" # note` only the second # starts a comment. In `a#b` the # is inside a
    // word and stays.
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuotes) {
            // Skips the character after a backslash, so an escaped quote does not end the quoted
            // part. A quote that is never closed runs to the end of the line and keeps any # in
            // it.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inQuotes = false;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '#' && (i == 0 || isSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Also removes the carriage return left at the end of a line in a file with CRLF endings.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the next word; `rest` keeps what follows it.
std::string_view nextWord(std::string_view& rest) {
    // Both results are views into the caller's text, with no copy made. When nothing is left the
    // word is empty, which is how callers notice a missing argument.
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
}

// "A.b" or "A.B.c": two or three non-empty parts joined by dots.
bool isDottedPath(std::string_view s, size_t minParts, size_t maxParts) {
    size_t parts = 1;
    size_t start = 0;
    // Runs one step past the last character so that the end closes the final part just as a dot
    // does. "A..b" fails at index 2, where the part that began at 2 is empty; "A." and the empty
    // string fail the same way at the end.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '.') {
            if (i == start) return false;
            if (i < s.size()) ++parts;
            start = i + 1;
        }
    }
    return parts >= minParts && parts <= maxParts;
}

// Parses a single line. It holds the source name by reference, so that string must outlive the
// parser.
class LineParser {
public:
    LineParser(const std::string& source, int line) : source_(source), line_(line) {}

    // Never returns, so the code after a failed test may use the value it tested.
    [[noreturn]] void fail(const std::string& message) const {
        throw ScriptError(source_ + ":" + std::to_string(line_) + ": " + message);
    }

    ScriptCommand parse(std::string_view text) {
        ScriptCommand cmd;
        cmd.line = line_;
        cmd.text = std::string(text);
        std::string_view rest = text;
        std::string_view timeWord = nextWord(rest);
        auto t = parseFiniteDouble(timeWord);
        // Tests for no value before reading it. Zero is allowed, while -1 is refused.
        if (!t || *t < 0) fail("bad time " + quoteWord(timeWord) + " (seconds from 0 up)");
        cmd.time = *t;

        std::string_view verb = nextWord(rest);
        if (verb.empty()) fail("missing verb after the time");
        if (verb == "key") {
            std::string_view dir = nextWord(rest);
            if (dir == "down")
                cmd.verb = ScriptCommand::Verb::KeyDown;
            else if (dir == "up")
                cmd.verb = ScriptCommand::Verb::KeyUp;
            else if (dir.empty())
                fail("key needs \"down\" or \"up\"");
            else
                fail("key takes \"down\" or \"up\", not " + quoteWord(dir));
            // keyArg() moves rest forward, so the check at the end of parse() sees only the words
            // that follow the key.
            cmd.key = keyArg(rest);
        } else if (verb == "tap") {
            cmd.verb = ScriptCommand::Verb::Tap;
            cmd.key = keyArg(rest);
        } else if (verb == "press" || verb == "release") {
            cmd.verb = verb == "press" ? ScriptCommand::Verb::Press : ScriptCommand::Verb::Release;
            std::string_view name = nextWord(rest);
            if (name.empty()) fail(std::string(verb) + " needs a button (Jump, Drop, Dash, Parachute)");
            auto b = virtualButtonFromName(name);
            if (!b) fail("unknown button " + quoteWord(name) + " (Jump, Drop, Dash, Parachute)");
            cmd.button = *b;
        } else if (verb == "click") {
            cmd.verb = ScriptCommand::Verb::Click;
            std::string_view target = nextWord(rest);
            if (target.empty()) fail("click needs a handler, e.g. MainMenu.runButton");
            if (!isDottedPath(target, 2, 2))
                fail("click takes Component.handler, not " + quoteWord(target));
            cmd.target = std::string(target);
            // A button bound to an operation with an argument is named with it.
            if (std::string_view arg = nextWord(rest); !arg.empty()) {
                auto n = parseInt64(arg);
                // Parsed as 64 bits and then held to the range of int, so 3000000000 is refused
                // instead of wrapping round.
                if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
                    fail("click's argument is a whole number, not " + quoteWord(arg));
                // The target and its argument become one string with a single space: `click
                // Menu.open   2` stores "Menu.open 2".
                cmd.target += " " + std::to_string(*n);
            }
        } else if (verb == "set") {
            cmd.verb = ScriptCommand::Verb::Set;
            std::string_view target = nextWord(rest);
            if (target.empty()) fail("set needs Object.field and a value");
            if (!isDottedPath(target, 2, 3))
                fail("set takes Object.field or Object.Class.field, not " + quoteWord(target));
            if (rest.empty()) fail("set " + std::string(target) + " needs a value");
            cmd.target = std::string(target);
            // The value is everything left on the line, with inner spaces and quotes kept as
            // written. Clearing rest then tells the check at the end that nothing is left over.
            cmd.value = std::string(rest);
            rest = {};
        } else if (verb == "dump") {
            cmd.verb = ScriptCommand::Verb::Dump;
        } else if (verb == "screenshot") {
            cmd.verb = ScriptCommand::Verb::Screenshot;
            std::string_view file = nextWord(rest);
            if (file.empty()) fail("screenshot needs a file name ending in .png");
            if (!hasPngExtension(file)) fail("screenshot writes a PNG; the name must end in .png, not " + quoteWord(file));
            cmd.file = std::string(file);
        } else if (verb == "quit") {
            cmd.verb = ScriptCommand::Verb::Quit;
        } else if (verb == "kill") {
            cmd.verb = ScriptCommand::Verb::Kill;
        } else if (verb == "ad") {
            cmd.verb = ScriptCommand::Verb::Ad;
            std::string_view action = nextWord(rest);
            if (action == "close") {
                // Leaves rest alone, so a word after close is refused at the end.
                cmd.adAction = "close";
            } else if (action == "fill" || action == "script") {
                cmd.adAction = std::string(action);
                if (rest.empty()) fail("ad " + std::string(action) + " needs a value");
                cmd.value = std::string(rest);
                rest = {};
            } else {
                fail("ad takes close, fill RATE or script LINE, not " + quoteWord(action));
            }
        } else if (verb == "clock") {
            std::string_view action = nextWord(rest);
            if (action == "advance") {
                cmd.verb = ScriptCommand::Verb::ClockAdvance;
                std::string_view word = nextWord(rest);
                auto secs = parseFiniteDouble(word);
                // The empty word also fails to parse, so this test must come before the range test
                // to give the message for a missing number.
                if (word.empty()) fail("clock advance needs a number of seconds");
                if (!secs || *secs < 0 || *secs > kMaxClockAdvanceSeconds)
                    fail("clock advance takes seconds from 0 to 1e9, not " + quoteWord(word));
                cmd.seconds = *secs;
            } else if (action == "set") {
                cmd.verb = ScriptCommand::Verb::ClockSet;
                std::string_view word = nextWord(rest);
                if (word.empty()) fail(std::string("clock set needs a local date and time ") + kCivilTimeForm);
                auto when = parseCivilTime(word);
                if (!when)
                    fail(std::string("clock set takes a local date and time ") + kCivilTimeForm + ", not " + quoteWord(word));
                cmd.clockTime = *when;
            } else if (action == "reboot") {
                cmd.verb = ScriptCommand::Verb::ClockReboot;
            } else {
                fail("clock takes advance SECONDS, set YYYY-MM-DDTHH:MM[:SS] or reboot, not " + quoteWord(action));
            }
        } else {
            fail("unknown verb " + quoteWord(verb));
        }
        // One check for all verbs: whatever a branch did not take is an error. `2 quit now` fails
        // with "now" as the unexpected word.
        if (!rest.empty()) fail("unexpected " + quoteWord(rest) + " after " + quoteWord(verb));
        return cmd;
    }

private:
    int32_t keyArg(std::string_view& rest) const {
        std::string_view name = nextWord(rest);
        if (name.empty()) fail("missing key name");
        auto code = keyCodeFromName(name);
        if (!code) fail("unknown key " + quoteWord(name));
        return *code;
    }

    const std::string& source_;
    int line_;
};

}  // namespace

Script parseScript(std::string_view text, const std::string& source) {
    Script script;
    script.source = source;
    // Editors may begin a UTF-8 file with a byte-order mark; it is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNo = 0;
    size_t pos = 0;
    // The end is included so that a last line without a newline is read too. For "a", newline, "b"
    // (size 3), pos goes 0, 2, then 4 and the loop stops. A text that ends in a newline gives one
    // more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // an editor shows.
        ++lineNo;
        pos = end + 1;
        std::string_view body = trim(stripComment(line));
        if (body.empty()) continue;
        script.commands.push_back(LineParser(source, lineNo).parse(body));
    }
    // Lines need not be in time order. The sort is stable because commands with equal times must
    // keep the order they were written in, such as a key down and its key up.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    return script;
}

Script loadScript(const std::filesystem::path& file) {
    std::error_code ec;
    // Some systems let a folder be opened like a file and fail only on reading, so it is caught
    // here with a clearer message. A path that does not exist gives false and is reported by the
    // open below.
    if (std::filesystem::is_directory(file, ec)) throw ScriptError(file.string() + ": is a folder, not a script");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file.string() + ": cannot read the script");
    // Read in pieces up to the limit, so an endless source (/dev/zero, a pipe) ends with a message.
    std::string text;
    char piece[64 * 1024];
    // The last read usually comes up short and fails, yet has still delivered bytes; gcount()
    // keeps that tail. The next read delivers none and ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, size_t(in.gcount()));
        // Tested after each piece, so the text exceeds the limit by at most 64 KiB before it is
        // refused. A script of exactly the limit is accepted.
        if (text.size() > kMaxScriptBytes)
            throw ScriptError(file.string() + ": a script may be at most " + std::to_string(kMaxScriptBytes / (1024 * 1024)) +
                              " MiB (" + std::to_string(kMaxScriptBytes) + " bytes); this one is longer");
    }
    // The loop ends the same way on a read error as at the end of the file; bad() tells them
    // apart, so a partly read script is not run as if it were whole.
    if (in.bad()) throw ScriptError(file.string() + ": cannot read the script");
    return parseScript(text, file.string());
}

}  // namespace lm
