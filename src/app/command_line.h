#pragma once
// The program's command line:
//
//   lollimere [--headless] [--data-dir DIR] [--seed N] [--dev] [--frames N | --seconds S]
//             [--script FILE] [--autoplay] [--dump FILE|-] [--screenshot FILE.png]
//             [--assets DIR] [--font FILE] [--size WxH]
//             [--clock YYYY-MM-DDTHH:MM[:SS]] [--boot-clock MS|none]
//   lollimere prefs ...            (the saved-state tool)
//
// Options that take a value accept it as the next word or after "=" (--seed=7).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/text_parse.h"

namespace lm {

// The longest session the command line takes: a year of play, which the game's clocks and counters
// hold exactly. Anything longer is a mistake, not a session.
inline constexpr double kMaxSessionSeconds = 365.0 * 24 * 3600;
inline constexpr int64_t kMaxSessionFrames = int64_t(kMaxSessionSeconds) * 60;

struct Options {
    bool headless = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<uint64_t> seed;
    bool dev = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::optional<std::filesystem::path> script;
    bool autoplay = false;
    std::optional<std::string> dump;  // a file, or "-" for the standard output
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> assets;
    std::optional<std::filesystem::path> font;
    // The window's size, or the picture's when headless (screenshots), in pixels.
    std::optional<std::pair<int, int>> size;
    // A settable clock: the local wall clock's start, and the boot clock's start in milliseconds
    // (bootClockNone: no boot clock at all).
    std::optional<CivilTime> clock;
    std::optional<int64_t> bootClock;
    bool bootClockNone = false;
    bool help = false;

    // `lollimere prefs ...`: the words after "prefs" go to the saved-state tool.
    bool prefsTool = false;
    std::vector<std::string> prefsArgs;
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // empty when the line is good
    bool ok() const { return error.empty(); }
};

// Parses the words after the program's name. On a bad line `error` holds one line that says what is
// wrong (without the usage text).
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text, several lines ending in a newline.
const char* usageText();

}  // namespace lm
