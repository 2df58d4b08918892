#include "app/text_parse.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace lm {

namespace {
template <class T>
std::optional<T> parseWhole(std::string_view word) {
    if (word.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<int64_t> parseInt64(std::string_view word) { return parseWhole<int64_t>(word); }

std::optional<uint64_t> parseUint64(std::string_view word) {
    // from_chars accepts no sign for unsigned types, so "-1" is refused rather than wrapped.
    return parseWhole<uint64_t>(word);
}

std::optional<double> parseFiniteDouble(std::string_view word) {
    // from_chars takes "inf" and "nan" as numbers; only plain decimal forms are wanted.
    for (char c : word)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    auto v = parseWhole<double>(word);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::string quoteWord(std::string_view word) {
    std::string out = "\"";
    out += word;
    out += '"';
    return out;
}

bool hasPngExtension(std::string_view path) {
    if (path.size() < 5) return false;
    std::string_view ext = path.substr(path.size() - 4);
    return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 'n' &&
           std::tolower(static_cast<unsigned char>(ext[3])) == 'g';
}

}  // namespace lm
