/*
 * Turns words from a command line or script into numbers and dates, giving nullopt instead of a
 * partial or adjusted result. The integer and floating-point parsers all end in one template that
 * insists on using up the whole word, and the date parser reads fixed places and then proves the
 * day exists. The functions keep no state.
 */
#include "app/text_parse.h"

#include "platform/printable.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/clock.h"

namespace lm {

namespace {
template <class T>
std::optional<T> parseWhole(std::string_view word) {
    if (word.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end pointer must reach the end of the word: "12x" converts to 12 but stops one character
    // early, so it is refused. Overflow arrives through ec.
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
    // from_chars takes no leading plus, so it is dropped here to let "+2.5" through.
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    auto v = parseWhole<double>(word);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<CivilTime> parseCivilTime(std::string_view word) {
    // Fixed places: YYYY-MM-DDTHH:MM with an optional :SS.
    if (word.size() != 16 && word.size() != 19) return std::nullopt;
    // Reads n digits starting at a fixed place. The length check above keeps every index inside
    // the word.
    auto digits = [&](size_t at, size_t n) -> std::optional<int> {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(word[i]))) return std::nullopt;
            v = v * 10 + (word[i] - '0');
        }
        return v;
    };
    auto at = [&](size_t i, char c) { return word[i] == c; };
    if (!at(4, '-') || !at(7, '-') || !at(10, 'T') || !at(13, ':') || (word.size() == 19 && !at(16, ':')))
        return std::nullopt;
    auto y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2);
    // Without a seconds part the value is 0, not a failure.
    auto sec = word.size() == 19 ? digits(17, 2) : std::optional<int>(0);
    if (!y || !mo || !d || !h || !mi || !sec) return std::nullopt;
    // The day has no upper limit here because that depends on the month and year; the round trip
    // below settles it.
    if (*y < 1970 || *mo < 1 || *mo > 12 || *d < 1 || *h > 23 || *mi > 59 || *sec > 59) return std::nullopt;
    // The day must exist in that month: it survives the trip to a day number and back.
    int yy = 0, mm = 0, dd = 0;
    civilFromDays(daysFromCivil(*y, *mo, *d), yy, mm, dd);
    if (yy != *y || mm != *mo || dd != *d) return std::nullopt;
    return CivilTime{*y, *mo, *d, *h, *mi, *sec};
}

std::string quoteWord(std::string_view word) {
    std::string out = "\"";
    out += printable(word);
    out += '"';
    return out;
}

bool hasPngExtension(std::string_view path) {
    // Five characters are the least that leave a name before the extension, so ".png" alone is
    // false.
    if (path.size() < 5) return false;
    std::string_view ext = path.substr(path.size() - 4);
    return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 'n' &&
           std::tolower(static_cast<unsigned char>(ext[3])) == 'g';
}

}  // namespace lm
