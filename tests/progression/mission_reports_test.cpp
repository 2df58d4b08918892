// The missions' report list over a long run: it keeps the latest reports in order and neither
// grows past its bound nor reaches the heap, however many coins a run takes.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "progression/mission_manager.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

TEST(MissionReports, ALongRunKeepsTheLatestReportsWithinTheBound) {
    Scene scene;
    auto* missions = scene.create("MissionManager").add<MissionManager>();
    scene.wakePending();
    const size_t many = MissionManager::kKeptReports * 3 + 7;
    test::AllocCounter allocs;
    for (size_t i = 0; i < many; ++i) {
        missions->doOneMission(int(i));
        missions->doSameMission(46, float(i));  // per-frame distance: only the latest value is kept
    }
    EXPECT_EQ(allocs.count(), 0u);
    ASSERT_LE(missions->reports.size(), MissionManager::kKeptReports);
    ASSERT_GE(missions->reports.size(), MissionManager::kKeptReports / 2);
    // Oldest first, nothing lost in between, the newest at the end.
    for (size_t i = 1; i < missions->reports.size(); ++i)
        EXPECT_EQ(missions->reports[i].number, missions->reports[i - 1].number + 1);
    EXPECT_EQ(missions->reports.back().number, int(many - 1));
    EXPECT_EQ(missions->lastDistance46, float(many - 1));
}

}  // namespace
}  // namespace lm
