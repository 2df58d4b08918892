// Hazards on the real scene: spikes with their dodge areas, the rock launches and their lanes, rock
// motion, rotten candy on its timer, the rising and sinking water, the run reset and the pools.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "course/dodge_spike_controller.h"
#include "course/object_pooler.h"
#include "course/platform_destroyer.h"
#include "course/platform_detector_manager.h"
#include "course/platform_generator.h"
#include "course/rock_controller.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_controller.h"
#include "course/rotten_candy_generator.h"
#include "course/spike_controller.h"
#include "course/spike_generator.h"
#include "course/water_controller.h"
#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "run_fixture.h"

namespace lm {
namespace {

// The index is the lane number used throughout these tests: 0 for the floor, 1 for the first lane
// and 2 for the second. The platform flags of the rock generator use the same order, so reordering
// the names would make laneOf disagree with them.
constexpr const char* kLaneGenerators[3] = {"floorPlatformGenerator", "firstPlatformGenerator",
                                            "secondPlatformGenerator"};

// Gives the hazard tests lookups by name plus helpers that read the state of the pools and the
// mission reports. The tests mostly judge a hazard by which pooled copies are active and by what
// was reported since a remembered index.
class Hazards : public RunFixture {
protected:
    RockGenerator& rocks() { return game.find<RockGenerator>("RockGenerator"); }
    WaterController& water() { return game.find<WaterController>("WaterController"); }
    RottenCandyGenerator& rottenGen() { return game.find<RottenCandyGenerator>("RottenCandyGenerator"); }
    SpikeGenerator& spikeGen() { return game.find<SpikeGenerator>("SpikeGenerator"); }
    ObjectsPooler& pool(const char* name) { return game.find<ObjectsPooler>(name); }
    MissionManager& missions() { return game.find<MissionManager>("MissionManager"); }
    PlatformDetectorManager& detector(const char* name) { return game.find<PlatformDetectorManager>(name); }
    float laneY(int lane) { return game.object(kLaneGenerators[lane]).position().y; }
    double now() { return game.scene().time().time; }

