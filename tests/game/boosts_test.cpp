// The boost panel before a run, clicked as a player clicks it: buying each boost with enough and
// with too few coins, the boosts running from the run's first frame with their rings, the course
// holding back powerups of a boosted kind, the spend reported to missions, and the run reset.
#include <functional>
#include <map>
#include <string>

#include "core/saved_keys.h"
#include "core/timer_ui_manager.h"
#include "course/powerup_generator.h"
#include "course/rock_generator.h"
#include "platform/particle_emitter.h"
#include "platform/prefs_store.h"
#include "progression/mission_manager.h"
#include "progression/shop_run_manager.h"
#include "powerup_placing.h"
#include "screens_fixture.h"

namespace lm {
namespace {

// One row ties together the three ways a boost is named: its index in the shop's arrays, the scene
// object of its ring and the word its course copies are counted under. Rows stand in index order,
// because one test picks its row with boostCases()[kind] and not by searching for the index.
struct BoostCase {
    int index;
    const char* name;
    const char* ring;
    const char* courseWord;  // in the names of the course's copies of this kind
    // Reads the effect on the character itself. The shop keeps a flag of its own, read with
    // boostFlag, and the two can differ: after a death the magnet is off here while the shop's
    // flag stays on.
    std::function<bool(PlayerController&)> on;
};

// The list is a function static, built on the first call and returned by reference, so the row
// references held in the test loops stay valid for the whole test.
const std::vector<BoostCase>& boostCases() {
    static const std::vector<BoostCase> cases = {
        {0, "shield", "shieldUIManager", "shield",
         [](PlayerController& p) { return p.shieldObject->shownSelf() && p.shieldNumberCode > 0; }},
        {1, "ghost", "ghostUIManager", "ghost", [](PlayerController& p) { return p.ghostFlag; }},
        {2, "magnet", "magnetUIManager", "magnet", [](PlayerController& p) { return p.magnetFlag; }},
        {3, "double coins", "doublecoinUIManager", "doublecoin", [](PlayerController& p) { return p.doublecoinFlag; }},
        {4, "unlimited energy", "nomanaUIManager", "nomana", [](PlayerController& p) { return p.nomanaFlag; }},
        {5, "sweet candy", "sweetcandyUIManager", "sweetcandy", [](PlayerController& p) { return p.sweetcandyFlag; }},
    };
    return cases;
}

// The helpers look their object up on every call, so the loops that relaunch the game after each
// case carry no reference over from the launch before.
class Boosts : public ScreensTest {
protected:
    ShopRunManager& shop() { return game.find<ShopRunManager>("ShopRunManager"); }
    MissionManager& missions() { return game.find<MissionManager>("MissionManager"); }
    PowerupGenerator& gen() { return game.find<PowerupGenerator>("PowerupGenerator"); }
    TimerUIManager& ring(const char* name) { return game.find<TimerUIManager>(name); }
    UiButton& buyControl(int i) { return *shop().shopRunBtns[size_t(i)]; }
    // The sprite tells whether the boost can be afforded, not whether it can be pressed: a grey
    // control still takes a click.
    SpriteId look(int i) { return buyControl(i).object().get<UiImage>()->sprite; }
    static std::string buy(int i) { return "ShopRunManager.buyBeforeRun " + std::to_string(i); }

