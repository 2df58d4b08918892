// The five worlds on the real scene: unlocking from the candy banked in the world before, the
// selector's locks and progress, what a world change rewires (pools, widths, hazards, water,
// weather, backdrop, scenery, starting platform), the white flash, the weather's emitters, the
// scenery layers' drift and what a relaunch keeps.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "core/saved_keys.h"
#include "course/candy_generator.h"
#include "course/env_controller.h"
#include "course/object_pooler.h"
#include "course/platform_generator.h"
#include "course/rain_snow_controller.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_generator.h"
#include "course/spike_generator.h"
#include "course/water_controller.h"
#include "course/world_manager.h"
#include "platform/camera.h"
#include "platform/particle_emitter.h"
#include "platform/physics.h"
#include "platform/prefs_store.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "game/screens_fixture.h"

namespace lm {
namespace {

// A number as the selector writes it: 120, 12.5.
std::string num(float v) {
    // The stream's default format gives up to six significant digits and drops trailing zeros, so
    // 120 becomes "120" and 12.5 stays "12.5". std::to_string would give "120.000000" and no label
    // would match.
    std::ostringstream out;
    out << v;
    return out.str();
}

// The tests share one pattern: write to the preferences, relaunch so that the game loads what was
// written, then read the world manager, the selector's cards and the scene.
class Worlds : public ScreensTest {
protected:
    // Looks the manager up on each call, so a test that has relaunched asks the scene again
    // instead of using a reference taken earlier.
    WorldManager& worlds() { return game.find<WorldManager>("WorldManager"); }

