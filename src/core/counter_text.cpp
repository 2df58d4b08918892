#include "core/counter_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ui_text.h"

namespace lm {

int64_t CounterText::roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    const double below = std::floor(value);
    const double rest = value - below;  // exact for doubles: 0 <= rest < 1
    double r = below;
    if (rest > 0.5) {
        r = below + 1;
    } else if (rest == 0.5) {
        r = std::fmod(below, 2.0) == 0 ? below : below + 1;
    }
    if (r >= kLimit) return std::numeric_limits<int64_t>::max();
    return int64_t(r);
}

namespace {
// Decimal digits of n into buf; returns the length.
size_t format(int64_t n, char (&buf)[24]) {
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    return size_t(res.ptr - buf);
}
}  // namespace

std::string CounterText::shownText(double value) {
    char buf[24];
    return std::string(buf, format(roundHalfEven(value), buf));
}

void CounterText::show(double value) {
    if (!text_) return;
    const int64_t n = roundHalfEven(value);
    if (valid_ && n == shown_) return;
    char buf[24];
    text_->setText(std::string_view(buf, format(n, buf)));
    shown_ = n;
    valid_ = true;
}

}  // namespace lm
