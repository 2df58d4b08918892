/*
 * Turns the program's words into a filled options record or a single error message, and holds the
 * usage text. A parser object makes one pass: run() walks the words, word() decides which option
 * each one is, and value() fetches that option's text, moving the shared index on when the text is
 * the following word. The text is then converted, range-checked and stored. The first failure ends
 * the walk, so options set before it may still be in the result, and a caller has to look at the
 * error first.
 */
#include "app/command_line.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/text_parse.h"

namespace lm {

// Option names, defaults and forms are literal text here, so a change to an option in word() has
// to be repeated by hand.
const char* usageText() {
    return "usage: lollimere [--headless] [--data-dir DIR] [--seed N] [--dev] [--frames N | --seconds S]\n"
           "                 [--script FILE] [--autoplay] [--dump FILE|-] [--screenshot FILE.png]\n"
           "                 [--assets DIR] [--font FILE] [--size WxH]\n"
           "                 [--clock YYYY-MM-DDTHH:MM[:SS]] [--boot-clock MS|none]\n"
           "       lollimere prefs list|get KEY|set KEY int|float|text VALUE|delete KEY [--data-dir DIR]\n"
           "\n"
           "  --headless          no window and no sound; frames of exactly 1/60 s, as fast as possible\n"
           "  --data-dir DIR      folder of the saved state (default: the user's preference folder)\n"
           "  --seed N            seed of every random draw, so a session repeats exactly\n"
           "  --dev               run as the development environment rather than a device\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of unscaled time (headless default: 10)\n"
           "  --script FILE       timed input and checks, one \"TIME VERB ARGS\" a line\n"
           "  --autoplay          let the game's built-in player run\n"
           "  --dump FILE|-       write the JSON state dump to FILE or the standard output\n"
           "  --screenshot F.png  save a picture of the last frame\n"
           "  --assets DIR        the asset folder (art, sound, scene data)\n"
           "  --font FILE         the font to draw text with (default: found with fontconfig)\n"
           "  --size WxH          the window's size, or the picture's when headless (default: 1280x720)\n"
           "  --clock T           a settable local wall clock starting at T (YYYY-MM-DDTHH:MM[:SS]); it\n"
           "                      moves only with the script's clock lines (headless default: 2026-01-01T12:00)\n"
           "  --boot-clock MS|none  the settable clock's boot clock starts at MS milliseconds since the\n"
           "                      machine started (default: 3600000), or there is none\n"
           "  --help              this text\n";
}

namespace {

// Both limits are inclusive and apply to width and height alike; the --size error message is built
// from them.
constexpr int kMinSide = 160, kMaxSide = 7680;

// "1280x720": two whole numbers of pixels within the sides' limits.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    // Splits at the first lower-case x: in "1280x720" it is at index 4, so the width is characters
    // 0 to 3 and the height starts at 5. An x at either end leaves a side without digits and is
    // refused.
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto side = [](std::string_view digits) -> std::optional<int> {
        const auto v = parseUint64(digits);
        // The range is tested on the 64-bit value, before the cast, so a huge number cannot wrap
        // round into an acceptable int.
        if (!v || *v < uint64_t(kMinSide) || *v > uint64_t(kMaxSide)) return std::nullopt;
        return int(*v);
    };
    const std::string_view all(text);
    auto w = side(all.substr(0, x)), h = side(all.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair<int, int>{*w, *h};
}

// The parser's result only when it is from 0 to `most`.
template <class Parse, class T>
auto upTo(Parse parse, T most) {
    // Wraps a parser in another with the same result type. A number out of range comes back empty,
    // just like unreadable text, so number() needs only one error path. Both captures are copies,
    // so the returned function may outlive this call.
    return [parse, most](std::string_view w) {
        auto n = parse(w);
        return n && *n >= 0 && *n <= most ? n : decltype(n){};
    };
}

// Good for one run() only, since the index and the result build up in its members.
class Parser {
public:
    // Keeps a reference, not a copy, so the argument list must outlive the parser.
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParsedCommandLine run() {
        // Everything after "prefs" is handed on unread, so options there, such as --data-dir, are
        // not checked here.
        if (!args_.empty() && args_[0] == "prefs") {
            out_.options.prefsTool = true;
            out_.options.prefsArgs.assign(args_.begin() + 1, args_.end());
            return out_;
        }
        // The index is a member because value() can advance it. For "--seed 7", word() starts at
        // 0, value() moves to 1, and the loop's own step goes on to 2, so 7 is never taken for an
        // option.
        for (i_ = 0; i_ < args_.size() && out_.ok(); ++i_) word(args_[i_]);
        // Checked after the walk so that the order of the two does not matter. Being given is what
        // counts, not the value: "--frames 0" conflicts as well.
        if (out_.ok() && out_.options.frames && out_.options.seconds)
            fail("--frames and --seconds cannot be used together");
        return out_;
    }

private:
    void word(const std::string& w) {
        std::string_view name = w;
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            auto eq = name.find('=');
            // Only the first "=" splits, so "--dump=a=b" has the value "a=b". With "--dump=" the
            // value is present but empty, which value() tells apart from no "=" at all.
            if (eq != std::string_view::npos) {
                inlineValue = std::string(name.substr(eq + 1));
                name = name.substr(0, eq);
            }
        }
        Options& o = out_.options;
        // Flags.
        struct Flag {
            const char* name;
            // A pointer to member lets one loop set whichever bool the matching row names.
            bool Options::*field;
        };
        static constexpr Flag kFlags[] = {{"--headless", &Options::headless}, {"--dev", &Options::dev},
                                          {"--autoplay", &Options::autoplay}, {"--help", &Options::help}};
        for (const Flag& f : kFlags) {
            if (name != f.name) continue;
            if (inlineValue) return fail(std::string(f.name) + " takes no value");
            o.*(f.field) = true;
            return;
        }
        if (name == "-h") {
            o.help = true;
            return;
        }
        // Options with a value.
        if (name == "--data-dir") {
            // An empty result means value() has already recorded the error, so the branches just
            // leave their option unset. When an option is repeated, the last one wins.
            if (auto v = value(name, inlineValue)) o.dataDir = *v;
        } else if (name == "--seed") {
            number(name, inlineValue, o.seed, parseUint64, "a whole number from 0 up");
        } else if (name == "--frames") {
            number(name, inlineValue, o.frames, upTo(parseInt64, kMaxSessionFrames),
                   "a whole number from 0 to " + std::to_string(kMaxSessionFrames) + " (a year of frames)");
        } else if (name == "--seconds") {
            number(name, inlineValue, o.seconds, upTo(parseFiniteDouble, kMaxSessionSeconds),
                   "a number of seconds from 0 to " + std::to_string(int64_t(kMaxSessionSeconds)) + " (a year)");
        } else if (name == "--script") {
            if (auto v = value(name, inlineValue)) o.script = *v;
        } else if (name == "--dump") {
            if (auto v = value(name, inlineValue)) o.dump = *v;
        } else if (name == "--screenshot") {
            if (auto v = value(name, inlineValue)) {
                if (hasPngExtension(*v))
                    o.screenshot = *v;
                else
                    fail("--screenshot writes a PNG file; the name must end in .png, not " + quoteWord(*v));
            }
        } else if (name == "--assets") {
            if (auto v = value(name, inlineValue)) o.assets = *v;
        } else if (name == "--font") {
            if (auto v = value(name, inlineValue)) o.font = *v;
        } else if (name == "--size") {
            if (auto v = value(name, inlineValue)) {
                if (auto size = parseSize(*v))
                    o.size = *size;
                else
                    fail("--size takes WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinSide) + " to " +
                         std::to_string(kMaxSide) + " (1280x720), not " + quoteWord(*v));
            }
        } else if (name == "--clock") {
            if (auto v = value(name, inlineValue)) {
                if (auto t = parseCivilTime(*v))
                    o.clock = *t;
                else
                    fail(std::string("--clock takes a local date and time ") + kCivilTimeForm + ", not " + quoteWord(*v));
            }
        } else if (name == "--boot-clock") {
            if (auto v = value(name, inlineValue)) {
                if (*v == "none") {
                    // The number and "none" each undo the other, so the last --boot-clock given
                    // decides.
                    o.bootClockNone = true;
                    o.bootClock.reset();
                } else if (auto ms = upTo(parseInt64, std::numeric_limits<int64_t>::max())(*v)) {
                    // The upper limit is the type's own maximum, so in effect only negative
                    // numbers are turned away by the range.
                    o.bootClock = *ms;
                    o.bootClockNone = false;
                } else {
                    fail("--boot-clock takes milliseconds since the machine started (a whole number from 0 up) or "
                         "\"none\", not " + quoteWord(*v));
                }
            }
        } else if (w == "prefs") {
            // A leading "prefs" was taken by run(), so this is reached only for one further along.
            fail("\"prefs\" must be the first word: lollimere prefs ...");
        } else if (!w.empty() && w[0] == '-') {
            // Quotes the name without any "=value" part. Unknown single-dash words such as "-x"
            // end here too.
            fail("unknown option " + quoteWord(name));
        } else {
            fail("unexpected argument " + quoteWord(w));
        }
    }

