#pragma once
// The clock: local date and time, and the device's boot clock where the platform has one.
#include <cstdint>
#include <optional>

namespace lm {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int64_t epochMillis = 0;  // the same instant as milliseconds since 1970-01-01 UTC
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // Milliseconds since the device booted (counting deep sleep); nullopt where there is none.
    virtual std::optional<int64_t> bootMillis() const = 0;
};

// The machine's clock. The boot clock is the kernel's time since boot where the system has one
// (Linux and Android: CLOCK_BOOTTIME); elsewhere there is none.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
    std::optional<int64_t> bootMillis() const override;
};

// A clock that tests set and advance. The local time zone is UTC plus a fixed offset.
class SettableClock final : public Clock {
public:
    explicit SettableClock(bool hasBootClock = false, int utcOffsetMinutes = 0)
        : hasBoot_(hasBootClock), offsetMinutes_(utcOffsetMinutes) {}
    LocalDateTime now() const override;
    std::optional<int64_t> bootMillis() const override;

    void setLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void setEpochMillis(int64_t ms) { epochMs_ = ms; }
    void setBootMillis(int64_t ms) { bootMs_ = ms; }
    // Moves wall and boot clocks forward together (the device keeps running).
    void advanceMillis(int64_t ms) { epochMs_ += ms; bootMs_ += ms; }
    // The device restarts: the boot clock starts again from the given value.
    void reboot(int64_t bootMs = 0) { bootMs_ = bootMs; }
    void setHasBootClock(bool b) { hasBoot_ = b; }
    bool hasBootClock() const { return hasBoot_; }

private:
    bool hasBoot_;
    int offsetMinutes_;
    int64_t epochMs_ = 0;
    int64_t bootMs_ = 0;
};

// Civil date helpers (proleptic Gregorian), shared by both clocks.
int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(int64_t z, int& y, int& m, int& d);

}  // namespace lm
