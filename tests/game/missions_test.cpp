// Missions on the real scene: the catalogue, the draws, progress from what the player does,
// completion and its banner, collecting and skipping through the panel, the daily mission's
// return after midnight over the driver's clock verbs, and the whole state across launches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/script.h"
#include "core/saved_keys.h"
#include "course/powerup_generator.h"
#include "course/spike_generator.h"
#include "pickup_fixture.h"
#include "platform/prefs_store.h"
#include "platform/ui.h"
#include "progression/score_manager.h"
#include "screens/screen_kit.h"

namespace lm {
namespace {

// The helpers are public because the case tables hold lambdas that take a Missions&. Each test is
// a class derived from this one, and C++ does not let it reach protected members through a
// reference to its base.
class Missions : public PickupFixture {
public:
    GameHarness& harness() { return game; }
    MissionManager& missionManager() { return missions(); }
    ScoreManager& wallet() { return game.find<ScoreManager>("ScoreManager"); }
    // The id is used as an index without a check and must lie between 0 and 50. The result is a
    // reference into the manager's list, so tests write progress and flags straight through it.
    MissionClass& mission(int id) { return missions().missions[size_t(id)]; }
    bool up(const char* name) { return game.object(name).active(); }
    std::string text(const char* name) { return game.object(name).get<UiText>()->text(); }
    float fill(const char* name) { return game.object(name).get<UiImage>()->fillAmount(); }
    // The target may carry an argument after a space, as in "MissionManager.skipMission 2". A
    // failed assertion leaves only this helper, so the test goes on to its next statement with the
    // failure recorded.
    void click(const std::string& target) {
        auto done = game.click(target);
        ASSERT_TRUE(done) << target << ": " << done.reason;
    }
    // A driver script line carried out now.
    void line(const std::string& command) {
        // The command becomes a script of one line at time 0. The list of refused commands must
        // then be empty, so a line the driver did not accept fails the test instead of passing
        // unnoticed.
        game.session().setScript(parseScript("0 " + command + "\n", "test"));
        game.session().run(RunLimits{0, {}});
        EXPECT_TRUE(game.session().refusedSinceSnapshot().empty()) << command;
    }
    // Any number other than 1 to 3 means the daily mission; the tests pass 0. The answer is the
    // mission id held there now, so it must be asked again after a collection, a skip or a
    // relaunch.
    int slot(int k) {
        MissionManager& m = missions();
        return k == 1 ? m.missionOne : k == 2 ? m.missionTwo : k == 3 ? m.missionThree : m.missionDaily;
    }
    // Both tracks of these missions count, as if they had been drawn into a slot and the daily place.
    void counting(std::vector<int> ids) {
        // Only the two counting flags are set. The slot fields and useMs and useDs stay as they
        // were, so the missions gain progress without showing up in the panel.
        for (int id : ids) mission(id).activeMs = mission(id).activeDs = true;
    }
    // Completes the slot track of the mission in slot k (1 to 3) or the daily track (0), as the
    // reports would.
    void complete(int k) {
        // The report is exactly what is missing: with a target of 200 and progress of 60 it is
        // 140.
        const int id = slot(k);
        MissionClass& m = mission(id);
        const float left = k == 0 ? m.countDs - m.didDs : m.countMs - m.didMs;
        // Only the track of that place counts for this.
        const bool otherMs = m.activeMs, otherDs = m.activeDs;
        if (k == 0) m.activeMs = false; else m.activeDs = false;
        missions().doAddMission(id, left);
        if (k == 0) m.activeMs = otherMs; else m.activeDs = otherDs;
    }
    // Gives up the run from its revival offer and leaves the end-of-run screen for the title.
    void endRunAndGoHome() {
        // A run has to be going on. Health is put back to 0 on each frame while the character
        // still runs, so that nothing picked up on the way can save it, and the wait for the
        // revival offer is capped at 600 frames, or ten seconds.
        ASSERT_TRUE(game.set("PlayerController.currentHealth", "0"));
        for (int i = 0; i < 600 && !up("revivalUI"); ++i) {
            if (player().runningSG()) player().currentHealth = 0;
            game.frames(1);
        }
        click("RevivalMenu.exitBtn");
        click("DeathMenu.exitGame");
        game.frames(1);
    }
    // A press held for a few frames, as a finger or a key is.
    void hold(const char* key, int frames = 4) {
        // The extra frame after the release lets the game see the key go up before the caller does
        // anything else.
        game.keyDown(key);
        game.frames(frames);
        game.keyUp(key);
        game.frames(1);
    }
    // A ground jump, clear of the ground.
    void jumpUp() {
        // The character first has to stand for a moment, as a press in the air would be a double
        // jump. The six frames at the end leave it in the air, where the callers' next press
        // counts as a double jump, an instant drop or the parachute.
        untilGrounded(3);
        game.frames(10);
        hold("C");
        game.frames(6);
    }
    // Runs on until the character has run that far (for at most a minute).
    // Hazards do no harm meanwhile.
    void runTo(float meters) {
        // The loop has three ends: the distance is reached, the run stops, or 3600 frames have
        // passed. Health is refilled before each frame, so one hit cannot end the run between two
        // refills unless it takes all 100.
        for (int i = 0; i < 60 * 60 && player().meterCount < meters && player().runningSG(); ++i) {
            player().currentHealth = 100;
            game.frames(1);
        }
    }
    // This goes through the title screen and the run shop as a player would, for tests that have
    // already launched and prepared their missions there. It needs the title screen to be up.
    void startRunFromTitle() {
        click("MainMenu.runButton");
        game.frames(1);
        click("ShopRunManager.runBtn");
        game.seconds(0.3);
        ASSERT_TRUE(player().runningSG());
    }
};

// ---------------------------------------------------------------- the catalogue

TEST_F(Missions, TheCatalogueHoldsItsFiftyOneMissionsInOrder) {
    // The daily target is one and a half times the slot's with the fraction dropped: 500 gives
    // 750, 5 gives 7, 25 gives 37 and 3 gives 4.
    struct Entry {
        const char* name;
        const char* desc;
        float slot, daily;
        bool oneRun;
    };
    // A row's position is the mission's id. The other tests use these numbers directly, such as 8
    // for jumps, 17 for meters over several runs and 46 for meters in one run, so a row put in the
    // middle would shift all that follow.
    const Entry table[] = {
        {"spendcoins", "Spend {0} Coins", 500, 750, false},
        {"collectcandy", "Collect {0} Candy", 50, 75, false},
        {"collectcoins", "Collect {0} Coins", 200, 300, false},
        {"collectmedicine", "Collect {0} Cupcakes", 10, 15, false},
        {"collecthpmedicine", "Collect {0} Health Cupcakes", 5, 7, false},
        {"collectmpmedicine", "Collect {0} Energy Cupcakes", 5, 7, false},
        {"collectpowerup", "Collect {0} Powerup", 10, 15, false},
        {"collecttaffy", "Collect {0} Taffy", 10, 15, false},
        {"jumptimes", "Jump {0} Times", 200, 300, false},
        {"doublejumptimes", "Double Jump {0} Times", 100, 150, false},
        {"droptimes", "Drop {0} Times", 50, 75, false},
        {"insdroptimes", "Instant Drop {0} Times", 100, 150, false},
        {"dashtimes", "Dash {0} Times", 10, 15, false},
        {"parachutetimes", "Use Parachute {0} Times", 50, 75, false},
        {"dodgewater", "Dodge Water {0} Times", 10, 15, false},
        {"dodgerock", "Dodge Rocks {0} Times", 20, 30, false},
        {"dodgespike", "Jump Over {0} Spikes", 20, 30, false},
        {"runmeters", "Run {0} Meters", 500, 750, false},
        {"collectmagnet", "Collect {0} Magnets Powerup", 2, 3, false},
        {"collectshield", "Collect {0} Shields Powerup", 2, 3, false},
        {"collectghost", "Collect {0} Ghosts Powerup", 2, 3, false},
        {"collectDoublecoin", "Collect {0} Double Coins Powerup", 2, 3, false},
        {"collectnomana", "Collect {0} Energy Powerup", 2, 3, false},
        {"collectsweetcandy", "Collect {0} Sweet Candy Powerup", 2, 3, false},
        {"withoutdash", "Run {0} Meters Without Dash", 200, 300, true},
        {"withoutinstantdrop", "Run {0} Meters Without Instant Drop", 100, 150, true},
        {"withoutmedhp", "Run {0} Meters Without Collecting Health Cupcake", 200, 300, true},
        {"withoutmedmp", "Run {0} Meters Without Collecting Energy Cupcake", 200, 300, true},
        {"withoutpowerup", "Run {0} Meters Without Collecting Powerup", 200, 300, true},
        {"withoutdie", "Run {0} Meters Without Dying", 200, 300, true},
        {"collectcandyonerun", "Collect {0} Candy In Single Run", 15, 22, true},
        {"collectcoinsonerun", "Collect {0} Coins In Single Run", 50, 75, true},
        {"collectmedicineonerun", "Collect {0} Cupcakes In Single Run", 8, 12, true},
        {"collecthpmedicineonerun", "Collect {0} Health Cupcakes In Single Run", 4, 6, true},
        {"collectmpmedicineonerun", "Collect {0} Energy Cupcakes In Single Run", 4, 6, true},
        {"collectpoweruponerun", "Collect {0} Powerup In a Single Run", 4, 6, true},
        {"collecttaffyonerun", "Collect {0} Taffy In a Single Run", 4, 6, true},
        {"jumptimesonerun", "Jump {0} Times In a Single Run", 50, 75, true},
        {"doublejumptimesonerun", "Double Jump {0} Times In a Single Run", 25, 37, true},
        {"droptimesonerun", "Drop {0} Times In a Single Run", 15, 22, true},
        {"insdroptimesonerun", "Instant Drop {0} Times In a Single Run", 25, 37, true},
        {"dashtimesonerun", "Dash {0} Times In a Single Run", 3, 4, true},
        {"parachutetimesonerun", "Use Parachute {0} Times In a Single Run", 15, 22, true},
        {"dodgewateronerun", "Dodge Water {0} Times In a Single Run", 4, 6, true},
        {"dodgerockonerun", "Dodge Rocks {0} Times In a Single Run", 10, 15, true},
        {"dodgespikeonerun", "Jump Over {0} Spikes In a Single Run", 10, 15, true},
        {"runmetersonerun", "Run {0} Meters In a Single Run", 200, 300, true},
        {"withoutdoublejump", "Run {0} Meters Without Double Jump", 100, 150, true},
        {"withoutmed", "Run {0} Meters Without Collecting Cupcakes", 200, 300, true},
        {"dodgerotten", "Dodge Rotten Candy {0} Times", 20, 30, false},
        {"dodgerottenonerun", "Dodge Rotten Candy {0} Times In a Single Run", 5, 7, true},
    };
    launch();
    const auto& all = missions().missions;
    ASSERT_EQ(all.size(), std::size(table));
    // A set keeps each icon once, so its size equals the number of missions only if no two of them
    // share one.
    std::set<SpriteId> icons;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        const MissionClass& m = all[i];
        EXPECT_EQ(m.missionName, table[i].name);
        EXPECT_EQ(m.descMs, table[i].desc);
        EXPECT_EQ(m.countMs, table[i].slot);
        EXPECT_EQ(m.countDs, table[i].daily);
        EXPECT_EQ(m.oneRun, table[i].oneRun);
        EXPECT_EQ(m.countMsMulti, 1);
        EXPECT_EQ(m.countDsMulti, 1);
        // The mission drawn last is left out, because a draw may leave another number in it.
        if (int(i) != missions().selectedMission) {
            EXPECT_EQ(m.number, 99999);
        }
        EXPECT_GE(m.iconMS, 0) << "the icon is in the art";
        icons.insert(m.iconMS);
    }
    EXPECT_EQ(icons.size(), all.size()) << "every mission has its own icon";
    // The {0} in the text gives way to the amount passed in, written without decimals, so a grown
    // target such as 220 can be shown as well as the catalogue's 200.
    EXPECT_EQ(all[2].describe(220), "Collect 220 Coins");
}

// ---------------------------------------------------------------- first start and relaunch

TEST_F(Missions, AFirstStartDrawsFourDifferentMissionsAndSavesThem) {
    // Eight seeds make it unlikely that four different missions come out by luck. Each one gets a
    // harness of its own with its own preferences, so every pass is a first start.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        HarnessOptions o;
        o.seed = seed;
        GameHarness fresh(o);
        fresh.seconds(1.2);
        MissionManager& m = fresh.find<MissionManager>("MissionManager");
        // A set of four ids has size 4 only when no two places hold the same mission, the daily
        // one included.
        const std::set<int> four{m.missionOne, m.missionTwo, m.missionThree, m.missionDaily};
        EXPECT_EQ(four.size(), 4u) << seed;
        EXPECT_NE(m.missionOne, 0) << "the draw before the first is 0, so slot one is never 0";
        for (int id : four) EXPECT_TRUE(id >= 0 && id < 51) << id;
        EXPECT_EQ(fresh.prefs().getInt(keys::missionOne, -1), m.missionOne);
        EXPECT_EQ(fresh.prefs().getInt(keys::missionDaily, -1), m.missionDaily);
        // A mission's saved keys are a prefix followed by its name, and flags are stored as the
        // text "True" or "False". The slot track and the daily track have separate keys.
        EXPECT_EQ(fresh.prefs().getString("useMsKey" + m.missions[size_t(m.missionTwo)].missionName), "True");
        EXPECT_EQ(fresh.prefs().getString("useDsKey" + m.missions[size_t(m.missionDaily)].missionName), "True");
        // This key is looked for whether or not the mission was drawn: the first save writes the
        // progress of missions outside the slots too.
        EXPECT_TRUE(fresh.prefs().hasKey("didMsKeyspendcoins"));
        // The panel shows them: text with the target, the icon, empty bars.
        EXPECT_EQ(m.textOne->text(), m.missions[size_t(m.missionOne)].describe(m.missions[size_t(m.missionOne)].countMs));
        EXPECT_EQ(m.iconDaily->sprite, m.missions[size_t(m.missionDaily)].iconMS);
        EXPECT_EQ(m.maxOne, m.missions[size_t(m.missionOne)].countMs);
        EXPECT_EQ(m.maxDaily, m.missions[size_t(m.missionDaily)].countDs);
    }
}