    // Returns a fresh snapshot in pool order, which says nothing about position or age. Because it
    // is a copy, callers may hide the objects while looping over it.
    static std::vector<SceneObject*> active(const ObjectsPooler& p) {
        std::vector<SceneObject*> out;
        for (const auto& list : p.pooledObjects)
            for (auto* o : list)
                if (o->active()) out.push_back(o);
        return out;
    }
    // A launched rock may come from either the hp or the mp pool, so both have to be searched
    // before a test can say how many rocks are out.
    std::vector<SceneObject*> activeRocks() {
        auto out = active(pool("RockHpPool0"));
        for (auto* o : active(pool("RockMpPool0"))) out.push_back(o);
        return out;
    }
    void hideAll(const std::vector<SceneObject*>& objs) {
        for (auto* o : objs) o->hide();
    }
    // The lane whose resting height a rock's centre is at (on the surface: 0.8 above the lane's centre).
    int laneOf(const SceneObject& rock) {
        for (int lane = 0; lane < 3; ++lane)
            if (std::fabs(rock.position().y - (laneY(lane) + 0.8f)) < 1e-3f) return lane;
        // A rock between the lanes gives -1. In the tests that collect lanes this value shows up
        // as an extra, unexpected lane, so a wrong height fails there and is not rounded to the
        // nearest lane.
        return -1;
    }
    // Whether `first` was reported and directly followed by `second` since report index `from`.
    bool reportedPair(size_t from, int first, int second) {
        const auto& r = missions().reports;
        // The bound is written as i + 1 < size so that an empty report list, or one with a single
        // entry, ends the loop at once. Subtracting 1 from an unsigned size of 0 would wrap round
        // to a huge number.
        for (size_t i = from; i + 1 < r.size(); ++i)
            if (r[i].kind == 'o' && r[i].number == first && r[i + 1].kind == 'o' && r[i + 1].number == second)
                return true;
        return false;
    }
    // Looks at the number alone, whatever the kind of the report, so a false result says more than
    // one from reportedPair. The index must not exceed the current size; callers take it from
    // reports.size() beforehand.
    bool reported(size_t from, int number) {
        const auto& r = missions().reports;
        return std::any_of(r.begin() + long(from), r.end(), [&](const auto& x) { return x.number == number; });
    }
    // Zero what rocks do to the character, on the templates' values and on every copy made so far,
    // for tests that let many rocks roll at it.
    void harmlessRocks() {
        for (const char* holder : {"RockHpValues", "RockMpValues"}) {
            auto& v = game.find<RockController>(holder);
            v.damageSize = v.exhaustSize = v.rockEffectDmg = v.rockEffectTimeSec = 0;
        }
        // Hidden copies are changed as well as active ones, since a copy that is resting now can
        // be launched later in the test.
        for (const char* name : {"RockHpPool0", "RockMpPool0"})
            for (const auto& list : pool(name).pooledObjects)
                for (auto* o : list) {
                    auto* rc = o->get<RockController>();
                    rc->damageSize = rc->exhaustSize = rc->rockEffectDmg = rc->rockEffectTimeSec = 0;
                }
    }
};

// ---------------------------------------------------------------- spikes

TEST_F(Hazards, FillerCycleStandsSpikesOnTheSlotWithTheirDodgeArea) {
    launch();
    GameManager& gm = manager();
    auto& g = game.find<PlatformGenerator>("floorPlatformGenerator");
    gm.stuffOnPlatNum = -3;
    gm.platformFlagNumbersCount = 1000;
    gm.platformFlagPassive = {true, false, false};
    g.avPlatsMin = 2;  // medium platforms: one slot each
    g.avPlatsMax = 3;
    ASSERT_EQ(active(pool("SpikePool0")).size(), 0u);
    // Four coin rows, candy, a coin row, then spikes on the seventh slot.
    for (int i = 0; i < 7; ++i) {
        SceneObject& gp = *g.generationPoint;
        // Puts the generation point one unit ahead of the generator, so that the next frame lays
        // one more platform. Each pass of the loop thus fills one slot, and the spikes have to
        // appear at i = 6 and not before.
        gp.setPosition({g.object().position().x + 1, gp.position().y, 0});
        game.frames(1);
        EXPECT_EQ(active(pool("SpikePool0")).size(), i < 6 ? 0u : 1u) << "slot " << i;
    }
    auto placed = active(pool("SpikePool0"));
    ASSERT_EQ(placed.size(), 1u);
    SceneObject& spike = *placed[0];
    EXPECT_NEAR(spike.position().x, g.stuffPos.x, 1e-4);
    // Things on a platform are placed 1.5 above the centre of the lane, the same height the other
    // tests pass when they call the generators directly.
    EXPECT_NEAR(spike.position().y, laneY(0) + 1.5f, 1e-4);
    EXPECT_EQ(spike.tag, "spike");
    EXPECT_TRUE(spike.nameContains("spikes"));
    EXPECT_NE(spike.get<PlatformDestroyer>(), nullptr);
    ASSERT_NE(spike.get<SpikeController>(), nullptr);
    // The copy has to carry the numbers of the SpikeValues object, so that tuning the template
    // changes the spikes on the course. The expected values are read from there and not written
    // out.
    EXPECT_FLOAT_EQ(spike.get<SpikeController>()->spikeType, game.find<SpikeController>("SpikeValues").spikeType);
    EXPECT_FLOAT_EQ(spike.get<SpikeController>()->damageSize, game.find<SpikeController>("SpikeValues").damageSize);

    // The hurting box stands on the platform's surface; the dodge area is a trigger column above it,
    // on an untagged child so touching it never counts as touching the spike.
    auto* box = spike.get<BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    // The surface lies 0.4 above the lane's centre. With the spike placed at 1.5, the bottom edge
    // of its box must come out 1.1 below the spike's own position.
    const float surface = laneY(0) + 0.4f;
    EXPECT_NEAR(spike.position().y + box->offset().y - box->size().y / 2, surface, 1e-4);
    auto* dodge = spike.getInChildren<DodgeSpikeController>();
    ASSERT_NE(dodge, nullptr);
    SceneObject& area = dodge->object();
    EXPECT_NE(&area, &spike);
    EXPECT_EQ(area.tag, "Untagged");
    auto* areaBox = area.get<BoxCollider2D>();
    ASSERT_NE(areaBox, nullptr);
    EXPECT_TRUE(areaBox->isTrigger());
    // Measured from the lane's centre, the area has to begin above 0.4 + 1.4 = 1.8 and reach at
    // least 0.4 + 5.7 = 6.1. A lower bottom edge would count a character walking through the
    // spikes as having dodged them.
    const float bottom = area.position().y - areaBox->size().y / 2;
    EXPECT_GT(bottom, surface + 1.4f) << "above the head of a character standing at the spike";
    EXPECT_GE(area.position().y + areaBox->size().y / 2, surface + 5.7f) << "up to the head at a jump's top";
}

// Jumping over the spikes passes through their dodge area and reports the dodge when the clean-up
// takes them; walking through them never enters the area, so nothing is reported.
class SpikePass : public Hazards, public testing::WithParamInterface<bool> {};

TEST_P(SpikePass, DodgeIsReportedAtCleanupOnlyAfterPassingOver) {
    const bool jump = GetParam();
    startRun();
    untilGrounded();
    // Remembers how many reports exist already, so that anything reported while the run was
    // starting can't be taken for the result of this pass.
    const size_t from = missions().reports.size();
    const Vec3 p = player().object().position();
    spikeGen().GenerateSpikes({p.x + 6, laneY(0) + 1.5f, 0});
    auto placed = active(pool("SpikePool0"));
    ASSERT_EQ(placed.size(), 1u);
    SceneObject& spike = *placed[0];
    auto* dodge = spike.getInChildren<DodgeSpikeController>();
    if (jump) {
        while (spike.position().x - player().object().position().x > 2.0f) game.frames(1);
        // The jump begins when the spike is at most 2 units ahead, and the key is held for four
        // frames before it is let go. Changing the distance or the hold moves the arc relative to
        // the dodge area.
        game.keyDown("C");
        game.frames(4);
        game.keyUp("C");
    }
    while (player().object().position().x < spike.position().x + 1.0f) game.frames(1);
    EXPECT_EQ(dodge->dodgePlayer, jump);
    if (jump) {
        EXPECT_FALSE(spike.get<SpikeController>()->hitPlayer);
    }
    // The report is tied to the clean-up behind the character, not to the moment of passing, so
    // the test must wait for the spike to be hidden. It gives up after 240 frames, which is four
    // seconds.
    for (int i = 0; i < 240 && spike.active(); ++i) game.frames(1);
    ASSERT_FALSE(spike.active()) << "cleared behind the character";
    // Makes sure that the walking case survived the spikes. If the run had ended, a missing report
    // would say nothing about the dodge area.
    ASSERT_TRUE(player().runningSG());
    // Comparing with jump checks both directions in one line: after a jump report 45 must be
    // followed at once by 16, and after a walk neither this pair nor a lone 45 may appear.
    EXPECT_EQ(reportedPair(from, 45, 16), jump);
    EXPECT_EQ(reported(from, 45), jump);
    EXPECT_FALSE(dodge->dodgePlayer) << "the clean-up clears the mark";
}

INSTANTIATE_TEST_SUITE_P(JumpedOrWalked, SpikePass, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "jumpedOver" : "walkedThrough"; });

// ---------------------------------------------------------------- rocks

TEST_F(Hazards, RockLaneFollowsThePlatformsAtTheLaunchAreaAndTheWater) {
    launch();
    RockGenerator& g = rocks();
    struct Case {
        // The flags say which lanes have a platform at the launch area. With none set, all three
        // lanes are open. While the water rises, the floor lane's share goes to the first lane:
        // thirds become 2/3 and 1/3, and a floor lane on its own turns into the first lane.
        std::array<bool, 3> flags;
        bool rising;
        std::map<int, double> share;  // lane -> expected share of launches
    } cases[] = {
        {{false, false, false}, false, {{0, 1 / 3.0}, {1, 1 / 3.0}, {2, 1 / 3.0}}},
        {{false, false, false}, true, {{1, 2 / 3.0}, {2, 1 / 3.0}}},
        {{false, true, false}, false, {{1, 1}}},
        {{true, false, false}, false, {{0, 1}}},
        {{true, false, false}, true, {{1, 1}}},
        {{false, false, true}, true, {{2, 1}}},
        {{true, false, true}, false, {{0, 0.5}, {2, 0.5}}},
        {{true, true, true}, true, {{1, 2 / 3.0}, {2, 1 / 3.0}}},
    };
    // Enough launches to judge a random share: at a share of one half the standard deviation over
    // 300 launches is about 0.029, so the tolerance of 0.09 used below is roughly three of them.
    const int kLaunches = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags[0] << c.flags[1] << c.flags[2] << " rising " << c.rising);
        water().riseWaterFlag = c.rising;
        g.doubleRocks = 0;
        std::map<int, int> counts;
        for (int i = 0; i < kLaunches; ++i) {
            // Set anew before each launch, so that no launch depends on what the previous one left
            // in the flags.
            g.platformVisibleFlag = c.flags;
            g.launchRocks();
            auto launched = activeRocks();
            ASSERT_EQ(launched.size(), 1u);
            SceneObject& rock = *launched[0];
            EXPECT_FLOAT_EQ(rock.position().x, g.rockPoint->position().x);
            counts[laneOf(rock)] += 1;
            EXPECT_EQ(g.x, 0) << "the count is set back after each launch";
            // Hiding the rock before the next launch keeps the check for exactly one active rock
            // meaningful. It also hands the copy back, so 300 launches do not need 300 copies.
            hideAll(launched);
        }
        std::set<int> lanes;
        for (auto& [lane, n] : counts) lanes.insert(lane);
        std::set<int> expected;
        for (auto& [lane, share] : c.share) expected.insert(lane);
        // The lanes are compared as sets because the shares alone would miss a stray lane: five
        // wrong launches out of 300 move a share by less than 0.02, well within the tolerance.
        EXPECT_EQ(lanes, expected);
        for (auto& [lane, share] : c.share)
            EXPECT_NEAR(double(counts[lane]) / kLaunches, share, 0.09) << "lane " << lane;
    }
}

