#pragma once
// The three clock readings the daily features store: the boot clock, the local wall clock as
// milliseconds since 1970-01-01 00:00 local time, and the time left until the next local midnight.
#include <cstdint>

namespace lm {

class Clock;
struct LocalDateTime;

// The local reading as if it were a UTC time: the wall clock with its time-zone offset included.
int64_t localWallMillis(const LocalDateTime& t);

// Milliseconds since the device booted (deep sleep included), 0 where there is no boot clock.
int64_t timeBootMillis(const Clock& clock);
int64_t timeSystemMillis(const Clock& clock);
// From one reading t: (the date of t plus one day, 00:00:00) minus t; 1 to 86,400,000.
int64_t tillNextDayMillis(const Clock& clock);

}  // namespace lm