    // Only ever sets flags to true. Worlds left out of the list keep whatever the store holds, and
    // nothing changes in the manager until the next relaunch.
    void saveUnlocked(std::initializer_list<int> ws) {
        for (int w : ws) saved::setFlag(game.prefs(), saved::composite(keys::worldFlagsPrefix, w), true);
        game.prefs().flush();
    }
    // The points are filed under the world they were collected in, which is the world before the
    // one they pay for: saveCandy(0, x) counts towards world 1.
    void saveCandy(int w, float points) {
        game.prefs().setFloat(saved::composite(keys::candyPointsPrefix, w), points);
        game.prefs().flush();
    }
    void relaunch() {
        game.relaunch();
        launch();
    }
    // Steps the selector down to a world's card (changing to every open world on the way).
    void selectDownTo(int w) {
        // Moves down only, and does nothing when the selection is already at w or below it. The
        // loop ends only once the selector gets there, so w must be a card it can reach. The frame
        // after each click lets the scene take in the change before the next one.
        while (title().worldSelectedSG < w) {
            click("MainMenu.DownBtn");
            game.frames(1);
        }
    }
    // The character cannot be hurt and the death floor is gone: the course is watched, not played.
    void runUnharmed() {
        player().playerTransFlagSG(true);
        game.object("DeathFloor").hide();
    }
    // A null pool owns nothing, so a world with no pool in a slot gives a failed expectation
    // rather than a crash.
    static bool owns(const ObjectPooler* pool, const SceneObject* o) {
        return pool && std::find(pool->pooledObjects.begin(), pool->pooledObjects.end(), o) != pool->pooledObjects.end();
    }
    // The same question for the pooler that keeps a list of lists: the object may be in any of the
    // inner lists.
    static bool owns(const ObjectsPooler* pool, const SceneObject* o) {
        if (!pool) return false;
        for (const auto& list : pool->pooledObjects)
            if (std::find(list.begin(), list.end(), o) != list.end()) return true;
        return false;
    }
};

// Runs a table of bank balances through a full relaunch each. points[i] is the candy banked in
// world i, and need[i] is the price of world i, paid from points[i - 1]. need[0] is never used,
// since world 0 has no world before it.
TEST_F(Worlds, AWorldOpensOnTheCandyOfTheWorldBeforeItAlone) {
    launch();
    const auto need = worlds().candyPNeeded;
    ASSERT_GT(need[1], 0);
    ASSERT_LT(need[1], need[4]) << "each world asks for more than the one before";
    struct Case {
        const char* what;
        std::array<float, 5> points;
        std::array<bool, 5> open;
    };
    // The rows next to each other pin the boundary: need[1] - 1 leaves world 1 shut and need[1]
    // opens it. The fourth and fifth rows show that worlds open independently: world 3 opens from
    // world 2's candy while worlds 1 and 2 are still locked.
    const Case cases[] = {
        {"nothing banked", {0, 0, 0, 0, 0}, {true, false, false, false, false}},
        {"one short in world 0", {need[1] - 1, 0, 0, 0, 0}, {true, false, false, false, false}},
        {"exactly enough in world 0", {need[1], 0, 0, 0, 0}, {true, true, false, false, false}},
        {"plenty everywhere but the world before", {0, 0, need[3] * 10, 0, 0}, {true, false, false, true, false}},
        {"world 1's candy opens world 2, never world 3", {0, need[3] * 10, 0, 0, 0}, {true, false, true, false, false}},
        {"enough in every world", {need[1], need[2], need[3], need[4], 0}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // Unlocks are saved and loaded again at the next launch, so without the wipe a world
        // opened by one row would still be open in the next.
        game.prefs().deleteAll();
        for (int w = 0; w < 5; ++w) saveCandy(w, c.points[size_t(w)]);
        relaunch();
        EXPECT_EQ(worlds().worldFlags, c.open) << c.what;
        // Starts at 1 because world 0 is open without a saved key. For the others the flag must
        // agree with the manager both ways: saved when open, and not saved as true when locked.
        for (int w = 1; w < 5; ++w) {
            const bool saved = saved::getFlag(game.prefs(), saved::composite(keys::worldFlagsPrefix, w), false);
            EXPECT_EQ(saved, c.open[size_t(w)]) << c.what << ": the unlock of world " << w << " is saved";
        }
    }
}

// Starts from empty preferences, so the flags seen first are the defaults. The second half plants
// flags by hand and banks no candy, which leaves the saved flag as the only thing that can open
// world 3.
TEST_F(Worlds, AMissingUnlockKeyReadsLockedAndWorldZeroNeedsNone) {
    launch();
    EXPECT_FALSE(game.prefs().hasKey(saved::composite(keys::worldFlagsPrefix, 0)));
    EXPECT_EQ(worlds().worldFlags, (std::array<bool, 5>{true, false, false, false, false}));
    EXPECT_TRUE(up("worldPicture0Run"));

    // A world whose key says "True" is open whatever its candy, and a stray value reads locked.
    saveUnlocked({3});
    // Written as a plain string past the flag helper, to put a value in the store that is not the
    // one meaning true. World 2 must stay locked because of it.
    game.prefs().setString(saved::composite(keys::worldFlagsPrefix, 2), "yes");
    game.prefs().flush();
    relaunch();
    EXPECT_EQ(worlds().worldFlags, (std::array<bool, 5>{true, false, false, true, false}));
    // The way down passes the cards of worlds 1 and 2, which are locked. They must not stop the
    // selector or become the world in play, and world 3 must.
    selectDownTo(3);
    EXPECT_TRUE(up("worldPicture3Run")) << "an open world shows its run button";
    EXPECT_FALSE(up("worldPicture3Lock"));
    EXPECT_EQ(worlds().worldNumber, 3);
}

// A saved world is accepted only when it is in range and unlocked. The flags have five entries, so
// 5 is the first index past the end, while 2 is in range but locked. Saved 1 is the row that must
// be kept, which shows the check does not simply reset everything.
TEST_F(Worlds, ASavedWorldOutOfRangeOrLockedLoadsAsWorldZero) {
    saveUnlocked({1});
    struct Case {
        int saved;
        int loaded;
    };
    for (const Case& c : {Case{99, 0}, Case{-1, 0}, Case{5, 0}, Case{2, 0}, Case{1, 1}}) {
        game.prefs().setInt(keys::worldNumber, c.saved);
        game.prefs().flush();
        relaunch();
        EXPECT_EQ(worlds().worldNumber, c.loaded) << "saved " << c.saved;
        EXPECT_EQ(title().worldSelectedSG, c.loaded) << "saved " << c.saved;
        // The bound is inclusive, so the card numbered one past the last world is checked too and
        // must be hidden. Exactly one card may be up.
        for (int w = 0; w <= WorldManager::kWorlds; ++w)
            EXPECT_EQ(up(("worldPicture" + std::to_string(w)).c_str()), w == c.loaded) << "saved " << c.saved;
        // The fallback of -7 matches no expected value, so a key that was never written fails here
        // instead of passing for world 0.
        EXPECT_EQ(game.prefs().getInt(keys::worldNumber, -7), c.loaded) << "the sane world is saved back";
    }
}

// Follows one unlock from the selector through two runs and back, then through a relaunch. World
// 1's card goes from a count to its run button, and world 2's from "Locked" to a count once world
// 1 is open.
TEST_F(Worlds, BankingARunsCandyOpensTheNextWorldAndTheSelectorShowsProgress) {
    launch();
    const float need = worlds().candyPNeeded[1];
    selectDownTo(1);
    EXPECT_TRUE(up("worldPicture1Lock"));
    EXPECT_TRUE(up("worldPicture1Need")) << "world 0 is open, so its candy counts towards world 1";
    EXPECT_EQ(text("worldPicture1LockProgress"), "0 / " + num(need));
    // The progress label's place among the lock's children matters as well as its name: it must be
    // the third child, index 2.
    EXPECT_EQ(game.object("worldPicture1Lock").child(2)->name(), "worldPicture1LockProgress");
    selectDownTo(2);
    EXPECT_EQ(text("worldPicture2LockProgress"), "Locked") << "world 1 is not open yet";
    EXPECT_FALSE(up("worldPicture2Need"));
    click("MainMenu.UpBtn");
    click("MainMenu.UpBtn");
    game.frames(1);

    // Two runs: the first banks a part, the second the rest.
    const float firstPart = need - 7.5f;
    // The two parts add up to the price exactly, so the second run lands on the threshold and not
    // past it. The half point also shows that fractions are banked and displayed.
    for (float banked : {firstPart, 7.5f}) {
        startRun();
        // The candy is handed to the run's counter directly, so the result does not depend on what
        // the character happens to pick up.
        counters().candyCountSg(banked);
        // The whole way out of a run is taken: die, turn down the revival, leave the death menu.
        // Only then are the bank and the selector read, with short waits between the menus.
        dieAndWaitForOffer();
        click("RevivalMenu.exitBtn");
        game.seconds(0.2);
        click("DeathMenu.exitGame");
        game.seconds(0.2);
        if (banked == firstPart) {
            EXPECT_FALSE(worlds().worldFlags[1]);
            EXPECT_EQ(text("worldPicture1LockProgress"), num(firstPart) + " / " +
                                                             num(need));
            EXPECT_EQ(text("worldPicture0CandyText"), num(firstPart));
        }
    }
    EXPECT_TRUE(worlds().worldFlags[1]);
    EXPECT_EQ(worlds().worldNumber, 0) << "opening a world does not leave the one in play";
    // The selector is still on world 0 here, as the runs were played there. Stepping down to an
    // open card is what makes world 1 the one in play.
    selectDownTo(1);
    EXPECT_FALSE(up("worldPicture1Lock"));
    EXPECT_TRUE(up("worldPicture1Run"));
    EXPECT_EQ(worlds().worldNumber, 1);
    EXPECT_EQ(text("worldPicture2LockProgress"), "0 / " + num(worlds().candyPNeeded[2]));

    // Both results must come from the store now: the unlock flag and the number of the world in
    // play.
    relaunch();
    EXPECT_TRUE(worlds().worldFlags[1]) << "the unlock survives a relaunch";
    EXPECT_EQ(worlds().worldNumber, 1) << "and so does the world in play";
    EXPECT_TRUE(up("worldPicture1Run"));
    EXPECT_TRUE(game.click("MainMenu.runButton"));
}

// The balance goes through the store and a relaunch before it is shown, so the half point has to
// survive saving as well as formatting.
TEST_F(Worlds, ProgressNumbersAreWrittenInTheirShortestForm) {
    saveCandy(0, 12.5f);
    relaunch();
    EXPECT_EQ(text("worldPicture1LockProgress"), "12.5 / " + num(worlds().candyPNeeded[1]));
    EXPECT_EQ(text("worldPicture0CandyText"), "12.5");
}

// Works in two stages. First it compares every rewired reference with the manager's own entry for
// world 3, then it starts a run and checks that the objects which really appear belong to those
// pools.
TEST_F(Worlds, AChangeRewiresTheCourseAndTheNextPlatformOfEveryLaneComesFromTheNewWorld) {
    saveUnlocked({1, 2, 3});
    relaunch();
    // Worlds 1 and 2 are open, so the selector changes to each of them on the way. The values
    // checked below must be world 3's alone, with nothing left from the two changes before.
    selectDownTo(3);
    WorldManager& wm = worlds();
    ASSERT_EQ(wm.worldNumber, 3);
    EXPECT_EQ(game.prefs().getInt(keys::worldNumber, -1), 3);
    EXPECT_EQ(game.find<GameManager>("GameManager").platformFlagNumbersCount, wm.platformFlagNumbersCount[3]);

    const char* lanes[3] = {"floorPlatformGenerator", "firstPlatformGenerator", "secondPlatformGenerator"};
    // The order matters: slot i here must be slot i in each generator, because platformsWidth is
    // indexed in the same way.
    const std::array<ObjectPooler*, 5> pools = {wm.onePlatPool[3], wm.twoPlatPool[3], wm.threePlatPool[3],
                                                wm.fourPlatPool[3], wm.fivePlatPool[3]};
    for (const char* lane : lanes) {
        auto& g = game.find<PlatformGenerator>(lane);
        EXPECT_EQ(g.platformObjectPooleds, pools) << lane;
        EXPECT_FLOAT_EQ(g.maxXdist, wm.maxXdists[3]) << lane;
        EXPECT_FLOAT_EQ(g.distanceBetweenPlat, wm.distanceBetweenPlats[3]) << lane;
        ASSERT_EQ(g.platformsWidth.size(), 5u);
        // The expected width follows from the name of the pool's prefab, with 4 for any name other
        // than the three listed. A pool swapped without its width would place platforms with the
        // wrong spacing.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(g.platformsWidth[i], pools[i]->pooledObject->name == "Very Plat" ? 16.0f
                                                 : pools[i]->pooledObject->name == "Long Plat" ? 9.0f
                                                 : pools[i]->pooledObject->name == "Medium Plat" ? 6.0f
                                                                                                 : 4.0f)
                << lane << " pool " << i;
    }
    EXPECT_NE(game.find<PlatformGenerator>(lanes[0]).platformsWidth[0], 16.0f)
        << "this world's easiest platforms are not world 0's";
    EXPECT_EQ(game.find<CandyGenerator>("CandyGenerator").candyPool, wm.candyPoolers[3]);
    EXPECT_EQ(game.find<RottenCandyGenerator>("RottenCandyGenerator").rottenPool, wm.rottenPoolers[3]);
    EXPECT_EQ(game.find<SpikeGenerator>("SpikeGenerator").spikePool, wm.spikePoolers[3]);
    auto& rocks = game.find<RockGenerator>("RockGenerator");
    EXPECT_EQ(rocks.rockPools[0], wm.rockHpPoolers[3]);
    EXPECT_EQ(rocks.rockPools[1], wm.rockMpPoolers[3]);
    // Both the starting value and the current one must change. If only one did, the rocks would
    // keep the old world's interval either at once or after a reset.
    EXPECT_FLOAT_EQ(rocks.rockCheckTimeStart, wm.rockCheckTimeSecs[3]);
    EXPECT_FLOAT_EQ(rocks.rockCheckTimeSec, wm.rockCheckTimeSecs[3]);
    auto& water = game.find<WaterController>("WaterController");
    EXPECT_FLOAT_EQ(water.waterSpeed, wm.waterSpeeds[3]);
    EXPECT_FLOAT_EQ(water.waterTimeSec, wm.waterTimeSecs[3]);
    // Every look is checked, not just the fourth: the chosen one must be shown and the other
    // worlds' looks hidden.
    for (int w = 0; w < WorldManager::kWorlds; ++w) {
        EXPECT_EQ(wm.waterSprites[size_t(w)]->shownSelf(), w == 3) << "water look " << w;
        EXPECT_EQ(wm.starterPlatsSprites[size_t(w)]->shownSelf(), w == 3) << "starting platform look " << w;
    }
    EXPECT_EQ(wm.objBGSprite->sprite, wm.BGSprites[3]);
    EXPECT_NE(wm.BGSprites[3], wm.BGSprites[0]);
    EXPECT_EQ(game.find<Camera>("MainCamera").background, wm.skyColors[3]);
    ASSERT_EQ(wm.objSixSprites.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wm.objOneSprites[i]->sprite, wm.oneSprites[3]);
        EXPECT_EQ(wm.objSixSprites[i]->sprite, wm.sixSprites[3]);
    }