// However the wait is set (0, far below it), launches stay at least half a second apart, also with
// the camera thrown far out, where the rocks can no longer roll away and pile up on one spot.
TEST_F(Hazards, RockLaunchesStayApartWhateverTheWaitIsSetTo) {
    struct Case {
        const char* wait;
        const char* cameraFrom;  // MainCamera.lastPos, or nullptr to leave the camera alone
    } cases[] = {{"-1e30", nullptr}, {"0", nullptr}, {"-1e30", "[-1e30, 0, 0]"}, {"0.2", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.wait << (c.cameraFrom ? ", camera thrown far" : ""));
        // Each case starts from a fresh game, so that neither an extreme wait nor a camera thrown
        // far out carries over into the next one.
        game.relaunch();
        launch();
        RockGenerator& g = rocks();
        ASSERT_TRUE(game.set("RockGenerator.rockCheckTimeSec", c.wait));
        if (c.cameraFrom) {
            ASSERT_TRUE(game.set("MainCamera.lastPos", c.cameraFrom));
        }
        // Starts the launching routine directly, without a run, so the five seconds measured below
        // are not used up by a lead before the first rock.
        g.startRoutine("rateRockCo", g.rateRockCo());
        std::set<SceneObject*> before;
        int launches = 0;
        for (int frame = 0; frame < 300; ++frame) {
            game.frames(1);
            std::set<SceneObject*> now;
            for (auto* rock : activeRocks()) {
                // A launch is recognised by a rock that is active now but was not active in the
                // frame before. This is why the set is rebuilt and handed on after each frame.
                now.insert(rock);
                if (!before.count(rock)) ++launches;
            }
            before = std::move(now);
        }
        // Five seconds: one launch at the start and one at most every half second after it.
        EXPECT_GE(launches, 2);
        // Five seconds hold ten gaps of half a second, which together with the launch at the start
        // makes 11. One more would prove that two launches came closer together than that.
        EXPECT_LE(launches, 11);
    }
}

