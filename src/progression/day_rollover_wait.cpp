/*
 * Keeps a wait until the next local midnight in three values that belong to its owner, reached by
 * reference, so a view can be built for a single call and dropped. Anchoring fills them, loading
 * restores them within their limits, and checking compares them with the clocks and moves or
 * clears them after a restart.
 */
#include "progression/day_rollover_wait.h"

#include <algorithm>

#include "core/clock_helpers.h"
#include "core/saved_keys.h"
#include "platform/clock.h"
#include "platform/prefs_store.h"

namespace lm {

namespace {
// Anchors beyond this (about 73 million years of milliseconds either way) cannot come from a
// clock; keeping them inside it keeps every sum and difference of the check within 64 bits.
constexpr int64_t kAnchorLimit = int64_t(1) << 61;
}  // namespace

void DayRolloverWait::load(const PrefsStore& store) {
    wait_ = std::clamp<int64_t>(saved::getLong(store, keys_.wait), 0, kDayMillis);
    boot_ = std::clamp<int64_t>(saved::getLong(store, keys_.bootAnchor), 0, kAnchorLimit);
    wall_ = std::clamp<int64_t>(saved::getLong(store, keys_.wallAnchor), -kAnchorLimit, kAnchorLimit);
}

void DayRolloverWait::anchor(PrefsStore* store, const Clock& clock) {
    wait_ = tillNextDayMillis(clock);
    boot_ = timeBootMillis(clock);
    wall_ = timeSystemMillis(clock);
    write(store, true);
}

bool DayRolloverWait::check(PrefsStore* store, const Clock& clock) {
    const std::optional<int64_t> bootNow = clock.bootMillis();
    const double wall = double(timeSystemMillis(clock));
    if (bootNow) {
        const int64_t boot = *bootNow;
        if (boot < boot_) {
            // The machine has restarted since the anchor.
            if (wall < double(wall_)) {
                // A zero wait from a zero anchor makes the test below true, so the wait ends in
                // this same call.
                wait_ = 0;
                boot_ = 0;
                wall_ = 0;
            } else {
                const int64_t wallMs = int64_t(wall);
                // With 10 hours to wait and 4 hours of wall time gone, 6 remain from the new
                // anchor; with 12 gone the result is held at 0.
                wait_ = std::max<int64_t>(wait_ - (wallMs - wall_), 0);
                boot_ = boot;
                wall_ = wallMs;
            }
            write(store, true);
            if (store) store->flush();
        }
        return boot >= boot_ + wait_;
    }
    if (wall < double(wall_)) {
        wait_ = 0;
        wall_ = 0;
        // The boot anchor did not change on this path, so its saved value is left alone.
        write(store, false);
        if (store) store->flush();
    }
    return int64_t(wall) >= wall_ + wait_;
}

void DayRolloverWait::write(PrefsStore* store, bool withBoot) const {
    if (!store) return;
    saved::setLong(*store, keys_.wait, wait_);
    if (withBoot) saved::setLong(*store, keys_.bootAnchor, boot_);
    saved::setLong(*store, keys_.wallAnchor, wall_);
}

}  // namespace lm