    // Sets the whole balance and does not add to it, so a loop needs no clean-up of coins between
    // cases. A failed ASSERT in a helper like this one leaves only the helper, and the test goes
    // on.
    void coins(float n) { ASSERT_TRUE(game.set("ScoreManager.totalCoinCountSG", std::to_string(n))); }
    void openPanel() {
        click("MainMenu.runButton");
        game.frames(1);
        ASSERT_TRUE(up("ShopRunUI"));
    }
    // The panel's run button, then frame by frame up to the first frame of the run.
    void go() {
        click("ShopRunManager.runBtn");
        // Stops at the first running frame, so the caller sees the boosts as they are at the very
        // start. The limit of 60 frames makes a run that never starts fail at the check below
        // instead of hanging.
        for (int i = 0; i < 60 && !player().runningSG(); ++i) game.frames(1);
        ASSERT_TRUE(player().runningSG());
    }
    // Coin spends reported to missions since the last look (identifier 0 with the price).
    std::vector<float> spendsReported() {
        std::vector<float> spends;
        for (const auto& r : missions().reports)
            if (r.kind == 'a' && r.number == 0) spends.push_back(r.value);
        // Drops every report, not only the coin spends, so the next call sees just what came after
        // this one.
        missions().reports.clear();
        return spends;
    }
    // The kinds the course places ahead of the character over n requests.
    std::map<std::string, int> placeCourse(int n) {
        // Requests are made 80 ahead of the character. The result is keyed by course word, and a
        // kind that was never placed has no key, which the tests use by counting keys.
        return placePowerups(gen(), {player().object().position().x + 80, 20, 0}, n);
    }
    // The character runs on the spot, with no water or rock coming for it.
    void standStill() {
        // Only the speed goes to zero; the run itself stays on, so boost times keep counting down.
        // Without this a test that waits out a whole boost could lose the character to a pit, the
        // water or a rock first.
        player().moveSpeed = 0;
        game.object("WaterController").hide();
        game.find<RockGenerator>("RockGenerator").stopAllRoutines();
    }
    // Ends the run from the pause screen and goes back to the boost panel.
    void restartFromPause() {
        // Leaves the game on the boost panel with no run started, so a caller that wants the next
        // run calls go() afterwards.
        pause();
        click("PauseMenu.tomenuGame");
        game.frames(1);
        click("DeathMenu.restartGame");
        game.frames(1);
        ASSERT_TRUE(up("ShopRunUI"));
    }
};

TEST_F(Boosts, ThePanelShowsEachBoostsPriceAndDurationFromTheSceneData) {
    launch();
    openPanel();
    ShopRunManager& s = shop();
    // Stops the test here on a wrong count, since the loop below indexes the shop's lists from 0
    // to 5.
    ASSERT_EQ(s.shopRunBtns.size(), 6u);
    for (const BoostCase& c : boostCases()) {
        EXPECT_GT(s.powerupCost[size_t(c.index)], 0) << c.name;
        EXPECT_GT(s.boostTimeSec(c.index), 0) << c.name;
        EXPECT_EQ(text(s.priceTexts[size_t(c.index)]), std::to_string(s.powerupCost[size_t(c.index)])) << c.name;
        // The text is a number followed by the unit, such as "10 s". The last two characters are
        // checked as the unit, then stof reads 10 and stops at the space.
        const std::string lasts = text(s.durationTexts[size_t(c.index)]);
        EXPECT_EQ(lasts.substr(lasts.size() - 2), " s") << c.name;
        EXPECT_EQ(std::stof(lasts), s.boostTimeSec(c.index)) << c.name;
        EXPECT_FALSE(s.boughtMarks[size_t(c.index)]->shownSelf()) << c.name;
    }
    EXPECT_EQ(text(s.coinText), "0");
}

TEST_F(Boosts, EachBoostBoughtWithItsPriceRunsFromTheFirstFrameWithItsRing) {
    for (const BoostCase& c : boostCases()) {
        SCOPED_TRACE(c.name);
        launch();
        const int price = shop().powerupCost[size_t(c.index)];
        // Exactly the price is the lowest balance that must still buy, so a comparison that
        // wrongly asked for more than the price would fail here.
        coins(float(price));
        openPanel();
        EXPECT_EQ(look(c.index), shop().activeBtnSprite);
        click(buy(c.index).c_str());
        EXPECT_FLOAT_EQ(wallet().totalCoinCountSG(), 0) << "exactly the price leaves nothing";
        // The fallback of -1 makes a missing key fail, where a fallback of 0 would look like a
        // saved empty balance.
        EXPECT_FLOAT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), 0) << "the balance is saved";
        EXPECT_FALSE(game.prefs().hasStagedWrites()) << "and flushed at once";
        EXPECT_EQ(spendsReported(), std::vector<float>{float(price)}) << "the spend counts for the missions";
        EXPECT_TRUE(shop().activePowerups[size_t(c.index)]);
        EXPECT_FALSE(buyControl(c.index).interactable()) << "bought once per run";
        EXPECT_FLOAT_EQ(buyControl(c.index).object().get<UiImage>()->color.a, 0.5f);
        // The balance is now 0, which would grey a control not yet bought; a bought one is told
        // apart by its half-transparent image instead.
        EXPECT_EQ(look(c.index), shop().activeBtnSprite) << "a bought boost keeps its look";
        EXPECT_TRUE(up(("boostBought" + std::to_string(c.index)).c_str()));
        EXPECT_EQ(text(shop().coinText), "0");
        EXPECT_FALSE(c.on(player())) << "nothing before the run starts";