    // A numeric option: the value must read as a number of the kind described.
    template <class T, class Parse>
    void number(std::string_view name, const std::optional<std::string>& inlineValue, std::optional<T>& into,
                Parse parse, const std::string& kind) {
        auto v = value(name, inlineValue);
        // The missing value is already reported; the option keeps what it had.
        if (!v) return;
        if (auto n = parse(*v))
            into = *n;
        else
            fail(std::string(name) + " takes " + kind + ", not " + quoteWord(*v));
    }

    // The option's value: after "=" or the next word. A missing or empty value is an error.
    std::optional<std::string> value(std::string_view name, const std::optional<std::string>& inlineValue) {
        if (inlineValue) {
            if (inlineValue->empty()) {
                fail(std::string(name) + " needs a value");
                return std::nullopt;
            }
            return inlineValue;
        }
        // The next word is the value unless it is itself an option ("--dump -" is a value).
        if (i_ + 1 >= args_.size() || args_[i_ + 1].empty() || args_[i_ + 1].rfind("--", 0) == 0) {
            fail(std::string(name) + " needs a value");
            return std::nullopt;
        }
        // Advancing the index consumes the word. A value beginning with "--" must therefore be
        // written after "=", while "-5" passes here and is left to the option's own check.
        return args_[++i_];
    }

    // Keeps the first message only. It does not stop the caller, which must return or fall through
    // until run() sees the error.
    void fail(std::string message) {
        if (out_.ok()) out_.error = std::move(message);
    }

    const std::vector<std::string>& args_;
    size_t i_ = 0;
    ParsedCommandLine out_;
};

}  // namespace

// A fresh parser for each call, so nothing carries over from one to the next.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) { return Parser(args).run(); }

}  // namespace lm
