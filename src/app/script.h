#pragma once
// Driver scripts: one command a line, `TIME VERB ARGS`, TIME in seconds of unscaled time since the
// session started. `#` at the start of a word begins a comment that runs to the end of the line;
// blank lines are allowed. The lines need not be in time order: they are sorted by time, and
// lines with the same time keep their order in the file.
//
//   0.5  key down C          0.5 tap C               1 press Jump     1.2 release Jump
//   2    click MainMenu.runButton                    3 set PlayerController.runSpeed 9
//   2.5  click MissionManager.skipMission 2          (a button bound to an operation with an argument)
//   4    dump                5 screenshot run.png    9 quit      9 kill (as if the process were killed)
//   6    ad close            7 ad fill 0.5           (the rewarded-video stand-in: close the video,
//                            7 ad script load ok 3    set the fill rate, script the next outcome)
//   8    clock advance 3600  8 clock set 2026-03-15T07:00   8 clock reboot
//                            (time passes; the user sets the wall clock; the machine restarts)
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_parse.h"
#include "platform/input.h"

namespace lm {

struct ScriptCommand {
    enum class Verb {
        KeyDown, KeyUp, Tap, Press, Release, Click, Set, Dump, Screenshot, Quit, Kill, Ad,
        ClockAdvance, ClockSet, ClockReboot
    };

    double time = 0;
    Verb verb = Verb::Dump;
    int line = 0;       // 1-based line number in the file
    std::string text;   // the command as written, without the comment
    int32_t key = 0;                           // key verbs
    VirtualButton button = VirtualButton::Jump;  // press, release
    std::string target;  // click: "Component.handler" or "Component.handler ARG"; set: "Object.field" or "Object.Class.field"
    std::string value;   // set: the value as written (the rest of the line)
    std::string file;    // screenshot
    std::string adAction;  // ad: "close", "fill" (value: the rate) or "script" (value: the line)
    double seconds = 0;    // clock advance
    CivilTime clockTime;   // clock set
};

// The longest step `clock advance` takes, in seconds (about thirty years).
inline constexpr double kMaxClockAdvanceSeconds = 1e9;

struct Script {
    std::string source;  // the name used in messages (the path as given)
    std::vector<ScriptCommand> commands;  // sorted by time, stable
};

// A line that does not parse: the message reads `script.txt:7: unknown verb "jmp"`.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A UTF-8 byte-order mark at the start is skipped.
Script parseScript(std::string_view text, const std::string& source);
// The longest script file read: far more than any session's lines.
inline constexpr size_t kMaxScriptBytes = size_t(16) * 1024 * 1024;
// Reads and parses a file; a file that cannot be read or is longer than kMaxScriptBytes is a
// ScriptError too.
Script loadScript(const std::filesystem::path& file);

}  // namespace lm