        // Called only to throw away the sounds of the clicks and the purchase, so a powerup sound
        // found below belongs to the start of the run.
        soundsSinceLastLook();
        go();
        EXPECT_TRUE(c.on(player())) << "on in the run's first frame";
        EXPECT_TRUE(shop().boostFlag(c.index));
        EXPECT_TRUE(ring(c.ring).effectObj->shownSelf());
        EXPECT_FLOAT_EQ(ring(c.ring).effectTimerMaxSG(), shop().boostTimeSec(c.index)) << "for the boost's own time";
        // The tolerance leaves room for the little time the ring may already have lost by this
        // frame.
        EXPECT_NEAR(ring(c.ring).effectImage->fillAmount(), 1, 0.02f);
        EXPECT_TRUE(player().powerupPS->isPlaying());
        EXPECT_TRUE(contains(soundsSinceLastLook(), "powerupSound"));

        // Run on the spot until the boost's time is up: its flag clears with its effect.
        standStill();
        // The two waits bracket the end: for a boost of 10 s the flag is checked at about 9.8 s
        // and again at about 10.2 s.
        game.seconds(shop().boostTimeSec(c.index) - 0.2);
        EXPECT_TRUE(shop().boostFlag(c.index)) << "still on just before its end";
        game.seconds(0.4);
        EXPECT_FALSE(shop().boostFlag(c.index));
        EXPECT_FALSE(c.on(player()));
        game.relaunch();
    }
}

TEST_F(Boosts, TooFewCoinsBuyNothingAndTheRunStartsPlain) {
    for (const BoostCase& c : boostCases()) {
        SCOPED_TRACE(c.name);
        launch();
        const int price = shop().powerupCost[size_t(c.index)];
        // One coin short is the closest balance that must be refused, the other side of the exact
        // price tested above.
        coins(float(price - 1));
        openPanel();
        EXPECT_EQ(look(c.index), shop().grayBtnSprite);
        click(buy(c.index).c_str());  // the control can be pressed; it only does nothing
        EXPECT_FLOAT_EQ(wallet().totalCoinCountSG(), float(price - 1));
        EXPECT_TRUE(spendsReported().empty());
        EXPECT_FALSE(shop().activePowerups[size_t(c.index)]);
        EXPECT_TRUE(buyControl(c.index).interactable());
        soundsSinceLastLook();
        go();
        EXPECT_FALSE(c.on(player()));
        EXPECT_FALSE(shop().boostFlag(c.index));
        EXPECT_FALSE(ring(c.ring).effectObj->shownSelf());
        EXPECT_FALSE(contains(soundsSinceLastLook(), "powerupSound"));
        game.relaunch();
    }
}

TEST_F(Boosts, BuyingTheOnlyAffordableBoostGreysTheOthersAndItCannotBeBoughtTwice) {
    launch();
    coins(150 + 60);  // double coins, with 60 left over
    openPanel();
    // The sums in this test rest on this price: 210 less 150 leaves 60. If the scene data changes,
    // the test stops here and not at a confusing balance later.
    ASSERT_EQ(shop().powerupCost[3], 150);
    click(buy(3).c_str());
    EXPECT_FLOAT_EQ(wallet().totalCoinCountSG(), 60);
    for (int i = 0; i < 6; ++i) {
        if (i == 3) continue;
        EXPECT_EQ(look(i), shop().grayBtnSprite) << "boost " << i << " is now out of reach";
    }
    EXPECT_EQ(look(3), shop().activeBtnSprite);
    // Uses game.click directly because its result is the point here: false means the press was not
    // taken.
    EXPECT_FALSE(game.click(buy(3))) << "a bought control is not usable";
    // With 1000 coins the price is covered again, so a refusal can only come from the boost being
    // bought already.
    coins(1000);
    shop().buyBeforeRun(3);  // even called directly, the second purchase is refused
    EXPECT_FLOAT_EQ(wallet().totalCoinCountSG(), 1000);
    // A single entry covers both attempts, so the refused purchase was not reported either.
    EXPECT_EQ(spendsReported(), std::vector<float>{150});
    // Indexes just below, just above and far beyond the valid range, tried with enough coins that
    // the balance would show a purchase.
    for (int bad : {-1, 6, 99}) shop().buyBeforeRun(bad);
    EXPECT_FLOAT_EQ(wallet().totalCoinCountSG(), 1000) << "no boost outside 0 to 5";
}