TEST_F(Hazards, SecondRockComesByChanceTwoUnitsBehindFromTheSamePool) {
    launch();
    RockGenerator& g = rocks();
    for (float chance : {0.0f, 80.0f}) {
        SCOPED_TRACE(chance);
        // The value is a chance in percent. At 0 a second rock must not appear by accident, and 80
        // is also the value that the difficulty test below finds after a long distance.
        g.doubleRocks = chance;
        int doubles = 0;
        const int kLaunches = 400;
        for (int i = 0; i < kLaunches; ++i) {
            g.platformVisibleFlag = {false, true, false};
            g.launchRocks();
            auto launched = activeRocks();
            ASSERT_GE(launched.size(), 1u);
            ASSERT_LE(launched.size(), 2u);
            if (launched.size() == 2) {
                ++doubles;
                // Pool order does not tell which rock leads, so the pair is sorted by x. Rocks
                // roll towards smaller x, and the one 2 units further right is therefore the one
                // behind.
                std::sort(launched.begin(), launched.end(),
                          [](auto* a, auto* b) { return a->position().x < b->position().x; });
                EXPECT_NEAR(launched[1]->position().x - launched[0]->position().x, 2.0f, 1e-4);
                EXPECT_FLOAT_EQ(launched[0]->position().y, launched[1]->position().y);
                EXPECT_EQ(launched[0]->nameContains("hp"), launched[1]->nameContains("hp")) << "same pool";
            }
            hideAll(launched);
        }
        // At 80 percent over 400 launches the standard deviation is 0.02, so the tolerance of 0.05
        // is two and a half of them. Fewer launches would make this check fail by chance more
        // often.
        EXPECT_NEAR(double(doubles) / kLaunches, chance / 100.0, 0.05);
    }
}

TEST_F(Hazards, RocksComeOnTheTimerAlongTheOccupiedLaneAndFasterWithDifficulty) {
    startRun();
    harmlessRocks();
    player().runningSG(false);  // the course stands still: only the starter platform is at the launch area
    // The run has already lasted 0.1 seconds when startRun returns, so the start is set back by
    // that much before the lead is measured.
    const double runStart = now() - 0.1;
    ASSERT_TRUE(rocks().routineRunning("startRateRockCo"));
    EXPECT_FLOAT_EQ(rocks().rockCheckTimeSec, rocks().rockCheckTimeStart);
    std::vector<double> launches;
    std::set<SceneObject*> wasActive;
    std::vector<std::array<bool, 3>> lanesAtLaunch;
    // Runs the game for a time and notes when launches happen. The set of active rocks lives
    // outside the lambda, so a rock still rolling at the end of one call is not counted again by
    // the next.
    auto watch = [&](double seconds) {
        for (int f = 0; f < int(seconds * 60); ++f) {
            game.frames(1);
            bool launched = false;
            std::set<SceneObject*> nowActive;
            for (auto* r : activeRocks()) {
                nowActive.insert(r);
                if (!wasActive.count(r)) {
                    launched = true;
                    EXPECT_EQ(laneOf(*r), 0) << "only the floor lane has a platform at the launch area";
                }
            }
            // One entry per frame, however many rocks appeared in it. A double launch therefore
            // counts once and does not add a gap of zero to the list.
            if (launched) launches.push_back(now());
            wasActive = nowActive;
        }
    };
    const float start = rocks().rockCheckTimeStart;
    watch(10 + start + 0.5);
    ASSERT_GE(launches.size(), 1u);
    // The first wait begins after the lead and lasts between half of the set time and all of it.
    // With a set time of 6 the first rock would come 13 to 16 seconds into the run.
    EXPECT_GE(launches[0] - runStart, 10 + start * 0.5 - 0.05) << "nothing during the 10-second lead";
    EXPECT_LE(launches[0] - runStart, 10 + start + 0.2);
    // No wait is longer than the set time, so twice that time must bring at least two more
    // launches, three in all.
    watch(2 * start + 0.1);
    ASSERT_GE(launches.size(), 3u);
    for (size_t i = 1; i < launches.size(); ++i) {
        EXPECT_GE(launches[i] - launches[i - 1], start * 0.5 - 0.02);
        EXPECT_LE(launches[i] - launches[i - 1], start + 0.02);
    }
    // Distance hardens the rocks one difficulty step per frame, down to a wait of 3 at most.
    player().meterCount = 3000;
    // The difficulty moves by one step per frame, so a jump to 3000 meters needs a number of
    // frames before the wait and the double chance reach the values checked here.
    game.frames(40);
    EXPECT_FLOAT_EQ(rocks().rockCheckTimeSec, 3);
    EXPECT_FLOAT_EQ(rocks().doubleRocks, 80);
    watch(start + 0.1);  // the launch drawn with the old wait
    // Counted only after the old wait has run out. The gap that leads to the entry at this index
    // starts at a launch made under the new wait, so all the gaps checked below follow the new
    // limits.
    const size_t hardFrom = launches.size();
    watch(15);
    // With a wait of at most 3 seconds, 15 seconds must bring at least 15 / 3 = 5 launches.
    ASSERT_GE(launches.size() - hardFrom, 5u);
    for (size_t i = hardFrom; i < launches.size(); ++i) {
        EXPECT_GE(launches[i] - launches[i - 1], 1.5 - 0.02);
        EXPECT_LE(launches[i] - launches[i - 1], 3.0 + 0.02);
    }
}

