#pragma once
// The once-a-day wait of the daily features (the daily mission, the daily free reward): when the
// feature is used the wait is anchored, and a later check tells whether the first local midnight
// after the anchor has passed.
//
// A wait is three 64-bit millisecond values kept by their owner and saved as decimal text: the
// time still to wait, counted from the anchor; the boot clock at the anchor (0 where there is
// none); and the local wall clock at the anchor. While the machine keeps running, the boot clock
// measures the wait, so a wall clock moved forward does not end it early. After a restart (the
// boot clock reads less than its anchor) the wall time that has passed since the anchor is taken
// off the wait and the anchor moves to the present; a wall clock that stands before its anchor
// ends the wait. Where there is no boot clock the wall clock alone measures the wait.
#include <cstdint>

namespace lm {

class Clock;
class PrefsStore;

// The preference keys of one wait.
struct DayRolloverKeys {
    const char* wait;
    const char* bootAnchor;
    const char* wallAnchor;
};

// A view of an owner's three values; the owner keeps the fields under its own names.
class DayRolloverWait {
public:
    // No wait is ever longer than a day; longer or negative values (a tampered store) are taken
    // as a day and as none.
    static constexpr int64_t kDayMillis = 86400000;

    DayRolloverWait(int64_t& wait, int64_t& bootAnchor, int64_t& wallAnchor, DayRolloverKeys keys)
        : wait_(wait), boot_(bootAnchor), wall_(wallAnchor), keys_(keys) {}

    // Reads the three keys (absent: 0) into the owner's fields, each brought into its sane range.
    void load(const PrefsStore& store);
    // Anchors the wait now: the time to the next local midnight, the boot clock and the wall
    // clock. Writes the three keys; the caller flushes.
    void anchor(PrefsStore* store, const Clock& clock);
    // Whether the wait is over. It may re-anchor or clear the values on the way, and then writes
    // and flushes them itself. The boot clock decides where the clock has one.
    bool check(PrefsStore* store, const Clock& clock);

private:
    void write(PrefsStore* store, bool withBoot) const;

    int64_t& wait_;
    int64_t& boot_;
    int64_t& wall_;
    DayRolloverKeys keys_;
};

}  // namespace lm
