#include "core/counter_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ui_text.h"

namespace lm {

namespace {
// The nearest whole number, halves to even, for any size: every double from 2^52 up is whole
// already. Not a number shows as 0, infinities as the largest finite value.
double roundedHalfEven(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    const double below = std::floor(value);
    const double rest = value - below;
    if (rest > 0.5) return below + 1;
    if (rest == 0.5) return std::fmod(below, 2.0) == 0 ? below : below + 1;
    return below == 0 ? 0 : below;  // no negative zero
}

// Up to 309 digits and a sign.
using Digits = char[320];

// The exact decimal digits of a whole number into buf; returns the length.
size_t format(double whole, Digits& buf) {
    auto res = std::fabs(whole) < 9007199254740992.0  // 2^53: exact as a 64-bit integer
                   ? std::to_chars(buf, buf + sizeof buf, int64_t(whole))
                   : std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return size_t(res.ptr - buf);
}
}  // namespace

int64_t CounterText::roundHalfEven(double value) {
    // 2^63 is exactly representable; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    const double r = roundedHalfEven(value);
    if (r >= kLimit) return std::numeric_limits<int64_t>::max();
    if (r <= -kLimit) return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

std::string CounterText::shownText(double value) {
    Digits buf;
    return std::string(buf, format(roundedHalfEven(value), buf));
}

void CounterText::show(double value) {
    if (!text_) return;
    const double n = roundedHalfEven(value);
    if (valid_ && n == shown_) return;
    Digits buf;
    text_->setText(std::string_view(buf, format(n, buf)));
    shown_ = n;
    valid_ = true;
}

}  // namespace lm