TEST_F(Hazards, RockRollsAtItsSpeedAlongItsLaneAndReportsADodgeWhenClearedUnhit) {
    startRun();
    untilGrounded();
    const size_t from = missions().reports.size();
    RockGenerator& g = rocks();
    g.doubleRocks = 0;
    g.platformVisibleFlag = {false, false, true};  // the second lane, far over the character's head
    g.launchRocks();
    auto launched = activeRocks();
    ASSERT_EQ(launched.size(), 1u);
    SceneObject& rock = *launched[0];
    auto* rc = rock.get<RockController>();
    EXPECT_EQ(rock.tag, "rock");
    // Comparing the two results with != makes this an exclusive or: the name has to hold one of
    // the two marks, and neither both nor none will do.
    EXPECT_TRUE(rock.nameContains("hp") != rock.nameContains("mp"));
    EXPECT_FLOAT_EQ(rc->rockType, rock.nameContains("hp") ? 1 : 2);
    EXPECT_LT(rc->rockMoveSpeed, 0) << "rocks roll towards the character";
    const Vec3 start = rock.position();
    const float spin = rock.getInChildren<SpriteRenderer>()->object().localRotation();
    game.frames(60);
    // Sixty frames are one second, so the distance covered can be compared with the speed
    // directly.
    EXPECT_NEAR(rock.position().x - start.x, rc->rockMoveSpeed, 0.15f);
    EXPECT_FLOAT_EQ(rock.position().y, start.y) << "it keeps to its lane";
    EXPECT_NE(rock.getInChildren<SpriteRenderer>()->object().localRotation(), spin) << "and turns as it rolls";
    // A hidden look holds the rock still.
    rock.getInChildren<SpriteRenderer>()->enabled = false;
    // The velocity the body already has is cleared by hand, as it could carry the rock on. Any
    // movement in the next ten frames would then have to come from the controller, which must
    // leave a rock with a hidden look alone.
    rock.get<Body2D>()->setVelocity({0, 0});
    const float heldX = rock.position().x;
    game.frames(10);
    EXPECT_FLOAT_EQ(rock.position().x, heldX);
    rock.getInChildren<SpriteRenderer>()->enabled = true;
    for (int i = 0; i < 600 && rock.active(); ++i) game.frames(1);
    ASSERT_FALSE(rock.active()) << "cleared behind the character";
    ASSERT_TRUE(player().runningSG());
    EXPECT_TRUE(reportedPair(from, 44, 15));
    EXPECT_FALSE(rc->hitPlayer);
}

TEST_F(Hazards, ARockCopyStartsEveryPlacementUnhit) {
    launch();
    RockGenerator& g = rocks();
    g.doubleRocks = 0;
    // A rock that hit the character is hidden with its mark still set.
    for (const char* name : {"RockHpPool0", "RockMpPool0"})
        for (const auto& list : pool(name).pooledObjects)
            for (auto* o : list) o->get<RockController>()->hitPlayer = true;
    // Several launches are made because a rock can come from either pool, and one launch would
    // look at a copy from only one of them.
    for (int i = 0; i < 6; ++i) {
        g.platformVisibleFlag = {true, false, false};
        g.launchRocks();
        auto launched = activeRocks();
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_FALSE(launched[0]->get<RockController>()->hitPlayer);
        hideAll(launched);
    }
}

// ---------------------------------------------------------------- rotten candy

TEST_F(Hazards, RottenCandyTakesTheNextSlotWhenDueAndRestartsItsTimer) {
    startRun();
    RottenCandyGenerator& g = rottenGen();
    EXPECT_TRUE(g.routineRunning("RottenTimerCo")) << "started with the run";
    EXPECT_FALSE(g.rottenTimerFlagSG());
    g.rottenTimerSec = 0.5f;
    // Raises the flag by hand instead of waiting for the timer. The short time set just before it
    // is meant for the restart, which the end of the test measures.
    g.rottenTimerFlagSG(true);
    std::vector<SceneObject*> placed;
    for (int i = 0; i < 240 && placed.empty(); ++i) {
        game.frames(1);
        placed = active(pool("RottenPool0"));
    }
    ASSERT_EQ(placed.size(), 1u);
    SceneObject& rotten = *placed[0];
    EXPECT_EQ(rotten.tag, "rotten");
    EXPECT_TRUE(rotten.nameContains("rotten"));
    EXPECT_NE(rotten.get<PlatformDestroyer>(), nullptr);
    ASSERT_NE(rotten.get<RottenCandyController>(), nullptr);
    EXPECT_FLOAT_EQ(rotten.get<RottenCandyController>()->damageSize,
                    game.find<RottenCandyController>("RottenValues").damageSize);
    bool onASlot = false;
    // Any of the three lanes may offer the next free slot, so the test accepts the slot height of
    // each, again 1.5 above the lane's centre.
    for (int lane = 0; lane < 3; ++lane) onASlot |= std::fabs(rotten.position().y - (laneY(lane) + 1.5f)) < 1e-4f;
    EXPECT_TRUE(onASlot);
    auto* box = rotten.get<BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_NEAR(box->offset().y - box->size().y / 2, -1.1f, 1e-4) << "it stands on the platform";
    // Placing the candy uses up the flag and starts the timer again. The two waits that follow,
    // 0.45 and then 0.1, enclose the 0.5 seconds: the flag must still be down after the first and
    // up after the second.
    EXPECT_FALSE(g.rottenTimerFlagSG());
    EXPECT_TRUE(g.routineRunning("RottenTimerCo"));
    game.seconds(0.45);
    EXPECT_FALSE(g.rottenTimerFlagSG());
    game.seconds(0.1);
    EXPECT_TRUE(g.rottenTimerFlagSG());
}