    // Into a run with every lane building: the next platform of each comes from this world's pools
    // (what the lanes built before the change keeps world 0's look).
    std::set<const SceneObject*> before;
    // Remembers by address everything already active in the platform pools. Those objects were
    // placed before the run and may belong to world 0, so the search below passes over them.
    for (auto* pool : game.scene().all<ObjectPooler>())
        for (auto* o : pool->pooledObjects)
            if (o->active()) before.insert(o);
    startRun();
    runUnharmed();
    GameManager& gm = game.find<GameManager>("GameManager");
    // Overwritten once the run has started, after the count was compared with the world's own
    // value above. The aim is to have all three lanes build soon enough to be seen.
    gm.platformFlagNumbersCount = 1000;
    gm.platformFlagPassive = {true, true, true};
    std::array<bool, 3> placed{};
    // Gives up after 1200 frames, and stops earlier once each lane has placed something new. A
    // lane that never builds therefore fails the check after the loop instead of hanging the test.
    for (int f = 0; f < 60 * 20 && !(placed[0] && placed[1] && placed[2]); ++f) {
        game.frames(1);
        for (int lane = 0; lane < 3; ++lane) {
            if (placed[size_t(lane)]) continue;
            for (auto* pool : game.scene().all<ObjectPooler>())
                for (auto* o : pool->pooledObjects) {
                    // The tag tells which lane an object belongs to: "Floor" is 0, "First" is 1
                    // and "Second" is 2. Only objects that are active and were not in the snapshot
                    // count.
                    if (!o->active() || before.count(o) || o->tag != (lane == 0 ? "Floor" : lane == 1 ? "First" : "Second"))
                        continue;
                    EXPECT_TRUE(std::any_of(pools.begin(), pools.end(), [o](auto* p) { return owns(p, o); }))
                        << o->name() << " on lane " << lane << " is not from world 3's pools";
                    placed[size_t(lane)] = true;
                }
        }
    }
    EXPECT_EQ(placed, (std::array<bool, 3>{true, true, true})) << "every lane built within the run";
    // Further running time for spikes and candy to appear on the new platforms.
    game.seconds(10);
    int hazards = 0;
    for (auto* pool : game.scene().all<ObjectsPooler>())
        for (const auto& list : pool->pooledObjects)
            for (auto* o : list)
                if (o->active() && (o->tag == "spike" || o->tag == "candy")) {
                    // Counted so that the ownership check cannot pass merely because nothing was
                    // out on the course.
                    ++hazards;
                    EXPECT_TRUE(owns(wm.spikePoolers[3], o) || owns(wm.candyPoolers[3], o)) << o->name();
                }
    EXPECT_GT(hazards, 0);
}

// The white starts at 1 and loses 0.02 a step. After 50 steps that is 0 on paper, but float
// rounding leaves a tiny positive rest, so the screen is still up and the 51st step sets it to 0
// and hides it.
TEST_F(Worlds, AWorldChangeFlashesWhiteForFiftyStepsAndHidesOnTheFiftyFirst) {
    saveUnlocked({1});
    relaunch();
    WorldManager& wm = worlds();
    click("MainMenu.DownBtn");
    EXPECT_FLOAT_EQ(wm.flashScreenAvg, 1);
    for (int step = 1; step <= 50; ++step) {
        game.frames(1);
        ASSERT_TRUE(up("flashScreen")) << "step " << step;
        EXPECT_NEAR(wm.flashScreenAvg, 1 - 0.02 * step, 1e-4) << "step " << step;
        // The stored value and the picture's alpha must move together, otherwise the fade would
        // run without being seen.
        EXPECT_NEAR(wm.flashScreen->get<UiImage>()->color.a, wm.flashScreenAvg, 1e-6);
    }
    EXPECT_GT(wm.flashScreenAvg, 0);
    game.frames(1);
    EXPECT_EQ(wm.flashScreenAvg, 0);
    EXPECT_FALSE(up("flashScreen"));
    EXPECT_TRUE(game.click("MainMenu.runButton")) << "the flash never keeps a finger off the title screen";
}

// The selector is stepped through a world with snow and then one with rain, so the change must
// both start one emitter and hide the other. The run then checks how they follow the character.
TEST_F(Worlds, WeatherFollowsTheWorldAndTheCharacter) {
    saveUnlocked({1, 2, 3});
    relaunch();
    auto& weather = game.find<RainSnowController>("RainSnowController");
    const WorldManager& wm = worlds();
    // The manager's flags are checked first, because everything expected below rests on world 0
    // being dry, world 2 snowing and world 3 raining.
    ASSERT_FALSE(wm.rainEffect[0] || wm.snowEffect[0]);
    ASSERT_TRUE(wm.snowEffect[2] && !wm.rainEffect[2]);
    ASSERT_TRUE(wm.rainEffect[3] && !wm.snowEffect[3]);
    EXPECT_FALSE(up("rainPS"));
    EXPECT_FALSE(up("snowPs"));
    selectDownTo(2);
    EXPECT_FALSE(up("rainPS"));
    EXPECT_TRUE(up("snowPs"));
    EXPECT_TRUE(weather.snowPs->isEmitting());
    selectDownTo(3);
    EXPECT_TRUE(up("rainPS")) << "a world with rain and no snow starts the rain";
    EXPECT_TRUE(weather.rainPS->isEmitting());
    EXPECT_FALSE(up("snowPs")) << "and hides the snow";
    game.frames(30);
    EXPECT_GT(weather.rainPS->aliveCount(), 0u);

    // While running the emitters keep their place ahead of the character and lean against it.
    const float ahead = game.object("RainSnowController").position().x - player().object().position().x;
    startRun();
    game.seconds(2);
    const float vx = player().body()->velocity().x;
    // At a standstill the multipliers would be zero whatever the factors, so the comparisons below
    // mean something only at a real speed.
    ASSERT_GT(vx, 1);
    EXPECT_NEAR(game.object("RainSnowController").position().x - player().object().position().x, ahead, 1e-3);
    // The sign is turned so that drops drift backwards when the character runs forwards, and the
    // drift grows with speed. The snow's value is kept up to date too, although the snow is hidden
    // in this world.
    EXPECT_FLOAT_EQ(weather.rainPS->velocityOverLifetimeXMultiplier, -(vx * weather.rainPsX));
    EXPECT_FLOAT_EQ(weather.snowPs->velocityOverLifetimeXMultiplier, -(vx * weather.snowPsX));
    EXPECT_NE(weather.disx, 0);
}

// The rate is a divisor: 2 gives half the character's speed, and a larger rate gives a slower
// layer. It is set before the run starts.
TEST_F(Worlds, ALayerWithSpeedRateTwoMovesAtHalfTheCharactersSpeedAndStopsWithIt) {
    launch();
    ASSERT_TRUE(game.set("OneController.speedRate", "2"));
    startRun();
    game.seconds(1);
    auto* layer = game.object("OneController").get<Body2D>();
    const float vx = player().body()->velocity().x;
    ASSERT_GT(vx, 1);
    EXPECT_FLOAT_EQ(layer->velocity().x, vx / 2);
    // Both starting points are read at the same moment, so the two distances cover the same
    // second. The velocity check alone would not show that the layer really moves.
    const float x0 = game.object("OneController").position().x;
    const float p0 = player().object().position().x;
    game.seconds(1);
    EXPECT_NEAR(game.object("OneController").position().x - x0, (player().object().position().x - p0) / 2, 0.05);

    dieAndWaitForOffer();
    game.frames(2);
    // Compared with exactly zero, and the position below for exact equality, because even a slow
    // remaining drift would carry the scenery away behind the revival offer.
    EXPECT_EQ(layer->velocity().x, 0) << "the layer stops with the character";
    const float stopped = game.object("OneController").position().x;
    game.seconds(0.5);
    EXPECT_EQ(game.object("OneController").position().x, stopped);
}

}  // namespace
}  // namespace lm
