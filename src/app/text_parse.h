#pragma once
// Strict number parsing for the command line and scripts: the whole word must be the number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lm {

// A decimal integer (optional leading '-'); nullopt when the word is anything else or out of range.
std::optional<int64_t> parseInt64(std::string_view word);
std::optional<uint64_t> parseUint64(std::string_view word);
// A finite decimal number ("2", "0.25", "1e3"); nullopt for anything else, NaN and infinities.
std::optional<double> parseFiniteDouble(std::string_view word);

// A local date and time as the driver's clock takes it.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS": a date that exists, in the years 1970 to 9999, and
// a time of day from 00:00:00 to 23:59:59; nullopt for anything else.
std::optional<CivilTime> parseCivilTime(std::string_view word);
// What parseCivilTime takes, for messages.
inline constexpr const char* kCivilTimeForm = "YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (2026-03-14T23:00)";

// Quotes a word for a message: "jmp"; control characters in it are escaped ("a\x00b").
std::string quoteWord(std::string_view word);

// True when the path ends in ".png" (any case).
bool hasPngExtension(std::string_view path);

}  // namespace lm