TEST_F(Hazards, RottenTimerFromTheRunStartRaisesTheFlagAfterItsTime) {
    startRun();
    player().runningSG(false);  // keep the course still so nothing takes the flag
    RottenCandyGenerator& g = rottenGen();
    // The run began 0.1 s before startRun returned.
    game.seconds(g.rottenTimerSec - 0.25);
    // With the 0.1 seconds already gone, the timer is now 0.15 seconds short of its end. The next
    // wait of 0.25 takes it 0.1 seconds past it.
    EXPECT_FALSE(g.rottenTimerFlagSG());
    game.seconds(0.25);
    EXPECT_TRUE(g.rottenTimerFlagSG());
    EXPECT_FALSE(g.routineRunning("RottenTimerCo"));
}

// ---------------------------------------------------------------- water

class Water : public Hazards {
protected:
    // Into a run whose character keeps running on the spot, so the lane detectors stay over the
    // starting platform for as long as a test needs.
    void startRunOnTheSpot() {
        startRun();
        // Only the speeds are set to zero and the running state is left on, because the water does
        // not rise for a character that is not running.
        player().moveSpeed = 0;
        player().dashForce = 0;
        game.frames(2);
    }
    // Pretends the first lane has platforms at both its detectors (nothing touches them there, so
    // the marks stay until a platform leaves).
    void firstLaneBuilt(bool built) {
        detector("FirstDetectorStart").platformVisibleFlag = built;
        detector("FirstDetectorEnd").platformVisibleFlag = built;
    }
    // A quick water for tests: it rises within 0.1 to 0.4 s and moves 14 units a second, so a whole
    // rise fits in the run along the starting platform.
    void quickWater(float peakAboveRest) {
        WaterController& w = water();
        w.waterTimeSec = 0.4f;
        w.waterSpeed = 14;
        // The top is given relative to the resting height, so a test can choose a peak below the
        // character, such as 3, or one over its head, such as 7.
        w.maxWater->setPosition({0, w.waterYPosStart + peakAboveRest, 0});
    }
};

TEST_F(Water, RisesToItsTopSinksBackAndReportsTheDodge) {
    startRunOnTheSpot();
    WaterController& w = water();
    EXPECT_FALSE(w.riseWaterCoFlag);
    EXPECT_EQ(w.object().tag, "water");
    EXPECT_FLOAT_EQ(w.object().position().y, w.waterYPosStart);
    quickWater(3);  // peaks well under the floor lane
    w.hitPlayer = true;  // left from a fall into the resting water: it does not spoil this rise
    firstLaneBuilt(true);
    game.frames(1);
    EXPECT_TRUE(w.riseWaterCoFlag);
    EXPECT_TRUE(w.routineRunning("riseWaterCo"));
    const size_t from = missions().reports.size();
    int frames = 0;
    while (!w.riseWaterFlag && frames < 30) game.frames(1), ++frames;
    ASSERT_TRUE(w.riseWaterFlag);
    // A quarter of 0.4 seconds is 0.1 seconds, or six frames. Five are asked for because the
    // routine had already started in the single frame before this count began.
    EXPECT_GE(frames, 5);  // at least a quarter of waterTimeSec
    EXPECT_FALSE(w.riseWaterCoFlag);
    float lastY = w.object().position().y;
    float peak = lastY;
    while (w.riseWaterFlag && frames < 200) {
        game.frames(1), ++frames;
        // The water may only climb while riseWaterFlag is set. The small allowance is for
        // rounding, not for a real step back.
        EXPECT_GE(w.object().position().y, lastY - 1e-4f);
        lastY = w.object().position().y;
        peak = std::max(peak, lastY);
    }
    ASSERT_TRUE(w.downWaterFlag);
    EXPECT_GE(peak, w.maxWater->position().y - 1e-3f);
    EXPECT_LT(peak, w.maxWater->position().y + 0.2f);
    // The dodge must not be reported at the top, since the water can still touch the character on
    // its way down. The report is due once it is back at rest.
    EXPECT_FALSE(reported(from, 43));
    while (w.downWaterFlag && frames < 400) game.frames(1), ++frames;
    EXPECT_FALSE(w.downWaterFlag);
    EXPECT_LE(w.object().position().y, w.waterYPosStart + 1e-4f);
    // The water is checked after it has moved, so it may stop a little under its resting height,
    // but not by 0.2 or more.
    EXPECT_GT(w.object().position().y, w.waterYPosStart - 0.2f);
    EXPECT_FLOAT_EQ(w.object().get<Body2D>()->velocity().y, 0);
    ASSERT_TRUE(player().runningSG());
    EXPECT_TRUE(reportedPair(from, 43, 14));
    EXPECT_NEAR(w.object().position().x, game.object("MainCamera").position().x, 1e-4) << "it follows the camera";
    // Its waves stay put in the world: the looks sit at a whole number of wave periods.
    const float looksX = w.waveLooks->position().x / w.wavePeriod;
    // The water follows the camera, but its looks may move only by whole periods. With a period of
    // 2, for example, they could stand at 6 but not at 7; anything in between would make the waves
    // slide along with the view.
    EXPECT_NEAR(looksX, std::round(looksX), 1e-3);
}

