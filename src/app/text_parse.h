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

// Quotes a word for a message: "jmp".
std::string quoteWord(std::string_view word);

// True when the path ends in ".png" (any case).
bool hasPngExtension(std::string_view path);

}  // namespace lm
