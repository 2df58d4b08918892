// The built-in player: it starts a run by itself, keeps the character alive on the course with the
// player's own controls, takes the free revive and restarts after a run ends, plays the same session
// for the same seed and allocates nothing per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/autoplay.h"
#include "app/game_scene.h"
#include "core/player_controller.h"
#include "platform/body2d.h"
#include "platform/scripted_rewarded_ad.h"
#include "progression/free_reward_menu.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "progression/shop_run_manager.h"
#include "support/alloc_counter.h"
#include "support/game_harness.h"

namespace lm {
namespace {

HarnessOptions autoplayOptions(uint64_t seed) { return autoplayHarness(seed); }

class AutoPlay : public ::testing::Test {
protected:
    explicit AutoPlay(uint64_t seed = 1) : game(autoplayOptions(seed)) {}

    GameHarness game;
    PlayerController& player() { return game.find<PlayerController>("PlayerController"); }
    AutoPlayer& autoPlayer() { return game.find<AutoPlayer>("AutoPlayer"); }
};

TEST(AutoPlayAssembly, OnlyWithTheOption) {
    HarnessOptions plain;
    plain.seed = 1;
    GameHarness game(plain);
    EXPECT_EQ(game.scene().find("AutoPlayer"), nullptr);
    GameHarness played(autoplayOptions(1));
    EXPECT_NE(played.scene().find("AutoPlayer"), nullptr);
}

TEST_F(AutoPlay, CollectsFinishedMissionsOnTheTitleScreenAndThenRuns) {
    game.seconds(0.5);
    MissionManager& m = game.find<MissionManager>("MissionManager");
    for (int id : {m.missionOne, m.missionTwo, m.missionThree}) {
        m.missions[size_t(id)].didMs = m.missions[size_t(id)].countMs;
        m.missions[size_t(id)].activeMs = false;
    }
    MissionClass& daily = m.missions[size_t(m.missionDaily)];
    daily.didDs = daily.countDs;
    daily.activeDs = false;
    const int before[3] = {m.missionOne, m.missionTwo, m.missionThree};
    game.seconds(5.0);
    // Both rewards taken; the coins may have bought the first run's boost (the first kind).
    const ShopRunManager& shop = game.find<ShopRunManager>("ShopRunManager");
    const float spent = autoPlayer().boostsBought > 0 ? float(shop.powerupCost[0]) : 0;
    EXPECT_EQ(game.find<ScoreManager>("ScoreManager").totalCoinCountSG() + spent, 100 + 150) << "both rewards taken";
    EXPECT_FALSE(m.dailyMissionFlag);
    EXPECT_NE(m.missionOne, before[0]);
    EXPECT_FALSE(game.object("getMissionUI").active());
    EXPECT_FALSE(game.object("getDailyMissionUI").active());
    EXPECT_TRUE(player().runningSG()) << "and then it runs";
}

TEST_F(AutoPlay, StartsARunThroughTheScreensByItself) {
    // The loading cover is still up: nothing is clicked yet.
    game.seconds(0.5);
    EXPECT_FALSE(player().runningSG());
    EXPECT_EQ(autoPlayer().runsStarted, 0);
    // Title screen, boost screen, then the run: no click from the test.
    game.seconds(4.0);
    EXPECT_TRUE(player().runningSG());
    EXPECT_EQ(autoPlayer().runsStarted, 1);
    EXPECT_GT(autoPlayer().runSeconds, 0.5f);
}

TEST_F(AutoPlay, SurvivesAMinuteOfRunningOverGapsAndHazards) {
    game.seconds(2.5);
    ASSERT_TRUE(player().runningSG());
    for (int second = 0; second < 61 && player().runningSG(); ++second) game.seconds(1.0);
    const AutoPlayer& ap = autoPlayer();
    EXPECT_GE(ap.runSeconds, 60.0f);
    EXPECT_EQ(ap.deaths, 0);
    EXPECT_EQ(ap.courseFalls, 0);
    EXPECT_EQ(ap.hazardHits, 0);
    EXPECT_TRUE(ap.endedRunSeconds.empty());
    // A minute of running at the starting speed is about 480 units, past many gaps.
    EXPECT_GT(player().object().position().x, 450.0f);
    EXPECT_GT(player().currentHealth, 0.0f);
}

TEST_F(AutoPlay, TakesTheFreeReviveThenEndsTheRunAndStartsTheNext) {
    game.seconds(5);
    ASSERT_TRUE(player().runningSG());
    const AutoPlayer& ap = autoPlayer();
    // The first death of a run: the offer opens and its free revive is taken.
    ASSERT_TRUE(game.set("PlayerController.currentHealth", "0"));
    game.seconds(4);
    EXPECT_EQ(ap.deaths, 1);
    EXPECT_EQ(ap.revives, 1);
    EXPECT_EQ(ap.runsStarted, 1);
    EXPECT_TRUE(player().runningSG());
    game.seconds(7);  // past the revived ghost and the immune period after it
    const double runSoFar = ap.runSeconds;
    // The second death has no free revive: the run ends, the end-of-run screen restarts it.
    ASSERT_TRUE(game.set("PlayerController.currentHealth", "0"));
    game.seconds(6);
    EXPECT_EQ(ap.deaths, 2);
    EXPECT_EQ(ap.revives, 1);
    EXPECT_EQ(ap.runsEnded, 1);
    EXPECT_EQ(ap.runsStarted, 2) << game.scene().time().unscaledTime;
    ASSERT_EQ(ap.endedRunSeconds.size(), 1u);
    EXPECT_NEAR(ap.endedRunSeconds[0], runSoFar, 0.1f);
    EXPECT_TRUE(player().runningSG());
    EXPECT_LT(ap.runSeconds, 5.0f);
}

// With videos to watch it takes the day's three free gifts, closes each congratulation panel and
// plays on; a run that ends, ended by letting go of the controls, goes on to the next.
TEST_F(AutoPlay, WatchesTheVideosOnOfferAndGetsThroughTheGiftsAndThePanels) {
    auto& sdk = dynamic_cast<ScriptedRewardedAdSdk&>(game.session().ads());
    for (int i = 0; i < 12; ++i) sdk.scriptLoad(ScriptedRewardedAdSdk::LoadOutcome::Loaded, 1);
    for (int i = 0; i < 6; ++i) sdk.scriptShow(ScriptedRewardedAdSdk::ShowOutcome::Earned, 30);
    AutoPlayer& ap = autoPlayer();
    const FreeRewardMenu& gifts = game.find<FreeRewardMenu>("FreeRewardMenu");
    for (int i = 0; i < 60 * 60 && gifts.dailyRewardNumber < 3; ++i) game.frames(1);
    EXPECT_EQ(gifts.dailyRewardNumber, 3);
    game.seconds(5);
    ASSERT_TRUE(player().runningSG());
    ap.handsOffSeconds = 1000;
    for (int i = 0; i < 60 * 120 && ap.runsStarted < 2; ++i) game.frames(1);
    game.seconds(3);
    EXPECT_EQ(ap.runsStarted, 2) << game.scene().time().unscaledTime;
    EXPECT_TRUE(player().runningSG()) << "on with the next run";
    EXPECT_FALSE(game.object("congRewardUI").active());
    EXPECT_FALSE(game.object("freeRewardUI").active());
    EXPECT_EQ(game.find<ScoreManager>("ScoreManager").totalGemCountSG(), 30);
}

TEST(AutoPlaySessions, TheSameSeedPlaysTheSameSession) {
    struct Outcome {
        Vec3 position;
        float energy;
        int searches;
        int touches;
    };
    auto play = [](uint64_t seed) {
        GameHarness game(autoplayOptions(seed));
        game.seconds(25);
        const auto& p = game.find<PlayerController>("PlayerController");
        const auto& ap = game.find<AutoPlayer>("AutoPlayer");
        return Outcome{p.object().position(), p.currentEnergy, ap.searches, ap.hazardTouches};
    };
    const Outcome a = play(4), b = play(4);
    EXPECT_EQ(a.position.x, b.position.x);
    EXPECT_EQ(a.position.y, b.position.y);
    EXPECT_EQ(a.energy, b.energy);
    EXPECT_EQ(a.searches, b.searches);
    EXPECT_EQ(a.touches, b.touches);
    EXPECT_GT(a.searches, 0);
}

TEST_F(AutoPlay, ItsFrameStepAllocatesNothingOnceRunning) {
    game.seconds(8);  // running, with the course's copies and the player's lists made
    ASSERT_TRUE(player().runningSG());
    size_t allocations = 0;
    for (int i = 0; i < 240; ++i) {
        game.frames(1);
        test::AllocCounter counter;
        autoPlayer().afterUpdate();  // a second look at the same frame: the same work, no new presses
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

// The heap allocations over n frames, and how many of the frames made any.
struct Allocations {
    size_t total = 0, frames = 0;
};
Allocations countAllocations(GameHarness& game, int n) {
    Allocations a;
    for (int i = 0; i < n; ++i) {
        test::AllocCounter counter;
        game.frames(1);
        a.total += counter.count();
        a.frames += counter.count() ? 1 : 0;
    }
    return a;
}

// Whole frames of play, not only the player's step: once the pools have their copies and every
// kind of routine has run, a frame of running (pickups, powerups, hazards, the sweep, deaths and
// revives included) makes no heap allocation. Counted over a minute of play per seed, after the
// first run's first stretch. (A session writing a dump keeps the names of the sounds played, and
// those allocate; the game played without one does not keep them.)
TEST(AutoPlaySessions, SteadyPlayAllocatesNothingPerFrame) {
    for (uint64_t seed : {3u, 7u, 12u}) {
        HarnessOptions options = autoplayOptions(seed);
        options.keepSounds = false;  // as the game plays without a dump
        GameHarness game(options);
        game.seconds(20);
        ASSERT_TRUE(game.find<PlayerController>("PlayerController").runningSG()) << "seed " << seed;
        const Allocations a = countAllocations(game, 60 * 60);
        EXPECT_EQ(a.total, 0u) << "seed " << seed << ": " << a.frames << " frames allocated";
    }
}

// A run started with all six boosts: while they last (the sweet-candy sweep, ghost flight, the
// magnet pulling coins, the rings counting down) a frame allocates nothing either.
TEST(AutoPlaySessions, ABoostedRunAllocatesNothingPerFrame) {
    HarnessOptions options = autoplayOptions(7);
    options.keepSounds = false;
    GameHarness game(options);
    game.frames(1);
    ShopRunManager& boosts = game.find<ShopRunManager>("ShopRunManager");
    game.find<ScoreManager>("ScoreManager").totalCoinCountSG(100000);
    for (int i = 0; i < ShopRunManager::kBoosts; ++i) boosts.buyBeforeRun(i);
    PlayerController& player = game.find<PlayerController>("PlayerController");
    for (int i = 0; i < 60 * 10 && !player.runningSG(); ++i) game.frames(1);
    ASSERT_TRUE(player.runningSG());
    ASSERT_TRUE(player.ghostFlag && player.sweetcandyFlag && player.magnetFlag);
    game.seconds(1.0);  // the boosts' first frames (their looks, the rings' first show)
    const Allocations a = countAllocations(game, 60 * 6);
    EXPECT_TRUE(player.sweetcandyFlag && player.magnetFlag) << "the boosts still ran while measured";
    EXPECT_EQ(a.total, 0u) << a.frames << " frames allocated";
}

// Letting go of the controls: the character runs on untouched until the course kills it, the
// screens are still taken (the free revive), and the end of the run clears the request.
TEST_F(AutoPlay, HandsOffLeavesTheRunToItselfUntilTheRunEnds) {
    game.seconds(8);
    ASSERT_TRUE(player().runningSG());
    AutoPlayer& ap = autoPlayer();
    const int deathsBefore = ap.deaths, searchesBefore = ap.searches;
    ap.handsOffSeconds = 1000;
    for (int i = 0; i < 60 * 60 && ap.runsEnded == 0; ++i) {
        game.frames(1);
        if (player().runningSG() && ap.handsOffSeconds > 0) {
            EXPECT_EQ(ap.searches, searchesBefore) << "the player planned moves while hands-off";
            if (ap.searches != searchesBefore) break;
        }
    }
    EXPECT_GT(ap.deaths, deathsBefore);
    EXPECT_EQ(ap.runsEnded, 1) << "a minute without touching the controls did not end the run";
    EXPECT_EQ(ap.handsOffSeconds, 0) << "the end of the run clears the request";
    game.seconds(10);
    EXPECT_GT(ap.runsStarted, 1) << "the next run starts as before";
}

TEST_F(AutoPlay, EveryMoveComesFromAKeyPress) {
    game.seconds(2.5);
    ASSERT_TRUE(player().runningSG());
    const Input& input = game.scene().input();
    constexpr int32_t kJump = 99, kDash = 100, kChute = 102;  // C, D, F
    int jumps = 0, dashes = 0, glides = 0;
    bool dashing = false, gliding = false;
    for (int i = 0; i < 30 * 60; ++i) {
        game.frames(1);
        const PlayerController& p = player();
        // A jump sets the vertical speed to the jump force in the frame that reads the key.
        if (p.body()->velocity().y == p.jumpForce) {
            ++jumps;
            EXPECT_TRUE(input.getKeyDown(kJump)) << "a jump without the jump key, frame " << i;
        }
        if (p.dashFlag && !dashing) {
            ++dashes;
            EXPECT_TRUE(input.getKeyDown(kDash)) << "a dash without the dash key, frame " << i;
        }
        if (p.parachuteFlag && !gliding) {
            ++glides;
            EXPECT_TRUE(input.getKeyDown(kChute)) << "a parachute without its key, frame " << i;
        }
        dashing = p.dashFlag;
        gliding = p.parachuteFlag;
    }
    EXPECT_GT(jumps, 5);
    EXPECT_GT(jumps + dashes + glides, 10);
}

}  // namespace
}  // namespace lm