TEST_F(Water, RiseThatTouchedTheCharacterReportsNothing) {
    startRunOnTheSpot();
    WaterController& w = water();
    quickWater(7);  // over the head of a character on the floor lane
    firstLaneBuilt(true);
    // Taken before the rise begins, so the later check that 43 is absent covers the whole rise and
    // fall.
    const size_t from = missions().reports.size();
    while (!w.riseWaterFlag) game.frames(1);
    // Immune while the water is up: the character lives, the water still marks the touch.
    player().playerTransFlag = true;
    while (w.riseWaterFlag || w.downWaterFlag) game.frames(1);
    EXPECT_TRUE(player().runningSG());
    EXPECT_FALSE(reported(from, 43));
    EXPECT_FALSE(w.hitPlayer) << "cleared for the next rise";
}

TEST_F(Water, NeverRisesWhileTheCharacterIsSafeOrALaneIsMissing) {
    struct Case {
        // Each case spoils exactly one of the conditions for a rise and keeps the others in order,
        // so a rise points to the very condition that was ignored.
        const char* name;
        bool ghost, dash, immune, running, firstStart, firstEnd, floorAway;
    } cases[] = {
        {"ghost", true, false, false, true, true, true, false},
        {"dashing", false, true, false, true, true, true, false},
        {"immune", false, false, true, true, true, true, false},
        {"not running", false, false, false, false, true, true, false},
        {"first lane ahead missing", false, false, false, true, false, true, false},
        {"first lane behind missing", false, false, false, true, true, false, false},
        {"floor lane missing", false, false, false, true, true, true, true},
    };
    startRunOnTheSpot();
    WaterController& w = water();
    quickWater(3);
    SceneObject& floorStart = game.object("FloorDetectorStart");
    const Vec3 floorAt = floorStart.localPosition();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The floor detectors stand over a real platform, so the missing lane is made by lifting
        // one of them 50 units away from it. The other cases put it back at its remembered place.
        floorStart.setLocalPosition(c.floorAway ? Vec3{floorAt.x, floorAt.y + 50, floorAt.z} : floorAt);
        // Thirty frames are half a second, longer than the 0.4 seconds a delay can last with the
        // quick water. A rise that was wrongly scheduled would thus be over its delay within the
        // case.
        for (int i = 0; i < 30; ++i) {
            // Written again before each frame, so that whatever the game does to these flags
            // during one frame can't weaken the condition for the next.
            player().ghostFlag = c.ghost;
            player().dashFlag = c.dash;
            player().playerTransFlag = c.immune;
            player().runningSG(c.running);
            detector("FirstDetectorStart").platformVisibleFlag = c.firstStart;
            detector("FirstDetectorEnd").platformVisibleFlag = c.firstEnd;
            game.frames(1);
            // Every other condition holds, so only the one of the case keeps the water down.
            ASSERT_EQ(detector("FloorDetectorStart").platformVisibleFlag, !c.floorAway);
            ASSERT_TRUE(detector("FloorDetectorEnd").platformVisibleFlag);
            ASSERT_FALSE(w.riseWaterCoFlag);
            ASSERT_FALSE(w.riseWaterFlag);
        }
    }
    // A delay that ends while the character has turned safe leaves the water at rest.
    floorStart.setLocalPosition(floorAt);
    player().ghostFlag = player().dashFlag = player().playerTransFlag = false;
    player().runningSG(true);
    firstLaneBuilt(true);
    // Long enough for the floor detector to find its platform again and for the delay to start,
    // but shorter than the shortest delay of 0.1 seconds. The character can therefore turn safe
    // while the delay is still running.
    game.frames(3);
    ASSERT_TRUE(w.riseWaterCoFlag);
    player().ghostFlag = true;
    while (w.riseWaterCoFlag) game.frames(1);
    EXPECT_FALSE(w.riseWaterFlag);
    player().ghostFlag = false;
}

TEST_F(Water, ARiseIsScheduledAgainAfterADeathStoppedItsDelay) {
    startRunOnTheSpot();
    WaterController& w = water();
    // Even a quarter of this is 7.5 seconds, so the delay can't end by itself within the few
    // frames of this test.
    w.waterTimeSec = 30;
    firstLaneBuilt(true);
    game.frames(1);
    ASSERT_TRUE(w.riseWaterCoFlag);
    w.stopAllRoutines();  // what the run's death does to the water
    game.frames(1);
    EXPECT_TRUE(w.riseWaterCoFlag);
    // The flag alone proves little, because it was already set before the routines were stopped.
    // Only a running routine shows that a rise is still to come.
    EXPECT_TRUE(w.routineRunning("riseWaterCo")) << "a fresh delay, not a mark left standing forever";
}

// ---------------------------------------------------------------- reset and pools

