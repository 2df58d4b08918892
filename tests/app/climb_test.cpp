// The climb over a run: the built-in player runs five minutes of one run while the test samples the
// character's speed and counts the hazards that come onto the course (spikes placed, rocks rolled
// in, rotten candy placed) minute by minute. The course must get noticeably faster and busier
// from the first minute to the fifth, and the built-in player must live through it. A player who
// never touches the controls runs into the first pit within the first seconds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "app/autoplay.h"
#include "app/game_scene.h"
#include "core/player_controller.h"
#include "course/object_pooler.h"
#include "support/game_harness.h"

namespace lm {
namespace {

HarnessOptions options(uint64_t seed, bool autoplay) {
    HarnessOptions o;
    o.seed = seed;
    o.sceneDataDir = std::filesystem::path(LOLLIMERE_ASSET_DIR) / "scene";
    o.keepSounds = false;
    o.assemble = [autoplay](Scene& scene, const AssemblyContext& context) {
        AssemblyContext c = context;
        c.autoplay = autoplay;
        assembleGameScene(scene, c);
    };
    return o;
}

// Counts the copies of the hazard pools that turn active: one per hazard brought onto the course.
class HazardCounter {
public:
    explicit HazardCounter(GameHarness& game) {
        for (const char* name : {"SpikePool0", "RottenPool0", "RockHpPool0", "RockMpPool0"})
            pools_.push_back(&game.find<ObjectsPooler>(name));
    }
    // Call every frame; returns how many came in since the last call.
    int step() {
        int fresh = 0;
        size_t k = 0;
        for (ObjectsPooler* p : pools_)
            for (const auto& list : p->pooledObjects)
                for (SceneObject* copy : list) {
                    if (k >= was_.size()) was_.push_back(false);
                    const bool now = copy->active();
                    if (now && !was_[k]) ++fresh;
                    was_[k++] = now;
                }
        return fresh;
    }

private:
    std::vector<ObjectsPooler*> pools_;
    std::vector<bool> was_;
};

TEST(Climb, SpeedAndHazardsRiseOverFiveMinutesAndTheBuiltInPlayerLives) {
    GameHarness game(options(7, true));
    auto& player = game.find<PlayerController>("PlayerController");
    const auto& ap = game.find<AutoPlayer>("AutoPlayer");
    game.seconds(3.0);
    ASSERT_TRUE(player.runningSG());
    HazardCounter hazards(game);
    hazards.step();

    constexpr int kMinutes = 5;
    std::array<int, kMinutes> perMinute{};
    std::array<float, kMinutes> speedAt{};
    for (int minute = 0; minute < kMinutes; ++minute) {
        for (int f = 0; f < 60 * 60; ++f) {
            game.frames(1);
            perMinute[size_t(minute)] += hazards.step();
        }
        speedAt[size_t(minute)] = player.moveSpeed;
    }
    for (int m : {1, 2, 3, 4, 5})
        std::printf("climb: minute %d: speed %.2f, hazards %d a minute\n", m, speedAt[size_t(m - 1)],
                    perMinute[size_t(m - 1)]);
    std::printf("climb: built-in player: %d deaths, %d revives, %d runs ended\n", ap.deaths, ap.revives,
                ap.runsEnded);

    EXPECT_EQ(ap.runsEnded, 0) << "the built-in player kept its first run for five minutes";
    EXPECT_GE(speedAt[4] - speedAt[0], 1.5f) << "the speed climbs noticeably";
    EXPECT_GE(perMinute[4], perMinute[0] * 3 / 2) << "the fifth minute brings half as many hazards again";
    EXPECT_GE(perMinute[2], perMinute[0]) << "and the climb is steady";
}

TEST(Climb, AHandsOffPlayerFallsIntoAnEarlyPit) {
    GameHarness game(options(7, false));
    auto& player = game.find<PlayerController>("PlayerController");
    game.seconds(1.5);
    ASSERT_TRUE(game.click("MainMenu.runButton"));
    game.seconds(0.5);
    ASSERT_TRUE(game.click("ShopRunManager.runBtn"));
    game.seconds(0.3);
    ASSERT_TRUE(player.runningSG());
    double runSeconds = 0;
    while (player.runningSG() && runSeconds < 60) {
        game.frames(1);
        runSeconds += 1.0 / 60;
    }
    std::printf("climb: a hands-off player dies %.2f s into the run, %.0f m out\n", runSeconds, player.meterCount);
    EXPECT_FALSE(player.runningSG()) << "a player who does nothing does not get far";
    EXPECT_GT(runSeconds, 1.5) << "the first pit is not right at the start";
}

}  // namespace
}  // namespace lm
