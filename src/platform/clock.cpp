/*
 * Turns instants into local calendar fields, either through the system's time zone or from a
 * settable epoch plus a fixed offset. The settable clock uses the two day-count helpers, which
 * invert each other, so its dates do not depend on the machine's zone.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <time.h>

namespace lm {

// Years start in March here, which puts the leap day last, and are grouped in 400-year eras of
// 146097 days. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
// 135080 - 719468 = 0.
int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing: the era's last day, 146096, gives year 399, where a
    // plain division by 365 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

LocalDateTime SystemClock::now() const {
    using namespace std::chrono;
    int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::time_t secs = std::time_t(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    LocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = int(ms % 1000);
    t.epochMillis = ms;
    return t;
}

std::optional<int64_t> SystemClock::bootMillis() const {
#if defined(__linux__)
    // The time since the machine started, the time it spent suspended included (Android too).
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return std::nullopt;
}

LocalDateTime SettableClock::now() const {
    int64_t localMs = epochMs_ + int64_t(offsetMinutes_) * 60000;
    // Rounds down, so msOfDay stays non-negative before 1970: localMs -1 gives day -1 and msOfDay
    // 86399999.
    int64_t days = localMs >= 0 ? localMs / 86400000 : -((-localMs + 86399999) / 86400000);
    int64_t msOfDay = localMs - days * 86400000;
    LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = int(msOfDay / 3600000);
    t.minute = int(msOfDay / 60000 % 60);
    t.second = int(msOfDay / 1000 % 60);
    t.millisecond = int(msOfDay % 1000);
    t.epochMillis = epochMs_;
    return t;
}

std::optional<int64_t> SettableClock::bootMillis() const {
    if (!hasBoot_) return std::nullopt;
    return bootMs_;
}

void SettableClock::setLocal(int year, int month, int day, int hour, int minute, int second) {
    int64_t localMs = daysFromCivil(year, month, day) * 86400000 + int64_t(hour) * 3600000 +
                      int64_t(minute) * 60000 + int64_t(second) * 1000;
    // With an offset of 60 minutes, local midnight on 1970-01-01 is stored as -3600000.
    epochMs_ = localMs - int64_t(offsetMinutes_) * 60000;
}

}  // namespace lm