// The test first brings the state away from its defaults in as many ways as it can, then compares
// the manager's dump from before and after the relaunch field by field.
TEST_F(Missions, TheWholeMissionStateSurvivesARelaunch) {
    launch();
    // Progress from a run, a collection, a skip and the daily mission taken, then home.
    const int one = slot(1);
    counting({one});
    // A skip costs 5 gems, so 20 are enough to let it happen instead of opening the shop.
    ASSERT_TRUE(game.set("ScoreManager.totalGemCountSG", "20"));
    click("MissionManager.skipMission 2");
    complete(0);
    game.frames(1);
    click("MissionManager.openGetDailyMissionUI");
    click("MissionManager.getMissionDaily 0");
    startRunFromTitle();
    untilGrounded();
    // 1.2 s between the taps gives the character time to land, so that the taps act as separate
    // jumps.
    for (int i = 0; i < 3; ++i) {
        game.tap("C");
        game.seconds(1.2);
    }
    endRunAndGoHome();
    // The dump is taken on the title screen after the run, when the end-of-run reset has already
    // been done. Taken during the run, it would still hold single-run progress that the reset
    // clears.
    const auto before = game.dumpJson()["objects"]["MissionManager"]["MissionManager"];

    game.relaunch();
    launch();
    auto after = game.dumpJson()["objects"]["MissionManager"]["MissionManager"];
    for (const char* field : {"missionOne", "missionTwo", "missionThree", "missionDaily", "countMs", "countMsMulti",
                              "didMs", "activeMs", "countDs", "countDsMulti", "didDs", "activeDs", "doneMs", "doneDs",
                              "useMs", "useDs", "dailyMissionFlag", "timeTillNextDayMission", "timeSavedBootMission",
                              "timeSavedSystemMission"})
        EXPECT_EQ(after[field], before[field]) << field;
    // This shows that the daily mission really had been taken; otherwise the fields compared above
    // could match simply because nothing had happened.
    EXPECT_FALSE(after["dailyMissionFlag"].get<bool>());
    EXPECT_TRUE(up("comeTomorrow"));
    EXPECT_EQ(text("textOne"), before["textOne"]["text"].get<std::string>());
}

