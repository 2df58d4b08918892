// The once-a-day wait over both clocks: anchored at 23:00, then time passing, the wall clock
// moved, the machine restarted; the check's answer and what it leaves in the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_keys.h"
#include "platform/clock.h"
#include "platform/prefs_store.h"
#include "progression/day_rollover_wait.h"
#include "support/game_harness.h"

namespace lm {
namespace {

// Both are in milliseconds, the unit the clocks are advanced in. SetWall steps count minutes
// instead and are multiplied by kMin when they are played.
constexpr int64_t kMin = 60000, kHour = 3600000;
constexpr DayRolloverKeys kKeys{"waitKey", "bootKey", "wallKey"};

// One move in a night. The kind decides which of the other fields are read, so the helpers below
// fill in just those.
struct Step {
    enum Kind { Advance, SetWall, Reboot, Check } kind;
    int64_t ms = 0;                      // Advance: how far; SetWall: minutes from the anchor's midnight
    bool over = false;                   // Check: the answer
    std::vector<int64_t> stored = {};    // Check: the three keys afterwards (wait, boot, wall from the anchor's midnight), if given
};

Step advance(int64_t ms) { return {Step::Advance, ms}; }
Step wallAt(int64_t minutesFromMidnight) { return {Step::SetWall, minutesFromMidnight}; }
Step reboot() { return {Step::Reboot}; }
// Leaving stored empty skips the comparison with the store and looks at the answer alone.
Step check(bool over, std::vector<int64_t> stored = {}) { return {Step::Check, 0, over, std::move(stored)}; }

struct Case {
    const char* name;
    bool bootClock;
    std::vector<Step> steps;
};

// The wait works on the fixture's own three numbers: a test can read them after a call or
// overwrite them before one. They are declared ahead of w because it is built on them.
class DayRolloverWaitTest : public ::testing::Test {
protected:
    TempDir dir;
    PrefsStore store{dir.path()};
    SettableClock clock{true};
    int64_t wait = 0, boot = 0, wall = 0;
    DayRolloverWait w{wait, boot, wall, kKeys};
    // Local midnight starting 2026-03-14, as the wall clock counts it.
    const int64_t midnight = daysFromCivil(2026, 3, 14) * 86400000;

