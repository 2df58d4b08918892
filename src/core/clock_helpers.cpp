/*
 * Reduces calendar readings to millisecond counts by adding a day number times the day's length to
 * the time of day.
 */
#include "core/clock_helpers.h"

#include "platform/clock.h"

namespace lm {

namespace {
constexpr int64_t kDayMs = 86400000;
}

int64_t localWallMillis(const LocalDateTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * kDayMs + int64_t(t.hour) * 3600000 + int64_t(t.minute) * 60000 +
           int64_t(t.second) * 1000 + t.millisecond;
}

int64_t timeBootMillis(const Clock& clock) { return clock.bootMillis().value_or(0); }

int64_t timeSystemMillis(const Clock& clock) { return localWallMillis(clock.now()); }

int64_t tillNextDayMillis(const Clock& clock) {
    LocalDateTime t = clock.now();
    // At 23:59:59.000 the difference is 1000; at midnight exactly it is a full day.
    int64_t nextMidnight = (daysFromCivil(t.year, t.month, t.day) + 1) * kDayMs;
    return nextMidnight - localWallMillis(t);
}

}  // namespace lm
