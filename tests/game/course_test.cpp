// The course: lane patterns, difficulty steps, the pool window, the filler cycle, clean-up and
// the falling platform, on the real scene.
#include <set>

#include "course/object_pooler.h"
#include "course/platform_detector_manager.h"
#include "course/platform_generator.h"
#include "course/powerup_generator.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_generator.h"
#include "course/water_controller.h"
#include "course/world_manager.h"
#include "platform/prefs_store.h"
#include "run_fixture.h"

namespace lm {
namespace {

class Course : public RunFixture {
protected:
    PlatformGenerator& floorGen() { return game.find<PlatformGenerator>("floorPlatformGenerator"); }
    // Nobody plays these runs: the character is kept immune, so hazards pass over it, and the death
    // floor is taken away, so a fall into a pit does not end a run that a test watches the course of.
    void runUnharmed() {
        player().playerTransFlagSG(true);
        game.object("DeathFloor").hide();
    }
};

TEST_F(Course, RunStartsThroughTheRealDoorsAndBuildsAhead) {
    launch();
    ASSERT_TRUE(game.click("MainMenu.runButton"));
    EXPECT_FALSE(game.object("mainUI").shownSelf());
    EXPECT_TRUE(game.object("ShopRunUI").shownSelf());
    EXPECT_TRUE(game.object("controlUI").shownSelf());
    game.dumpJson();  // drop the sounds so far
    ASSERT_TRUE(game.click("ShopRunManager.runBtn"));
    EXPECT_FALSE(game.object("ShopRunUI").shownSelf());
    game.seconds(0.15);
    EXPECT_FALSE(player().runningSG());
    game.seconds(0.1);
    EXPECT_TRUE(player().runningSG());
    auto dump = game.dumpJson();
    bool ran = false;
    for (auto& s : dump["sounds"]) ran |= s.get<std::string>().rfind("runSound", 0) == 0;
    EXPECT_TRUE(ran) << dump["sounds"];

    runUnharmed();
    game.seconds(4);
    EXPECT_GT(player().meterCount, 10);
    EXPECT_GT(floorGen().object().position().x, game.object("PlatformGenerationPoint").position().x - 20)
        << "the floor lane builds up to the generation point";
    int floorPlatforms = 0;
    for (auto* pool : game.scene().all<ObjectPooler>())
        for (auto* o : pool->pooledObjects)
            if (o->active() && o->tag == "Floor") ++floorPlatforms;
    EXPECT_GT(floorPlatforms, 0);
}

TEST_F(Course, CleanupHidesWhatIsBehindTheDestructionPointButNotAtIt) {
    startRun();
    game.seconds(1.5);  // start-up copies hidden, a few platforms placed
    auto& pool = game.find<ObjectPooler>("Platform0Pool0");
    SceneObject* plat = pool.GetPooledObject();
    // Freeze the course where it is so the clean-up point stays put for the test.
    player().runningSG(false);
    game.frames(10);
    const float cut = game.object("PlatformDestructionPoint").position().x;
    game.frames(2);
    const float cutNow = game.object("PlatformDestructionPoint").position().x;
    ASSERT_FLOAT_EQ(cut, cutNow);
    plat->setPosition({cutNow, 10, 0});
    plat->show();
    game.frames(2);
    EXPECT_TRUE(plat->active()) << "an object exactly at the point is not cleared";
    plat->setPosition({cutNow - 0.01f, 10, 0});
    game.frames(2);
    EXPECT_FALSE(plat->active());
}

TEST_F(Course, PoolWindowSlidesWithDistance) {
    startRun();
    PlatformGenerator& g = floorGen();
    const int step = g.avPlatsMetersStart;
    struct Expect {
        float meters;
        int min, max;
    } table[] = {{float(step), 0, 1},           {float(step) + 1, 0, 2},     {2.0f * step + 1, 1, 3},
                 {3.0f * step + 1, 2, 4},       {4.0f * step + 1, 3, 5},     {9.0f * step, 3, 5}};
    player().runningSG(false);  // hold the distance where the test puts it
    for (const auto& e : table) {
        player().meterCount = e.meters;
        for (int i = 0; i < 4; ++i) g.makePlatHarder();
        EXPECT_EQ(g.avPlatsMin, e.min) << e.meters;
        EXPECT_EQ(g.avPlatsMax, e.max) << e.meters;
    }
    g.resetOnRun();
    EXPECT_EQ(g.avPlatsMin, 0);
    EXPECT_EQ(g.avPlatsMax, 1);
    EXPECT_EQ(g.avPlatsMeters, step);
}

TEST_F(Course, DifficultyTakesOneStepPerFrameAndClampsRocks) {
    startRun();
    player().runningSG(false);
    GameManager& gm = manager();
    auto& rocks = game.find<RockGenerator>("RockGenerator");
    gm.metersToHarder = 100;
    gm.metersToHarderCode = 100;
    rocks.rockCheckTimeSec = 3.4f;
    rocks.doubleRocks = 78;
    const float speed = player().moveSpeed;
    player().meterCount = 350;
    game.frames(1);
    EXPECT_FLOAT_EQ(gm.metersToHarderCode, 200);
    game.frames(1);
    EXPECT_FLOAT_EQ(gm.metersToHarderCode, 300);
    game.frames(1);
    EXPECT_FLOAT_EQ(gm.metersToHarderCode, 400);
    game.frames(3);
    EXPECT_FLOAT_EQ(gm.metersToHarderCode, 400);
    EXPECT_NEAR(player().moveSpeed, speed + 0.15f, 1e-4);
    EXPECT_FLOAT_EQ(rocks.rockCheckTimeSec, 2.9f);
    EXPECT_FLOAT_EQ(rocks.doubleRocks, 83);
}

TEST_F(Course, LanePatternsHonourTheirConditions) {
    launch();
    GameManager& gm = manager();
    auto& water = game.find<WaterController>("WaterController");
    auto& detector = game.find<PlatformDetectorManager>("FirstDetectorGenerator");
    struct Case {
        bool rising, firstVisible;
        std::set<int> allowed;
    } cases[] = {
        {false, true, {1, 2, 3, 4}}, {true, true, {1, 2, 3, 4}}, {false, false, {1, 3}}, {true, false, {1, 3}}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            gm.prerandomRange = 0;  // as after a reset: pattern 0 is never the first pick
            water.riseWaterFlag = c.rising;
            detector.platformVisibleFlag = c.firstVisible;
            gm.activeRandomPlatform();
            seen.insert(gm.prerandomRange);
        }
        EXPECT_EQ(seen, c.allowed);
    }
    // From a pattern other than 0, pattern 0 is chosen only while the water is not rising.
    std::set<int> fromOne;
    for (int i = 0; i < 300; ++i) {
        gm.prerandomRange = 1;
        water.riseWaterFlag = false;
        detector.platformVisibleFlag = false;
        gm.activeRandomPlatform();
        fromOne.insert(gm.prerandomRange);
        EXPECT_NE(gm.prerandomRange, 1);
    }
    EXPECT_EQ(fromOne, (std::set<int>{0, 3}));
}

TEST_F(Course, PatternChangesEveryCountOfCourseSteps) {
    startRun();
    runUnharmed();
    GameManager& gm = manager();
    const int count = gm.platformFlagNumbersCount;
    ASSERT_GT(count, 0);
    int changes = 0, steps = 0, lastActive = gm.activeCount;
    for (int f = 0; f < 60 * 30; ++f) {
        game.frames(1);
        if (gm.activeCount != lastActive) {
            if (gm.activeCount == 0) {
                ++changes;
                EXPECT_EQ(steps + 1, count) << "a pattern lasts exactly the world's count of steps";
                steps = 0;
            } else {
                steps = gm.activeCount;
            }
            lastActive = gm.activeCount;
        }
        if (!player().runningSG()) break;
    }
    EXPECT_GT(changes, 0);
}

TEST_F(Course, FillerCycleAndTimedItemPriorities) {
    launch();
    GameManager& gm = manager();
    PlatformGenerator& g = floorGen();
    auto& rotten = game.find<RottenCandyGenerator>("RottenCandyGenerator");
    auto& powerup = game.find<PowerupGenerator>("PowerupGenerator");
    gm.stuffOnPlatNum = -3;  // as at the start of every run
    gm.platformFlagNumbersCount = 1000;  // keep the floor-only pattern for the whole test
    gm.platformFlagPassive = {true, false, false};
    // Place medium platforms (one slot each) by moving the generation point ahead of the cursor.
    g.avPlatsMin = 2;
    g.avPlatsMax = 3;
    std::vector<int> counter;
    for (int i = 0; i < 9; ++i) {
        SceneObject& gp = *g.generationPoint;
        gp.setPosition({g.object().position().x + 1, gp.position().y, 0});
        game.frames(1);
        counter.push_back(gm.stuffOnPlatNum);
    }
    // Four coin rows (-3..0 → up to 1), then candy, coin row, spikes, coin row, candy...
    EXPECT_EQ(counter, (std::vector<int>{-2, -1, 0, 1, 2, 3, 0, 1, 2}));

    // A long platform with rotten candy and a powerup both due: left slot rotten, right powerup,
    // and the filler counter does not move.
    g.avPlatsMin = 1;
    g.avPlatsMax = 2;
    rotten.rottenTimerFlagSG(true);
    powerup.powerupTimerFlagSG(true);
    const int before = gm.stuffOnPlatNum;
    SceneObject& gp = *g.generationPoint;
    gp.setPosition({g.object().position().x + 1, gp.position().y, 0});
    game.frames(1);
    EXPECT_FALSE(rotten.rottenTimerFlagSG());
    EXPECT_FALSE(powerup.powerupTimerFlagSG());
    EXPECT_EQ(gm.stuffOnPlatNum, before);
    EXPECT_EQ(g.platformSize, 2);
    EXPECT_NEAR(g.platformStuffPos[0], -9.0f / 4.5f, 1e-5);
    EXPECT_NEAR(g.platformStuffPos[1], 9.0f / 4.5f, 1e-5);
}

TEST_F(Course, ParkedLaneJumpsAheadAndPlacesNothing) {
    launch();
    PlatformGenerator& second = game.find<PlatformGenerator>("secondPlatformGenerator");
    manager().platformFlagPassive = {true, false, false};
    SceneObject& gp = *second.generationPoint;
    gp.setPosition({second.object().position().x + 1, gp.position().y, 0});
    const float laneY = second.object().position().y;
    const float secondBefore = second.object().position().x;
    int placedBefore = 0;
    for (auto* pool : game.scene().all<ObjectPooler>())
        for (auto* o : pool->pooledObjects) placedBefore += (o->active() && o->tag == "Second") ? 1 : 0;
    game.frames(1);
    // The lanes step in order floor, first, second: the second lane saw the others' new cursors.
    float maxCursor = secondBefore;
    for (auto* o : second.platformPos)
        if (o != &second.object()) maxCursor = std::max(maxCursor, o->position().x);
    EXPECT_NEAR(second.object().position().x, maxCursor + second.distanceBetweenPlat, 1e-3);
    EXPECT_FLOAT_EQ(second.object().position().y, laneY);
    int placedAfter = 0;
    for (auto* pool : game.scene().all<ObjectPooler>())
        for (auto* o : pool->pooledObjects) placedAfter += (o->active() && o->tag == "Second") ? 1 : 0;
    EXPECT_EQ(placedAfter, placedBefore) << "a parked lane places nothing";
}

TEST_F(Course, WorldZeroInstallsItsPoolsWidthsAndPatternLength) {
    launch();
    auto& world = game.find<WorldManager>("WorldManager");
    PlatformGenerator& g = floorGen();
    EXPECT_EQ(manager().platformFlagNumbersCount, world.platformFlagNumbersCount[0]);
    EXPECT_FLOAT_EQ(g.maxXdist, world.maxXdists[0]);
    ASSERT_EQ(g.platformsWidth.size(), 5u);
    EXPECT_FLOAT_EQ(g.platformsWidth[0], 16);
    EXPECT_FLOAT_EQ(g.platformsWidth[3], 4);
    EXPECT_EQ(game.prefs().getInt("worldNumberKey", -1), 0);
}

TEST_F(Course, ResetRebuildsTheCourseInPlace) {
    startRun();
    game.seconds(3);
    GameManager& gm = manager();
    gm.resetOnRunAll();
    for (auto* pool : game.scene().all<ObjectPooler>())
        EXPECT_EQ(pool->activeCount(), 0) << pool->object().name();
    EXPECT_EQ(gm.stuffOnPlatNum, -3);
    EXPECT_EQ(gm.prerandomRange, 0);
    EXPECT_EQ(gm.platformFlagPassive, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(player().object().position(), player().playerControllerStart);
    EXPECT_FLOAT_EQ(player().meterCount, 0);
    EXPECT_EQ(floorGen().object().position(), gm.platformGeneratorPosStart[0]);
    EXPECT_EQ(game.scene().routines().running(player(), "dashCDCo"), false);
}

}  // namespace
}  // namespace lm