    // Puts the wall clock at 23:00 and the boot clock at five hours, then anchors, which leaves
    // one hour to wait. A boot anchor other than zero can be told apart from the zero a restart
    // leaves.
    void anchorAt2300() {
        clock.setLocal(2026, 3, 14, 23, 0, 0);
        clock.setBootMillis(5 * kHour);
        w.anchor(&store, clock);
        ASSERT_TRUE(store.flush());
    }
};

TEST_F(DayRolloverWaitTest, EveryWayTheNightCanPass) {
    // 23 * 60 = 1380, so at2300 + 24 * 60 is 23:00 on the next day, and 31 * 60 in the cases is
    // 07:00 the next morning.
    const int64_t at2300 = 23 * 60;  // minutes
    const Case cases[] = {
        {"running: the boot clock decides",
         true,
         {check(false), advance(59 * kMin), check(false), advance(kMin), check(true)}},
        {"running, wall clock a day forward: still an hour on the boot clock",
         true,
         {wallAt(at2300 + 24 * 60), check(false), advance(59 * kMin), check(false), advance(kMin), check(true)}},
        {"off at 23:00, on at 07:00: the night is taken off and the anchors move",
         true,
         {wallAt(31 * 60), reboot(), check(true, {0, 0, 31 * 60 * kMin})}},
        {"restarted at 23:20: forty minutes left, on the boot clock again",
         true,
         {advance(20 * kMin), reboot(), check(false, {40 * kMin, 0, (at2300 + 20) * kMin}), advance(39 * kMin),
          check(false), advance(kMin), check(true)}},
        {"restarted with the wall clock before the anchor: cleared",
         true,
         {wallAt(22 * 60), reboot(), check(true, {0, 0, -midnight})}},
        {"no boot clock: the wall clock passing midnight ends it",
         false,
         {advance(59 * kMin), check(false), advance(kMin), check(true)}},
        {"no boot clock: the wall clock set a day forward ends it",
         false,
         {wallAt(at2300 + 24 * 60), check(true)}},
        {"no boot clock: a wall clock set back clears the wait and its anchor",
         false,
         {wallAt(22 * 60), check(true, {0, 5 * kHour, -midnight}), wallAt(at2300), check(true)}},
    };
    // The cases share one fixture, so each anchors afresh and replaces what the previous one left
    // in the fields and the store.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.setHasBootClock(true);
        anchorAt2300();
        EXPECT_EQ(wait, kHour);
        // Switched only after anchoring, so the cases without a boot clock still start from a boot
        // anchor of five hours. That is why the set-back case expects 5 * kHour there while the
        // wait and the wall anchor are zero.
        clock.setHasBootClock(c.bootClock);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Advance: clock.advanceMillis(s.ms); break;
                case Step::SetWall:
                    clock.setEpochMillis(midnight + s.ms * kMin);
                    break;
                // The boot clock starts again from zero and the wall clock keeps its time.
                // Restarted at 23:20, the check takes 20 minutes off the hour and stores 40
                // minutes, boot 0 and wall 23:20 as the new anchors.
                case Step::Reboot: clock.reboot(0); break;
                case Step::Check:
                    EXPECT_EQ(w.check(&store, clock), s.over);
                    if (!s.stored.empty()) {
                        // Read back from the store, not from the fields, to show that the check
                        // also saved what it changed.
                        EXPECT_EQ(saved::getLong(store, kKeys.wait), s.stored[0]);
                        EXPECT_EQ(saved::getLong(store, kKeys.bootAnchor), s.stored[1]);
                        // Compared relative to midnight to keep the expected numbers short; a
                        // cleared anchor of 0 therefore appears as -midnight.
                        EXPECT_EQ(saved::getLong(store, kKeys.wallAnchor) - midnight, s.stored[2]);
                    }
                    break;
            }
        }
    }
}

TEST_F(DayRolloverWaitTest, NoWaitPendingIsOverOnBothClocks) {
    for (bool bootClock : {true, false}) {
        clock.setHasBootClock(bootClock);
        clock.setLocal(2026, 3, 14, 10, 0, 0);
        // Zeros written straight into the fields stand for a wait that was never anchored. At
        // 10:00 midnight is still 14 hours off, so the answer has to come from the empty wait.
        wait = boot = wall = 0;
        EXPECT_TRUE(w.check(&store, clock)) << bootClock;
    }
}

TEST_F(DayRolloverWaitTest, LoadingReadsTheAnchorAndBringsTamperedValuesIntoRange) {
    anchorAt2300();
    // Starting from 1, which is none of the anchored values, shows that load really overwrites all
    // three.
    int64_t w2 = 1, b2 = 1, s2 = 1;
    DayRolloverWait again(w2, b2, s2, kKeys);
    again.load(store);
    EXPECT_EQ(std::vector<int64_t>({w2, b2, s2}), std::vector<int64_t>({wait, boot, wall}));

    // Wait and boot anchor as text in the store, with the numbers load must make of them. A wait
    // is held within 0 and one day; a boot anchor within 0 and 2^61, which leaves room to add a
    // day without passing the int64 limit. Text that is no number gives 0.
    struct Tampered {
        const char* wait;
        const char* boot;
        int64_t waitLoaded, bootLoaded;
    } cases[] = {
        {"99999999999", "-5", DayRolloverWait::kDayMillis, 0},
        {"-1", "abc", 0, 0},
        {"9223372036854775807", "9223372036854775807", DayRolloverWait::kDayMillis, int64_t(1) << 61},
    };
    for (const Tampered& t : cases) {
        store.setString(kKeys.wait, t.wait);
        store.setString(kKeys.bootAnchor, t.boot);
        again.load(store);
        EXPECT_EQ(w2, t.waitLoaded) << t.wait;
        EXPECT_EQ(b2, t.bootLoaded) << t.boot;
        // The check answers without overflowing, whichever clock decides.
        clock.setHasBootClock(true);
        (void)again.check(nullptr, clock);
    }
}

}  // namespace
}  // namespace lm