TEST_F(Hazards, RunResetLeavesNoHazardFlagRoutineOrCopyBehind) {
    startRun();
    RockGenerator& g = rocks();
    WaterController& w = water();
    // From here to the reset, the test puts each hazard into a state other than its resting one:
    // changed values, running routines, raised flags and copies on the course. State added to a
    // hazard later should be disturbed here too, or the checks below can't notice that the reset
    // forgets it.
    g.doubleRocks = 45;
    g.rockCheckTimeSec = 4.5f;
    g.startRoutine("rateRockCo", g.rateRockCo());
    g.platformVisibleFlag = {true, true, true};
    g.launchRocks();
    spikeGen().GenerateSpikes({5, laneY(1) + 1.5f, 0});
    rottenGen().GenerateRotten({7, laneY(1) + 1.5f, 0});
    rottenGen().rottenTimerFlagSG(true);
    w.waterTimeSec = 0.4f;
    w.waterSpeed = 8;
    detector("FirstDetectorStart").platformVisibleFlag = true;
    detector("FirstDetectorEnd").platformVisibleFlag = true;
    while (!w.riseWaterFlag) game.frames(1);
    // The water needs a few frames to leave its resting place. Without that, the position check
    // after the reset would pass even if the reset never moved it.
    game.frames(5);
    w.hitPlayer = true;
    ASSERT_NE(w.object().position().y, w.waterYPosStart);

    manager().resetOnRunAll();
    EXPECT_FLOAT_EQ(g.doubleRocks, 0);
    EXPECT_FLOAT_EQ(g.rockCheckTimeSec, g.rockCheckTimeStart);
    EXPECT_FALSE(g.routineRunning("rateRockCo"));
    EXPECT_FALSE(g.routineRunning("startRateRockCo"));
    EXPECT_FALSE(rottenGen().rottenTimerFlagSG());
    EXPECT_FALSE(rottenGen().routineRunning("RottenTimerCo"));
    EXPECT_FALSE(w.riseWaterCoFlag || w.riseWaterFlag || w.downWaterFlag || w.hitPlayer);
    EXPECT_FALSE(w.routineRunning("riseWaterCo"));
    // The whole position is compared, not just the height, since the water also follows the camera
    // sideways during a run.
    EXPECT_EQ(w.object().position(), w.waterTransfromStart);
    EXPECT_EQ(w.object().get<Body2D>()->velocity(), (Vec2{0, 0}));
    for (const char* name : {"SpikePool0", "RottenPool0", "RockHpPool0", "RockMpPool0"})
        EXPECT_EQ(pool(name).activeCount(), 0) << name;
    // Nothing wakes up afterwards either.
    game.seconds(12);
    // The twelve seconds cover the ten-second lead before the first rocks, so a routine that
    // outlived the reset gets time to act. A check right after the reset would only see that
    // nothing has happened yet.
    EXPECT_TRUE(activeRocks().empty());
    EXPECT_FALSE(rottenGen().rottenTimerFlagSG());
}

TEST_F(Hazards, PoolsGrowWhenAllCopiesAreOutAndHandOutCleanCopiesAgain) {
    launch();
    ObjectsPooler& spikes = pool("SpikePool0");
    const int startSize = spikes.totalSize();
    ASSERT_GT(startSize, 0);
    std::vector<SceneObject*> out;
    std::string lastTemplate;
    // Nothing is hidden during this loop, so the last three placements find the original copies
    // all in use and the pool has to make new ones.
    for (int i = 0; i < startSize + 3; ++i) {
        spikeGen().GenerateSpikes({float(i) * 2, laneY(2) + 1.5f, 0});
        auto now = active(spikes);
        ASSERT_EQ(int(now.size()), i + 1);
        SceneObject* added = nullptr;
        // The generator does not return what it placed, so the new copy is found as the one active
        // object that is not yet in the list of earlier ones.
        for (auto* o : now)
            if (std::find(out.begin(), out.end(), o) == out.end()) added = o;
        ASSERT_NE(added, nullptr);
        EXPECT_NE(added->templateName(), lastTemplate) << "two looks take turns";
        lastTemplate = added->templateName();
        out.push_back(added);
    }
    EXPECT_EQ(spikes.totalSize(), startSize + 3);
    // Handed back: the same copies serve again, with the marks of their last pass cleared.
    for (auto* o : out) {
        // Both marks are set by hand before hiding, as if each copy had been touched and dodged in
        // its last pass. Clean copies would prove nothing about the clearing.
        o->get<SpikeController>()->hitPlayer = true;
        o->getInChildren<DodgeSpikeController>()->dodgePlayer = true;
        o->hide();
    }
    // The pool started with at least one copy and grew by three, so four placements can always be
    // served from resting copies and the total must not change.
    for (int i = 0; i < 4; ++i) spikeGen().GenerateSpikes({float(i) * 2, laneY(2) + 1.5f, 0});
    EXPECT_EQ(spikes.totalSize(), startSize + 3);
    for (auto* o : active(spikes)) {
        EXPECT_FALSE(o->get<SpikeController>()->hitPlayer);
        EXPECT_FALSE(o->getInChildren<DodgeSpikeController>()->dodgePlayer);
    }
    // Rotten candy likewise.
    ObjectsPooler& rotten = pool("RottenPool0");
    const int rottenSize = rotten.totalSize();
    for (int i = 0; i < rottenSize + 1; ++i) rottenGen().GenerateRotten({float(i) * 2, laneY(2) + 1.5f, 0});
    EXPECT_EQ(rotten.totalSize(), rottenSize + 1);
    // The marking and the hiding can share this loop because active() returned a separate list,
    // which does not shrink as the copies are hidden.
    for (auto* o : active(rotten)) o->get<RottenCandyController>()->hitPlayer = true, o->hide();
    rottenGen().GenerateRotten({0, laneY(2) + 1.5f, 0});
    EXPECT_EQ(rotten.totalSize(), rottenSize + 1);
    // With a single copy out, the check below is sure to look at the one just placed, which had
    // its mark set a moment ago.
    ASSERT_EQ(active(rotten).size(), 1u);
    EXPECT_FALSE(active(rotten)[0]->get<RottenCandyController>()->hitPlayer);
}

}  // namespace
}  // namespace lm
