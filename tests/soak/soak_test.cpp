// Long play, left out of the normal run (scripts/bench --soak runs it): an hour of runs back to
// back, and the random-play monkey over many seeds. LOLLIMERE_SOAK_MINUTES and
// LOLLIMERE_MONKEY_SEEDS shorten or lengthen them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "soak/play_checks.h"

namespace lm::soak {
namespace {

long fromEnvironment(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// An hour of simulated play: a run, the end of it, the doors into the next one, again and again.
// Every frame keeps the rules; after the first ten minutes the scene makes no more objects and
// memory stops growing.
TEST(Soak, DISABLED_AnHourOfRunsKeepsTheRulesAndStopsGrowing) {
    const long minutes = std::max(2L, fromEnvironment("LOLLIMERE_SOAK_MINUTES", 60));
    const int64_t frames = minutes * 60 * 60;
    const int64_t warmUp = std::min<int64_t>(frames / 6, 10 * 60 * 60);
    PlaySession game(11, true);
    ScriptRecorder rec(game.session());
    RunPlayer player(game, rec);
    FrameRules rules(game.session());
    size_t objectsAtWarmUp = 0, copiesAtWarmUp = 0;
    double rssAtWarmUp = 0;
    int64_t lastGrowth = 0;
    size_t objects = 0;
    while (game.frames() < frames) {
        player.act();
        game.frame();
        std::string broken = rules.check();
        ASSERT_EQ(broken, "") << failureReport(game, rec, broken);
        if (rules.objectsMade() != objects) {
            objects = rules.objectsMade();
            lastGrowth = game.frames();
        }
        if (game.frames() == warmUp) {
            objectsAtWarmUp = rules.objectsMade();
            copiesAtWarmUp = rules.pooledCopies();
            rssAtWarmUp = residentMegabytes();
        }
    }
    const double rssAtEnd = residentMegabytes();
    std::cout << "soak: " << minutes << " min, " << player.runsStarted() << " runs, longest wait between runs "
              << double(player.longestIdle()) / 60 << " s; objects " << objectsAtWarmUp << " -> " << rules.objectsMade()
              << " (last new one at " << double(lastGrowth) / 60 << " s), pooled copies " << copiesAtWarmUp << " -> "
              << rules.pooledCopies() << ", resident memory " << rssAtWarmUp << " -> " << rssAtEnd << " MB\n"
              << autoplaySummary(game.session()) << "\n";
    EXPECT_GE(player.runsStarted(), 1);
    EXPECT_EQ(rules.objectsMade(), objectsAtWarmUp) << "the scene kept making objects after the warm-up";
    EXPECT_LT(rssAtEnd - rssAtWarmUp, 4.0) << "memory kept growing after the warm-up";
}

TEST(Soak, DISABLED_MonkeyOverManySeedsKeepsTheRules) {
    const long seeds = std::max(1L, fromEnvironment("LOLLIMERE_MONKEY_SEEDS", 200));
    int failures = 0;
    for (long seed = 100; seed < 100 + seeds && failures < 5; ++seed) {
        if (std::string report = playRandomly(uint64_t(seed), 60); !report.empty()) {
            ++failures;
            ADD_FAILURE() << report;
        }
    }
    std::cout << "monkey: " << seeds << " seeds of a minute each, " << failures << " failing\n";
}

}  // namespace
}  // namespace lm::soak