TEST_F(Boosts, SeveralBoostsStartTogetherAndTheRunResetClearsThem) {
    launch();
    // The three boosts cost 200, 120 and 150, 470 together, so none of the purchases is held back
    // by the balance.
    coins(2000);
    openPanel();
    for (int i : {0, 2, 4}) click(buy(i).c_str());
    EXPECT_EQ(spendsReported(), (std::vector<float>{200, 120, 150}));
    go();
    EXPECT_TRUE(shop().shieldFlag && shop().magnetFlag && shop().nomanaFlag);
    EXPECT_FALSE(shop().ghostFlag || shop().doublecoinFlag || shop().sweetcandyFlag);

    restartFromPause();
    // Goes through all six, not only the three bought, so a reset that disturbed an unbought boost
    // would show as well.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(shop().activePowerups[size_t(i)]) << i;
        EXPECT_FALSE(shop().boostFlag(i)) << i;
        EXPECT_TRUE(buyControl(i).interactable()) << i;
        EXPECT_FLOAT_EQ(buyControl(i).object().get<UiImage>()->color.a, 1) << i;
        EXPECT_FALSE(up(("boostBought" + std::to_string(i)).c_str())) << i;
    }
    // Starts a second run without buying anything, so an effect seen now could only be left over
    // from the first.
    go();
    EXPECT_FALSE(player().magnetFlag) << "boosts last one run";
}

TEST_F(Boosts, BoostsBoughtForARunLeftBeforeItStartsAreLostWithTheirCoins) {
    launch();
    coins(500);
    openPanel();
    click(buy(2).c_str());
    shop().resetOnRun();  // the run reset before the run button
    EXPECT_FALSE(shop().activePowerups[2]);
    // 500 less the magnet's 120: the reset clears the purchase but pays nothing back.
    EXPECT_FLOAT_EQ(wallet().totalCoinCountSG(), 380);
    go();
    EXPECT_FALSE(player().magnetFlag);
}

TEST_F(Boosts, TheCourseHoldsBackTheBoostedKindUntilItsBoostEnds) {
    for (const BoostCase& c : boostCases()) {
        SCOPED_TRACE(c.name);
        launch();
        coins(float(shop().powerupCost[size_t(c.index)]));
        openPanel();
        click(buy(c.index).c_str());
        go();
        standStill();
        // Many requests are made so that a missing kind means it was held back and not merely
        // unlucky, and so that the other five all have their chance to appear.
        std::map<std::string, int> during = placeCourse(240);
        EXPECT_EQ(during.count(c.courseWord), 0u) << "none of its kind while the boost lasts";
        EXPECT_EQ(during.size(), 5u) << "the other kinds still come";
        game.seconds(shop().boostTimeSec(c.index) + 0.2);
        ASSERT_FALSE(shop().boostFlag(c.index));
        // Indexing the map gives 0 for a kind that was not placed, so a missing kind fails the
        // check cleanly.
        EXPECT_GT(placeCourse(240)[c.courseWord], 0) << "and again once it has ended";
        game.relaunch();
    }
}

TEST_F(Boosts, ABoostThatTheDeathEndsLetsItsKindBackOnTheCourse) {
    // Shield, endless energy and sweet candy end at a death and are not started again.
    for (int kind : {0, 4, 5}) {
        const BoostCase& c = boostCases()[size_t(kind)];
        SCOPED_TRACE(c.name);
        launch();
        coins(float(shop().powerupCost[size_t(kind)]));
        openPanel();
        click(buy(kind).c_str());
        go();
        standStill();
        game.seconds(1);
        // Confirms the boost is still running before the death, so the cleared flag below is not
        // taken from a boost that never started.
        ASSERT_TRUE(shop().boostFlag(kind));
        dieAndWaitForOffer();
        EXPECT_FALSE(shop().boostFlag(kind));
        click("RevivalMenu.freeReviveBtn");
        game.seconds(6);
        EXPECT_GT(placeCourse(240)[c.courseWord], 0) << "its kind comes again after the revival";
        game.relaunch();
    }
}

TEST_F(Boosts, AMagnetBoostStillRunningAtDeathComesBackInFullWithTheRevival) {
    launch();
    coins(120);
    openPanel();
    click(buy(2).c_str());
    go();
    // Uses up part of the boost, so a revival that only carried on with the remaining time would
    // fall short of the full time checked at the end.
    game.seconds(3);
    ASSERT_TRUE(shop().magnetFlag);
    dieAndWaitForOffer();
    EXPECT_FALSE(player().magnetFlag) << "death ends the magnet";
    // The shop's flag outlives the character's, and the revival brings back a boost whose flag is
    // still set. Shield, unlimited energy and sweet candy lose this flag at death.
    EXPECT_TRUE(shop().magnetFlag) << "but the boost is not over";
    click("RevivalMenu.freeReviveBtn");
    game.frames(1);
    EXPECT_TRUE(player().magnetFlag);
    EXPECT_FLOAT_EQ(ring("magnetUIManager").effectTimerMaxSG(), shop().magnetTimeSec);
    // The maximum alone would not show a restart, so the time left is compared too, with a small
    // allowance for the frame that has passed.
    EXPECT_NEAR(ring("magnetUIManager").effectTimeSG(), shop().magnetTimeSec, 0.05f);
}

}  // namespace
}  // namespace lm