// ---------------------------------------------------------------- who reports what

TEST_F(Missions, WhatThePlayerDoesRaisesItsMissionsProgress) {
    // ids lists the missions that must go up by one, usually the single-run one and its
    // counterpart over many runs. A health cupcake raises four: cupcakes of any kind (32 and 3)
    // and health cupcakes (33 and 4).
    struct Case {
        const char* what;
        std::vector<int> ids;  // each one up by one (distance: by the meters run)
        std::function<void()> act;
    };
    // The power-up is taken straight from its pool, so the test does not wait for the course to
    // produce one. The pool order differs from the mission order for two kinds: pool 3 is mission
    // 22 and pool 4 is mission 21.
    auto powerup = [this](int kind) {
        SceneObject* copy = game.find<PowerupGenerator>("PowerupGenerator").powerupPools[size_t(kind)]->pooledObjects[0];
        onCharacter(*copy);
    };
    // The actions are stored here but run later, after the relaunch in the loop. They therefore
    // look up the character and the pools when called and hold no object from an earlier launch.
    const Case cases[] = {
        {"a first jump", {37, 8}, [&] { jumpUp(); }},
        {"a double jump", {38, 9}, [&] { jumpUp(); hold("C", 2); }},
        {"an instant drop in the air", {40, 11}, [&] { jumpUp(); hold("X", 2); }},
        {"a dash", {41, 12}, [&] { untilGrounded(); hold("D", 2); }},
        {"the parachute", {42, 13}, [&] { jumpUp(); game.frames(20); hold("F", 6); }},
        {"a coin", {31, 2}, [&] { onCharacter(*placeRow(nearCharacter(30))[0]); }},
        {"a candy", {30, 1}, [&] { onCharacter(*placeCandy(nearCharacter(30))); }},
        {"a taffy", {36, 7}, [&] { onCharacter(*placeTaffy(nearCharacter(30))); }},
        {"a health cupcake", {32, 3, 33, 4}, [&] { onCharacter(*placeCupcake("HealthCupcakePool", nearCharacter(30))); }},
        {"an energy cupcake", {32, 3, 34, 5}, [&] { onCharacter(*placeCupcake("EnergyCupcakePool", nearCharacter(30))); }},
        {"a magnet", {35, 6, 18}, [&] { powerup(0); }},
        {"a shield", {35, 6, 19}, [&] { powerup(1); }},
        {"a ghost", {35, 6, 20}, [&] { powerup(2); }},
        {"an unlimited energy", {35, 6, 22}, [&] { powerup(3); }},
        {"double coins", {35, 6, 21}, [&] { powerup(4); }},
        {"a sweet candy", {35, 6, 23}, [&] { powerup(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each on a fresh run from the start of the course.
        game.relaunch();
        startRun();
        clearCourse();
        counting(c.ids);
        // The values are read just before the action and compared as differences, because progress
        // is kept across launches and may already be above 0.
        std::vector<float> ms, ds;
        for (int id : c.ids) ms.push_back(mission(id).didMs), ds.push_back(mission(id).didDs);
        c.act();
        for (size_t i = 0; i < c.ids.size(); ++i) {
            // A mission that shows up twice in the list (none does) would count twice.
            EXPECT_EQ(mission(c.ids[i]).didMs, ms[i] + 1) << c.ids[i];
            EXPECT_EQ(mission(c.ids[i]).didDs, ds[i] + 1) << c.ids[i];
        }
    }
}

// The mission is not reported at the jump. It goes up when the spike, passed without harm, is
// taken away behind the character, so the test has to wait for that.
TEST_F(Missions, JumpingOverASpikeCountsWhenTheCleanUpTakesIt) {
    startRun();
    untilGrounded();
    counting({45, 16});
    const float before = mission(16).didMs, before45 = mission(45).didMs;
    const Vec3 p = player().object().position();
    // The spike is set 6 units ahead of the character, which leaves room to run up to it, and its
    // height is taken from the floor's platform generator.
    game.find<SpikeGenerator>("SpikeGenerator")
        .GenerateSpikes({p.x + 6, game.object("floorPlatformGenerator").position().y + 1.5f, 0});
    // The generator returns nothing here, so the new spike is found by looking through its pool
    // for an active object.
    SceneObject* spike = nullptr;
    for (const auto& list : game.find<ObjectsPooler>("SpikePool0").pooledObjects)
        for (SceneObject* o : list)
            if (o->active()) spike = o;
    ASSERT_NE(spike, nullptr);
    while (spike->position().x - player().object().position().x > 2.0f) game.frames(1);
    // The key goes down once the spike is within 2 units. Held for four frames, it makes one jump
    // that carries the character across.
    game.keyDown("C");
    game.frames(4);
    game.keyUp("C");
    // The wait is capped at 600 frames. The assertion after it separates a spike that was never
    // taken away from a report that was never made.
    for (int i = 0; i < 600 && spike->active(); ++i) game.frames(1);
    ASSERT_FALSE(spike->active());
    EXPECT_EQ(mission(16).didMs, before + 1);
    EXPECT_EQ(mission(45).didMs, before45 + 1);
}

TEST_F(Missions, ReportsCountOnTheTracksThatCountAndSpendingSavesAtOnce) {
    launch();
    MissionManager& m = missions();
    // Four missions were drawn at the first start and already count. All tracks are switched off,
    // so that each step below turns on just the one it tests.
    for (MissionClass& x : m.missions) x.activeMs = x.activeDs = false;
    // Nothing counts: nothing changes, nothing is saved.
    m.doOneMission(8);
    m.doAddMission(0, 120);
    EXPECT_EQ(mission(8).didMs, 0);
    EXPECT_EQ(mission(0).didMs, 0);
    // The first start has already stored a 0 under this key, so reading 0 and not the default of
    // -1 means the stored value is still the old one.
    EXPECT_EQ(game.prefs().getFloat("didMsKeyspendcoins", -1), 0);
    // Only the slot track, then both.
    mission(0).activeMs = true;
    m.doAddMission(0, 120);
    EXPECT_EQ(mission(0).didMs, 120);
    EXPECT_EQ(mission(0).didDs, 0);
    EXPECT_EQ(game.prefs().getFloat("didMsKeyspendcoins", -1), 120) << "a coin purchase saves at once";
    mission(0).activeDs = true;
    m.doAddMission(0, 120);
    // The slot track got both reports and stands at 240. The daily track was off for the first one
    // and so has only the second, 120.
    EXPECT_EQ(mission(0).didMs, 240);
    EXPECT_EQ(mission(0).didDs, 120);
    // Reports outside the catalogue or of no amount change nothing.
    for (int bad : {-1, 51, 99999}) {
        m.doOneMission(bad);
        m.doAddMission(bad, 5);
        m.doSameMission(bad, 5);
    }
    // Adding not-a-number would spoil the progress for good, since it would then compare equal to
    // nothing and no target could be reached.
    m.doAddMission(0, std::nanf(""));
    EXPECT_EQ(mission(0).didMs, 240);
}

// ---------------------------------------------------------------- distance

// Run meters at 300: a run of 8 m leaves it at 308, and the next run completes it once that run
// passes what was left; the single-run distance measures each run alone.
TEST_F(Missions, RunMetersAddsEachRunAndTheSingleRunOneStartsAtZero) {
    launch();
    // Both missions hear the same run, so the test can compare one that adds runs together with
    // one that starts each run at 0.
    counting({17, 46});
    mission(17).didMs = 300;
    startRunFromTitle();
    runTo(8);
    const float ran = player().meterCount;
    ASSERT_GE(ran, 8);
    // The comparison is exact because the progress is rebuilt from the 300 at the start plus the
    // meters of this run. Small steps added frame by frame would gather rounding errors.
    EXPECT_EQ(mission(17).didMs, 300 + ran);
    EXPECT_EQ(mission(46).didMs, ran);
    EXPECT_TRUE(mission(17).activeMs);
    endRunAndGoHome();
    // The character runs on a little after ran was read, until the run is over, so the final
    // distance comes from lastDistance17.
    EXPECT_EQ(mission(17).didMs, 300 + missions().lastDistance17) << "the whole run kept across its end";
    EXPECT_EQ(mission(46).didMs, 0) << "cleared at the reset";

    // The new target makes the second run finish the mission after five meters, whatever length
    // the first one had.
    mission(17).countMs = mission(17).didMs + 5;  // five meters left
    startRunFromTitle();
    EXPECT_LT(mission(46).didMs, 3) << "the single-run distance starts again from 0";
    for (int i = 0; i < 60 * 10 && mission(17).activeMs; ++i) game.frames(1);
    EXPECT_FALSE(mission(17).activeMs);
    EXPECT_GE(mission(17).didMs, mission(17).countMs);
    // The two bounds catch both mistakes: below 5 m the first run's meters would have been counted
    // twice, and above 5.5 m some of this run's would have been lost.
    EXPECT_GE(player().meterCount, 5);
    EXPECT_LT(player().meterCount, 5.5f) << "completed as the second run passed what was left";
}

// Unlike an unfinished single-run mission, which the reset takes back to 0, a finished one must
// keep its progress, or the player would lose a reward not yet collected.
TEST_F(Missions, ACompleteSingleRunMissionKeepsItsFullBarThroughRunsAndARelaunch) {
    launch();
    MissionManager& m = missions();
    // Placing a mission by hand takes three things: its id in the slot, useMs to mark it as taken
    // and activeMs to let it count.
    m.missionOne = 46;
    mission(46).activeMs = mission(46).useMs = true;
    mission(46).countMs = 5;  // a short one, reached within the first seconds
    startRunFromTitle();
    for (int i = 0; i < 300 && mission(46).activeMs; ++i) game.frames(1);
    ASSERT_FALSE(mission(46).activeMs);
    // Progress is checked once a frame, so it may end a little above the target of 5. The value
    // reached is kept, and the later checks compare with that.
    const float reached = mission(46).didMs;
    endRunAndGoHome();
    EXPECT_EQ(mission(46).didMs, reached);
    startRunFromTitle();
    game.seconds(1);
    EXPECT_EQ(mission(46).didMs, reached) << "a complete track no longer counts";
    endRunAndGoHome();
    game.relaunch();
    launch();
    EXPECT_EQ(missions().missionOne, 46);
    EXPECT_FALSE(mission(46).activeMs) << "its progress is not 0, so the load does not start it again";
    EXPECT_EQ(mission(46).didMs, reached);
    game.frames(1);
    // The load builds the target from the catalogue again, so it is 200 and not the 5 set above.
    // The ratio alone would give an almost empty bar; it is full because the mission is complete.
    EXPECT_FLOAT_EQ(fill("contentOne"), 1);
    EXPECT_FALSE(up("oneSkipBtn"));
}

TEST_F(Missions, DistanceWithoutFailsOnItsEventAndStaysAtZeroForTheRun) {
    // Each row names the mission and the one event that must spoil it. An energy cupcake appears
    // twice, because it breaks both the mission against any cupcake (48) and the one against
    // energy cupcakes (27).
    struct Case {
        int id;
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {24, "a dash", [this] { hold("D", 2); }},
        {47, "a double jump", [this] { jumpUp(); hold("C", 2); }},
        {25, "an instant drop", [this] { jumpUp(); hold("X", 2); }},
        {26, "a health cupcake", [this] { onCharacter(*placeCupcake("HealthCupcakePool", nearCharacter(30))); }},
        {48, "any cupcake", [this] { onCharacter(*placeCupcake("EnergyCupcakePool", nearCharacter(30))); }},
        {27, "an energy cupcake", [this] { onCharacter(*placeCupcake("EnergyCupcakePool", nearCharacter(30))); }},
        {28, "a powerup", [this] {
             onCharacter(*game.find<PowerupGenerator>("PowerupGenerator").powerupPools[1]->pooledObjects[0]);
         }},
        {29, "dying and a revival", [this] {
             ASSERT_TRUE(game.set("PlayerController.currentHealth", "0"));
             // Death leads to the revival offer only after a while, so the row waits for it.
             // Reviving carries on the same run, and the distance must stay at 0 after it.
             for (int i = 0; i < 600 && !up("revivalUI"); ++i) game.frames(1);
             click("RevivalMenu.freeReviveBtn");
             game.seconds(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.relaunch();
        launch();
        // The mission is made to count before the run starts, so that it measures from the first
        // meter and can be compared with meterCount.
        counting({c.id});
        startRunFromTitle();
        clearCourse();
        game.seconds(1);
        // Taken at the missions' step of the frame, before the character moves on.
        EXPECT_NEAR(mission(c.id).didMs, player().meterCount, 0.5f) << "the run's distance while nothing happened";
        // Progress has to be above 0 here, since otherwise the zero expected after the event would
        // prove nothing.
        EXPECT_GT(mission(c.id).didMs, 0);
        c.act();
        game.frames(1);
        EXPECT_EQ(mission(c.id).didMs, 0);
        EXPECT_EQ(mission(c.id).didDs, 0);
        // The run goes on for another second and adds meters, so a mission that had only been set
        // back once would be above 0 again.
        game.seconds(1);
        EXPECT_EQ(mission(c.id).didMs, 0) << "and stays there for the rest of the run";
    }
}

// ---------------------------------------------------------------- completion

TEST_F(Missions, ACompletionShowsTheBannerForTwoSecondsAndARunResetHidesIt) {
    launch();
    startRunFromTitle();
    counting({8, 9});
    // The mission is put one short of its target, so the next report completes it: 199 of 200
    // jumps, then the tap.
    mission(8).didMs = mission(8).countMs - 1;
    game.tap("C");
    game.frames(2);
    ASSERT_FALSE(mission(8).activeMs) << "the jump completed it";
    EXPECT_TRUE(up("finishMissionUI"));
    EXPECT_EQ(text("missionUItext"), "Jump 200 Times");
    game.seconds(1.5);
    // A second completion within the two seconds takes the banner and starts them again.
    mission(9).didMs = mission(9).countMs - 1;
    missions().doOneMission(9);
    EXPECT_EQ(text("missionUItext"), "Double Jump 100 Times");
    // The second banner came 1.5 s after the first. Another 1.5 s later the first one's two
    // seconds are over but not its own; 0.6 s more makes 2.1 s, and it goes.
    game.seconds(1.5);
    EXPECT_TRUE(up("finishMissionUI"));
    game.seconds(0.6);
    EXPECT_FALSE(up("finishMissionUI"));
    // The daily track shows its own target.
    mission(8).didDs = mission(8).countDs - 1;
    missions().doOneMission(8);
    EXPECT_EQ(text("missionUItext"), "Jump 300 Times");
    EXPECT_TRUE(up("finishMissionUI"));
    // No frame passes between the reset and the check, so the reset itself has to hide the banner.
    manager().resetOnRunAll();
    EXPECT_FALSE(up("finishMissionUI"));
}

// ---------------------------------------------------------------- the panel

TEST_F(Missions, ThePanelOffersSkipsUntilABarIsFullAndCollectingOnceAllThreeAre) {
    launch();
    // The panel brings its bars and buttons up to date once a frame, so each change in this test
    // is followed by a frame before anything is read.
    game.frames(1);
    for (const char* b : {"oneSkipBtn", "twoSkipBtn", "threeSkipBtn", "dailySkipBtn"}) EXPECT_TRUE(up(b)) << b;
    EXPECT_FALSE(up("getMissionsBtn"));
    EXPECT_FALSE(up("getDailyMissionBtn"));
    // The button carries the number of its slot, the same one that skipMission takes.
    EXPECT_EQ(game.dumpJson()["objects"]["MissionManager"]["MissionManager"]["twoSkipBtn"]["argument"], 2);

    // Halfway: the bar follows the progress.
    mission(slot(1)).didMs = mission(slot(1)).countMs / 2;
    game.frames(1);
    EXPECT_FLOAT_EQ(fill("contentOne"), 0.5f);
    EXPECT_FLOAT_EQ(missions().barValueOne, 0.5f);
    // Two of the three slots are finished first. Their skip buttons go, but there is nothing to
    // collect until the third is full too.
    for (int k : {1, 2}) complete(k);
    game.frames(1);
    EXPECT_FLOAT_EQ(fill("contentOne"), 1);
    EXPECT_FALSE(up("oneSkipBtn"));
    EXPECT_FALSE(up("twoSkipBtn"));
    EXPECT_TRUE(up("threeSkipBtn"));
    EXPECT_FALSE(up("getMissionsBtn")) << "all three, or none";
    EXPECT_FALSE(game.click("MissionManager.openGetMissionUI"));
    complete(3);
    game.frames(1);
    EXPECT_TRUE(up("getMissionsBtn"));
    EXPECT_FALSE(up("threeSkipBtn"));
    // The daily mission is offered by itself and does not depend on the three slots.
    complete(0);
    game.frames(1);
    EXPECT_TRUE(up("getDailyMissionBtn"));
    EXPECT_FALSE(up("dailySkipBtn"));

    // Off the title screen nothing is offered.
    click("MainMenu.runButton");
    game.frames(1);
    EXPECT_FALSE(game.object("getMissionsBtn").shownSelf());
    EXPECT_FALSE(game.object("getDailyMissionBtn").shownSelf());
}

// ---------------------------------------------------------------- collecting

TEST_F(Missions, CollectingTheSlotsPaysOnceAndReplacesThemWithGrownTargets) {
    // The collection is passed in as a function of the fixture, so both ways of collecting go
    // through the same checks. After a video the reward is 200 coins, twice the plain 100.
    struct Case {
        const char* how;
        std::function<void(Missions&)> collect;
        float coins;
    };
    const Case cases[] = {
        {"the plain collect", [](Missions& t) { t.click("MissionManager.getMissions 0"); }, 100},
        {"after a video", [](Missions& t) { t.missionManager().GetMissionsEarnedReward(); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        game.relaunch();
        launch();
        // Collecting puts new missions into the slots and raises the old targets, so the old ids
        // and targets are noted first.
        const int old[3] = {slot(1), slot(2), slot(3)};
        const float targets[3] = {mission(old[0]).countMs, mission(old[1]).countMs, mission(old[2]).countMs};
        for (int k = 1; k <= 3; ++k) complete(k);
        game.frames(1);
        const float coins = wallet().totalCoinCountSG();
        click("MissionManager.openGetMissionUI");
        EXPECT_TRUE(up("getMissionUI"));
        EXPECT_FALSE(up("mainUI"));
        EXPECT_FALSE(up("missionUI"));
        EXPECT_FALSE(game.object("getMissionVideoBtn").get<UiButton>()->interactable())
            << "no video until the ad controller offers one";
        // The sounds so far are dropped, so that the reward sound found below belongs to the
        // collection.
        sounds();
        // Commits are counted from just before the collection. A second commit would leave a
        // moment in which only the coins or only the missions are on disk.
        const int commits = game.prefs().commitCount();
        c.collect(*this);
        EXPECT_EQ(game.prefs().commitCount(), commits + 1)
            << "the coins and the missions they paid for are saved together, so a kill cannot split them";
        EXPECT_FALSE(up("getMissionUI"));
        EXPECT_TRUE(up("mainUI"));
        EXPECT_TRUE(up("missionUI"));
        EXPECT_TRUE(played(sounds(), "rewardSound"));
        EXPECT_EQ(wallet().totalCoinCountSG(), coins + c.coins);
        EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), coins + c.coins);
        for (int k = 0; k < 3; ++k) {
            const MissionClass& was = mission(old[k]);
            EXPECT_TRUE(was.doneMs);
            EXPECT_FALSE(was.useMs);
            EXPECT_EQ(was.didMs, 0);
            EXPECT_FLOAT_EQ(was.countMsMulti, 1.1f);
            // The fraction is dropped: a target of 5 becomes 5.5 and stays 5, while 50 becomes 55.
            EXPECT_EQ(was.countMs, std::trunc(targets[k] * 1.1f));
            const MissionClass& now = mission(slot(k + 1));
            // The collected mission is marked done before the next draw, so it cannot come
            // straight back into its slot.
            EXPECT_NE(slot(k + 1), old[k]);
            EXPECT_TRUE(now.activeMs && now.useMs);
        }
        game.frames(1);
        EXPECT_FALSE(up("getMissionsBtn")) << "paid once";
        EXPECT_EQ(game.prefs().getString("doneMsKey" + mission(old[0]).missionName), "True");
    }
}

TEST_F(Missions, TargetsGrowByATenthPerCollectionAndARelaunchRebuildsThemFromTheMultiplier) {
    struct Case {
        // The two lists differ because of where the fraction is lost. In play each step grows the
        // last target: 500, 550, 605, then 665.5 cut to 665. A load multiplies the catalogue's
        // value by 1.1, 1.2 or 1.3 and gives 550, 600 and 650.
        int id;
        std::vector<float> grown, reloaded;  // after 1, 2, 3 collections
    } cases[] = {
        {17, {550, 605, 665}, {550, 600, 650}},
        {4, {5, 5, 5}, {5, 6, 6}},
    };
    launch();
    for (const Case& c : cases) {
        for (size_t n = 0; n < 3; ++n) {
            MissionManager& m = missions();
            // The draws are random, so the slots are filled by hand on each pass: the tested
            // mission first, with missions 1 and 2 beside it, because all three have to be
            // complete before they can be collected.
            m.missionOne = c.id;
            m.missionTwo = 1;
            m.missionThree = 2;
            for (int id : {c.id, 1, 2}) mission(id).activeMs = mission(id).useMs = true;
            for (int k = 2; k <= 3; ++k) complete(k);
            mission(c.id).didMs = mission(c.id).countMs;
            mission(c.id).activeMs = false;
            m.getMissions(0);
            EXPECT_EQ(mission(c.id).countMs, c.grown[n]) << c.id << " after " << n + 1;
            game.relaunch();
            launch();
            EXPECT_EQ(mission(c.id).countMs, c.reloaded[n]) << c.id << " reloaded after " << n + 1;
            // The figure from play is put back over the reloaded one. Otherwise the third pass
            // would grow 600 to 660 instead of 605 to 665.
            mission(c.id).countMs = c.grown[n];  // as if the game had not been restarted
        }
    }
}

TEST_F(Missions, CollectingTheDailyMissionPaysAndCoversItsPlaceUntilTomorrow) {
    // The first pass collects directly for 150 coins, the second as after a video for 300.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        game.relaunch();
        // The first pass leaves the daily mission taken. The flag is set back before the launch,
        // so that the second pass has one to complete.
        game.prefs().setString(keys::dailyMissionFlag, "True");
        // Starting at 23:00 makes the wait until midnight exactly one hour, which is the 3600000
        // milliseconds expected below.
        line("clock set 2025-03-14T23:00");
        launch();
        const int d = slot(0);
        complete(0);
        game.frames(1);
        EXPECT_FLOAT_EQ(fill("contentDaily"), 1);
        const float coins = wallet().totalCoinCountSG();
        click("MissionManager.openGetDailyMissionUI");
        EXPECT_TRUE(up("getDailyMissionUI"));
        sounds();
        const int commits = game.prefs().commitCount();
        if (i == 0)
            click("MissionManager.getMissionDaily 0");
        else
            missions().GetDailyMissionEarnedReward();
        EXPECT_EQ(game.prefs().commitCount(), commits + 1) << "the coins, the covered place and the wait in one commit";
        EXPECT_TRUE(played(sounds(), "rewardSound"));
        EXPECT_EQ(wallet().totalCoinCountSG(), coins + (i == 0 ? 150 : 300));
        EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), coins + (i == 0 ? 150 : 300));
        EXPECT_FALSE(missions().dailyMissionFlag);
        EXPECT_EQ(game.prefs().getString(keys::dailyMissionFlag), "False");
        EXPECT_EQ(saved::getLong(game.prefs(), keys::timeTillNextDayMission), 3600000);
        EXPECT_TRUE(up("comeTomorrow"));
        EXPECT_FLOAT_EQ(fill("contentDaily"), 0);
        EXPECT_EQ(slot(0), d) << "the collected daily mission keeps its place";
        EXPECT_TRUE(mission(d).doneDs);
        game.frames(2);
        EXPECT_FALSE(up("dailySkipBtn"));
        EXPECT_FALSE(up("getDailyMissionBtn"));
        // The press is refused because the button is hidden. The method is then called directly
        // with enough gems, to show that it turns the skip down by itself and takes nothing.
        EXPECT_FALSE(game.click("MissionManager.skipMission 0"));
        ASSERT_TRUE(game.set("ScoreManager.totalGemCountSG", "20"));
        missions().skipMission(0);
        EXPECT_EQ(slot(0), d) << "today's collected daily mission cannot be skipped";
        EXPECT_EQ(wallet().totalGemCountSG(), 20);
    }
}

// The daily mission collected at 23:00 comes back at the first check after the next local
// midnight: by the boot clock while the machine runs, by the wall clock across a restart or
// where there is no boot clock. The check runs at scene start and on leaving the end-of-run
// screen for the title.
TEST_F(Missions, TheDailyMissionComesBackAfterMidnightWhateverTheClocksDo) {
    // None only moves the clock, and the next step does the check. The other two are the ways by
    // which the game looks at the date again.
    enum Check { None, Relaunch, HomeFromARun };
    // Each step carries out one clock line, then a check, and says whether the daily mission is
    // back afterwards.
    struct Step {
        const char* clockLine;
        Check check;
        bool back;
    };
    struct Case {
        const char* name;
        bool bootClock;
        std::vector<Step> steps;
    };
    // The amounts add up to the hour from 23:00 to midnight: 3540 s is a minute short of it and 60
    // s more completes it. In the case restarted at 23:20, 1200 s are used up before the reboot,
    // so 2400 s remain, given as 2340 and 60.
    const Case cases[] = {
        {"running: an hour on the boot clock",
         true,
         {{"clock advance 3540", HomeFromARun, false}, {"clock advance 60", HomeFromARun, true}}},
        {"running, the wall clock a day forward: still the boot clock's hour",
         true,
         {{"clock set 2025-03-15T23:00", HomeFromARun, false}, {"clock advance 3600", HomeFromARun, true}}},
        {"off at 23:00, on at 07:00: the night counts",
         true,
         {{"clock set 2025-03-15T07:00", None, false}, {"clock reboot", Relaunch, true}}},
        {"restarted at 23:20: forty minutes more on the boot clock",
         true,
         {{"clock advance 1200", Relaunch, false},
          {"clock reboot", Relaunch, false},
          {"clock advance 2340", HomeFromARun, false},
          {"clock advance 60", HomeFromARun, true}}},
        {"restarted with the wall clock before the collection",
         true,
         {{"clock set 2025-03-14T22:00", Relaunch, false}, {"clock reboot", Relaunch, true}}},
        {"no boot clock: the wall clock past midnight",
         false,
         {{"clock advance 3540", Relaunch, false}, {"clock set 2025-03-15T00:00:01", HomeFromARun, true}}},
        {"no boot clock: the wall clock set back",
         false,
         {{"clock set 2025-03-14T20:00", Relaunch, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clocks belong to the harness and outlive a relaunch, so each case sets them again. A
        // fixed boot time gives all of them the same start, whatever the case before did.
        game.clock().setHasBootClock(c.bootClock);
        game.clock().setBootMillis(3600000);
        game.relaunch();
        game.prefs().setString(keys::dailyMissionFlag, "True");
        line("clock set 2025-03-14T23:00");
        launch();
        ASSERT_TRUE(missions().dailyMissionFlag);
        // The daily mission is completed and collected at 23:00, which starts the wait that the
        // steps then test.
        complete(0);
        game.frames(1);
        click("MissionManager.openGetDailyMissionUI");
        click("MissionManager.getMissionDaily 0");
        const int collected = slot(0);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.clockLine);
            line(s.clockLine);
            if (s.check == None) continue;
            if (s.check == Relaunch) {
                game.relaunch();
                launch();
            } else {
                startRunFromTitle();
                endRunAndGoHome();
            }
            EXPECT_EQ(missions().dailyMissionFlag, s.back);
            EXPECT_EQ(up("comeTomorrow"), !s.back);
            if (s.back) {
                // The new draw must differ from the collected mission, because that one was marked
                // done when it was collected.
                EXPECT_NE(slot(0), collected) << "a new daily mission";
                EXPECT_TRUE(mission(slot(0)).activeDs);
                EXPECT_EQ(game.prefs().getString(keys::dailyMissionFlag), "True");
                game.frames(1);
                EXPECT_TRUE(up("dailySkipBtn"));
            }
        }
    }
}

// ---------------------------------------------------------------- skipping

TEST_F(Missions, ASkipTakesItsGemsOrChangesNothingWhenTheyAreShort) {
    // The rows show the price of 5 gems: 12 leaves 7, exactly 5 is enough and leaves 0, and 4 is
    // one short, so nothing is taken.
    struct Case {
        const char* gems;
        int place;  // 1 to 3, 0 the daily mission
        bool skipped;
        float left;
    } cases[] = {
        {"12", 2, true, 7}, {"5", 1, true, 0}, {"4", 3, false, 4}, {"9", 0, true, 4}, {"0", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gems) + " gems, place " + std::to_string(c.place));
        game.relaunch();
        launch();
        ASSERT_TRUE(game.set("ScoreManager.totalGemCountSG", c.gems));
        const int old = slot(c.place);
        // Both tracks are given some progress, so that the 0 expected after the skip comes from
        // the skip and was not there before.
        mission(old).didMs += 1;
        mission(old).didDs += 1;
        // The target is noted to show the difference from a collection, which would raise it by a
        // tenth.
        const float target = c.place == 0 ? mission(old).countDs : mission(old).countMs;
        game.frames(1);
        const int commits = game.prefs().commitCount();
        click("MissionManager.skipMission " + std::to_string(c.place));
        // A refused skip must not write anything, so the number of commits has to stay the same in
        // that case.
        EXPECT_EQ(game.prefs().commitCount(), commits + (c.skipped ? 1 : 0))
            << "the gems and the mission they replaced are saved together";
        EXPECT_EQ(wallet().totalGemCountSG(), c.left);
        if (!c.skipped) {
            EXPECT_EQ(slot(c.place), old);
            EXPECT_TRUE(up("shopUI")) << "the exchange shop opens instead";
            EXPECT_FALSE(up("missionUI"));
            continue;
        }
        EXPECT_FALSE(up("shopUI"));
        EXPECT_NE(slot(c.place), old);
        EXPECT_EQ(game.prefs().getFloat(keys::totalGemCount, -1), c.left);
        const MissionClass& was = mission(old);
        // A skipped mission is marked done just like a collected one and leaves the draw until the
        // pool is refilled. Only the track of its own place is changed.
        EXPECT_EQ(c.place == 0 ? was.doneDs : was.doneMs, true);
        EXPECT_EQ(c.place == 0 ? was.useDs : was.useMs, false);
        EXPECT_EQ(c.place == 0 ? was.didDs : was.didMs, 0);
        EXPECT_EQ(c.place == 0 ? was.countDs : was.countMs, target) << "a skip grows nothing";
        const MissionClass& now = mission(slot(c.place));
        EXPECT_TRUE(c.place == 0 ? now.activeDs && now.useDs : now.activeMs && now.useMs);
        EXPECT_EQ(game.prefs().getInt(c.place == 0 ? keys::missionDaily : c.place == 1 ? keys::missionOne
                                                                         : c.place == 2 ? keys::missionTwo
                                                                                        : keys::missionThree,
                                      -1),
                  slot(c.place));
    }
}

// ---------------------------------------------------------------- draws

TEST_F(Missions, AnExhaustedPoolRefillsAndTheDrawNeverStalls) {
    launch();
    MissionManager& m = missions();
    // Everything done or in a slot: the next slot draw refills.
    for (MissionClass& x : m.missions) x.doneMs = !x.useMs;
    m.randomMission();
    const int got = m.selectedMission;
    EXPECT_TRUE(got != m.missionOne && got != m.missionTwo && got != m.missionThree);
    EXPECT_NE(got, m.preselectedMission);
    int refilled = 0;
    for (const MissionClass& x : m.missions) refilled += x.doneMs ? 0 : 1;
    // The three missions in slots were not done to begin with. The refill clears the other 48,
    // which makes 51.
    EXPECT_EQ(refilled, 51) << "every mission not in a slot became eligible again";

    // One mission left, and it is the previous draw: the pool refills instead of drawing for ever.
    for (MissionClass& x : m.missions) x.doneMs = !x.useMs;
    // A draw may not repeat the one before it, so a pool holding only the previous draw is as good
    // as empty, although one mission in it is not done.
    const int last = got;
    mission(last).doneMs = false;
    m.selectedMission = last;
    m.randomMission();
    EXPECT_NE(m.selectedMission, last);
    EXPECT_FALSE(mission(m.selectedMission).useMs);
}

// ---------------------------------------------------------------- saved values

TEST_F(Missions, DamagedOrTamperedMissionKeysLoadAsSomethingSane) {
    // tamper changes the store between two launches, and expect looks at the game that was loaded
    // from it.
    struct Case {
        const char* what;
        std::function<void(PrefsStore&)> tamper;
        std::function<void(Missions&)> expect;
    };
    // A target is rebuilt as the catalogue's value times the multiplier, without its fraction: 200
    // times 1.2 is 240, and 5 times 1.1 is cut to 5. A multiplier below 1 or not a number counts
    // as 1, which leaves 200 and 300.
    const Case cases[] = {
        {"a multiplier of 1.2 rebuilds the target", [](PrefsStore& p) { p.setFloat("countMsMultiKeycollectcoins", 1.2f); },
         [](Missions& t) { EXPECT_EQ(t.mission(2).countMs, 240); }},
        {"1.1 of five truncates to five", [](PrefsStore& p) { p.setFloat("countMsMultiKeycollecthpmedicine", 1.1f); },
         [](Missions& t) { EXPECT_EQ(t.mission(4).countMs, 5); }},
        {"a multiplier below one or not a number", [](PrefsStore& p) {
             p.setFloat("countMsMultiKeycollectcoins", -3);
             p.setFloat("countDsMultiKeycollectcoins", std::nanf(""));
         },
         [](Missions& t) {
             EXPECT_EQ(t.mission(2).countMs, 200);
             EXPECT_EQ(t.mission(2).countDs, 300);
         }},
        {"negative progress", [](PrefsStore& p) { p.setFloat("didMsKeyjumptimes", -40); },
         [](Missions& t) { EXPECT_EQ(t.mission(8).didMs, 0); }},
        {"flags in any case", [](PrefsStore& p) { p.setString("doneMsKeyjumptimes", " TRUE "); },
         [](Missions& t) { EXPECT_TRUE(t.mission(8).doneMs); }},
        {"a slot holding no mission", [](PrefsStore& p) {
             // Neither 77 nor -4 is an id in the catalogue. Both places get a new mission, which
             // is also saved, so the next launch does not meet the bad number again.
             p.setInt(keys::missionTwo, 77);
             p.setInt(keys::missionDaily, -4);
         },
         [](Missions& t) {
             EXPECT_TRUE(t.slot(2) >= 0 && t.slot(2) < 51);
             EXPECT_TRUE(t.slot(0) >= 0 && t.slot(0) < 51);
             EXPECT_TRUE(t.mission(t.slot(2)).useMs);
             EXPECT_EQ(t.harness().prefs().getInt(keys::missionTwo, -1), t.slot(2));
         }},
        {"slot one missing while the others are there: all four drawn afresh",
         [](PrefsStore& p) { p.deleteKey(keys::missionOne); },
         [](Missions& t) {
             // A missing slot one is taken for a first start. The other three are given up with
             // it, and all four must again be different.
             const std::set<int> four{t.slot(1), t.slot(2), t.slot(3), t.slot(0)};
             EXPECT_EQ(four.size(), 4u);
             EXPECT_EQ(t.harness().prefs().getInt(keys::missionOne, -1), t.slot(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first launch makes sure that the store holds a full set of keys to damage. Rows
        // share one store, so what one row writes stays there for the next.
        game.relaunch();
        launch();
        c.tamper(game.prefs());
        // The change has to be on disk before the relaunch, or the game would load the values from
        // before it.
        ASSERT_TRUE(game.prefs().flush());
        game.relaunch();
        launch();
        c.expect(*this);
        // The panel still draws sane bars.
        game.frames(1);
        // Bars are checked after every row, because a bad target or bad progress would show as a
        // fill that is not a number or lies outside 0 to 1.
        for (const char* bar : {"contentOne", "contentTwo", "contentThree", "contentDaily"})
            EXPECT_TRUE(std::isfinite(fill(bar)) && fill(bar) >= 0 && fill(bar) <= 1) << bar;
    }
}

}  // namespace
}  // namespace lm
