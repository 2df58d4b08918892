// The whole loop around a run, driven as a player drives it: title screen, run, pause,
// countdown, death, revival, end-of-run screen, restart, the way home, and the wallet kept
// across launches.
#include <gtest/gtest.h>

#include <cmath>

#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/presentation.h"
#include "screens/audio_manager.h"
#include "game/screens_fixture.h"

namespace lm {
namespace {

class Loop : public ScreensTest {};

TEST_F(Loop, FromAFreshDataFolderThroughTwoRunsAndBackHome) {
    // Title screen of a fresh install: the cover hides 1.1 s after start over an empty wallet.
    game.seconds(1.05);
    EXPECT_TRUE(up("loadingUI"));
    game.seconds(0.1);
    EXPECT_FALSE(up("loadingUI"));
    EXPECT_TRUE(up("mainUI"));
    EXPECT_TRUE(up("scoreUI"));
    EXPECT_TRUE(up("worldPicture0"));
    EXPECT_EQ(text(wallet().totalCoinText), "0");
    EXPECT_EQ(text(wallet().totalGemText), "0");
    EXPECT_EQ(text(wallet().totalTaffyText), "0");

    // The run, paused with the back key and resumed through the countdown.
    startRun();
    EXPECT_FALSE(up("mainUI"));
    EXPECT_FALSE(up("scoreUI"));
    game.tap("Escape");
    game.frames(1);
    EXPECT_TRUE(up("pauseUI"));
    EXPECT_EQ(game.scene().time().timeScale, 0);
    const float pausedAt = player().meterCount;
    click("PauseMenu.resumeGame");
    EXPECT_FALSE(up("pauseUI"));
    EXPECT_TRUE(up("resumeUI"));
    game.frames(1);
    EXPECT_EQ(text(countdown().counterDown), "3");
    game.seconds(0.8);
    EXPECT_EQ(text(countdown().counterDown), "2");
    game.seconds(0.7);
    EXPECT_EQ(text(countdown().counterDown), "1");
    EXPECT_FALSE(player().runningSG());
    EXPECT_EQ(player().meterCount, pausedAt) << "the game time stands still during the countdown";
    game.seconds(0.6);
    EXPECT_FALSE(up("resumeUI"));
    EXPECT_EQ(game.scene().time().timeScale, 1);
    EXPECT_TRUE(player().runningSG());

    // First death: the free revive only.
    dieAndWaitForOffer();
    EXPECT_TRUE(up("freeRevive"));
    EXPECT_FALSE(up("payGemRevive"));
    EXPECT_FALSE(up("videoAdRevive"));
    click("RevivalMenu.freeReviveBtn");
    EXPECT_FALSE(up("revivalUI"));
    EXPECT_TRUE(player().runningSG());

    // Second death: no free revive any more; give up.
    dieAndWaitForOffer();
    EXPECT_FALSE(up("freeRevive"));
    EXPECT_TRUE(up("payGemRevive"));
    EXPECT_TRUE(up("videoAdRevive"));
    const float meters = player().meterCount;
    const float coins1 = counters().coinCountSG(), taffy1 = counters().taffyCountSG();
    const float candy1 = counters().candyCountSg();
    click("RevivalMenu.exitBtn");
    EXPECT_FALSE(up("revivalUI"));
    EXPECT_TRUE(up("deathUI"));
    EXPECT_FALSE(up("controlUI"));
    EXPECT_EQ(text(results().meterText), CounterText::shownText(meters));
    EXPECT_EQ(text(results().coinText), CounterText::shownText(coins1));
    EXPECT_EQ(text(results().taffyText), CounterText::shownText(taffy1));
    EXPECT_EQ(text(results().candyText), CounterText::shownText(candy1));
    EXPECT_EQ(up("doubleCoinBtn"), coins1 > 0);
    EXPECT_FALSE(usable("doubleCoinBtn")) << "no video is available";
    EXPECT_EQ(wallet().totalCoinCountSG(), coins1);
    EXPECT_EQ(wallet().totalTaffyCountSG(), taffy1);
    EXPECT_EQ(wallet().candyPoints[0], candy1);
    EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), coins1);
    EXPECT_FALSE(game.prefs().hasStagedWrites()) << "banking flushes the store";
    EXPECT_EQ(player().meterCount, 0) << "the course is reset behind the end-of-run screen";

    // Restart: the boost panel with fresh counters, and another run closed from the pause screen.
    click("DeathMenu.restartGame");
    EXPECT_FALSE(up("deathUI"));
    EXPECT_TRUE(up("ShopRunUI"));
    EXPECT_TRUE(up("controlUI"));
    EXPECT_EQ(counters().coinCountSG(), 0);
    click("ShopRunManager.runBtn");
    game.seconds(2.5);
    ASSERT_TRUE(player().runningSG());
    pause();
    const float coins2 = counters().coinCountSG(), taffy2 = counters().taffyCountSG();
    const float candy2 = counters().candyCountSg();
    click("PauseMenu.tomenuGame");
    EXPECT_FALSE(up("pauseUI"));
    EXPECT_TRUE(up("deathUI"));
    EXPECT_EQ(game.scene().time().timeScale, 1);
    EXPECT_EQ(text(results().coinText), CounterText::shownText(coins2));

    // Home: the title screen with the wallet grown by what both runs earned.
    click("DeathMenu.exitGame");
    EXPECT_FALSE(up("deathUI"));
    EXPECT_TRUE(up("mainUI"));
    EXPECT_TRUE(up("scoreUI"));
    EXPECT_TRUE(up("missionUI"));
    game.frames(1);
    const std::string coinsShown = CounterText::shownText(coins1 + coins2);
    const std::string taffyShown = CounterText::shownText(taffy1 + taffy2);
    ASSERT_GT(coins1 + coins2, 0) << "the runs picked up coins";
    EXPECT_EQ(text(wallet().totalCoinText), coinsShown);
    EXPECT_EQ(text(wallet().totalTaffyText), taffyShown);

    // Launched again on the same data folder: the same wallet.
    game.relaunch();
    launch();
    EXPECT_TRUE(up("mainUI"));
    EXPECT_EQ(text(wallet().totalCoinText), coinsShown);
    EXPECT_EQ(text(wallet().totalTaffyText), taffyShown);
    EXPECT_EQ(wallet().candyPoints[0], candy1 + candy2);
}

TEST_F(Loop, BankingCreditsOnlyTheWorldInPlayAndLeavesGems) {
    launch();
    ASSERT_TRUE(game.set("ScoreManager.totalGemCountSG", "7"));
    startRun();
    ASSERT_TRUE(game.set("WorldManager.worldNumber", "2"));
    pause();
    earn("37", "4", "12");  // what the run earned, closed at once
    click("PauseMenu.tomenuGame");
    EXPECT_EQ(wallet().totalCoinCountSG(), 37);
    EXPECT_EQ(wallet().totalTaffyCountSG(), 4);
    EXPECT_EQ(wallet().totalGemCountSG(), 7);
    for (int w = 0; w < ScoreManager::kWorlds; ++w) EXPECT_EQ(wallet().candyPoints[size_t(w)], w == 2 ? 12 : 0) << w;
    EXPECT_EQ(game.prefs().getFloat("candyPointsKey2", -1), 12);
    EXPECT_FALSE(game.prefs().hasKey("candyPointsKey0"));
}

TEST_F(Loop, GemReviveDoublesItsPriceWithinARunAndStartsOverAfterARestart) {
    reachSecondDeath("100");
    ASSERT_EQ(revival().gemToReviveStart, 5);

    struct Step {
        int price;
        float gemsAfter;
    };
    for (const Step& s : {Step{5, 95}, Step{10, 85}, Step{20, 65}}) {
        EXPECT_EQ(revival().gemToRevive, s.price);
        EXPECT_EQ(text(revival().gemToReviveText), std::to_string(s.price));
        EXPECT_TRUE(usable("payGemRevive"));
        click("RevivalMenu.payGemReviveBtn");
        EXPECT_FALSE(up("revivalUI"));
        EXPECT_TRUE(player().runningSG());
        EXPECT_EQ(wallet().totalGemCountSG(), s.gemsAfter);
        EXPECT_EQ(game.prefs().getFloat(keys::totalGemCount, -1), s.gemsAfter);
        EXPECT_FALSE(game.prefs().hasStagedWrites());
        dieAndWaitForOffer();
    }
    EXPECT_EQ(text(revival().gemToReviveText), "40");
    click("RevivalMenu.exitBtn");
    click("DeathMenu.restartGame");
    EXPECT_EQ(revival().gemToRevive, 5);
    EXPECT_EQ(text(revival().gemToReviveText), "5");

    // The new run offers the free revive again at its first death.
    click("ShopRunManager.runBtn");
    game.seconds(0.5);
    dieAndWaitForOffer();
    EXPECT_TRUE(up("freeRevive"));
    EXPECT_FALSE(up("payGemRevive"));
}

TEST_F(Loop, GemReviveWithTooFewGemsCannotBeHad) {
    reachSecondDeath("4");
    EXPECT_FALSE(usable("payGemRevive"));
    EXPECT_FALSE(game.click("RevivalMenu.payGemReviveBtn"));
    revival().payGemReviveBtn();  // even called directly, it does nothing
    EXPECT_TRUE(up("revivalUI"));
    EXPECT_EQ(wallet().totalGemCountSG(), 4);
    EXPECT_EQ(revival().gemToRevive, 5);
}

TEST_F(Loop, VideoRevivesOncePerRunAndDoubledCoinsCountTwice) {
    reachSecondDeath();
    // No video can be shown yet: the button is there but cannot be used.
    EXPECT_TRUE(up("videoAdRevive"));
    EXPECT_FALSE(game.click("RevivalMenu.videoAdReviveBtn"));
    // The ad controller calls this once a video has paid out.
    revival().ReviveEarnedReward();
    EXPECT_TRUE(player().runningSG());
    EXPECT_FALSE(up("revivalUI"));
    dieAndWaitForOffer();
    EXPECT_FALSE(up("videoAdRevive")) << "the video revive is had once per run";
    EXPECT_TRUE(up("payGemRevive"));

    earn("25", "0", "0");
    click("RevivalMenu.exitBtn");
    EXPECT_EQ(wallet().totalCoinCountSG(), 25);
    soundsSinceLastLook();
    results().DoubleCoinEarnedReward();
    EXPECT_TRUE(contains(soundsSinceLastLook(), "rewardSound"));
    EXPECT_EQ(text(results().coinText), "50");
    EXPECT_EQ(wallet().totalCoinCountSG(), 50);
    EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), 50);
    EXPECT_FALSE(up("doubleCoinBtn"));

    // After a restart the video revive is on offer again.
    click("DeathMenu.restartGame");
    EXPECT_TRUE(game.object("videoAdRevive").shownSelf());
}

TEST_F(Loop, ARunWithoutCoinsOffersNoDoubling) {
    launch();
    startRun();
    dieAndWaitForOffer();
    click("RevivalMenu.exitBtn");
    EXPECT_TRUE(up("deathUI"));
    EXPECT_EQ(text(results().coinText), "0");
    EXPECT_FALSE(up("doubleCoinBtn"));
}

TEST_F(Loop, CountdownRefusesTheBackKeyInItsFirstThirdOfASecond) {
    launch();
    startRun();
    game.tap("V");
    game.frames(1);
    ASSERT_TRUE(up("pauseUI"));
    click("PauseMenu.resumeGame");
    game.frames(2);

    // In the first third of a second neither the back key nor the pause button goes back.
    for (const char* key : {"Escape", "V"}) {
        game.tap(key);
        game.frames(1);
        EXPECT_TRUE(up("resumeUI")) << key;
        EXPECT_FALSE(up("pauseUI")) << key;
    }
    click("ResumeMenu.pauseBtn");
    EXPECT_TRUE(up("resumeUI"));
    ASSERT_LT(countdown().counterNumberCode, 3);
    ASSERT_GT(countdown().counterNumberCode, 2.5f);

    // After it the back key returns to the pause screen, and the next countdown starts from 3.
    game.seconds(0.3);
    ASSERT_LT(countdown().counterNumberCode, 2.5f);
    soundsSinceLastLook();
    game.tap("Escape");
    game.frames(1);
    EXPECT_FALSE(up("resumeUI"));
    EXPECT_TRUE(up("pauseUI"));
    EXPECT_TRUE(up("missionUI"));
    EXPECT_FALSE(up("pauseBtn"));
    EXPECT_TRUE(contains(soundsSinceLastLook(), "btnSound"));
    EXPECT_EQ(game.scene().time().timeScale, 0);
    game.frames(2);
    EXPECT_EQ(countdown().counterNumberCode, 3);
    EXPECT_EQ(text(countdown().counterDown), "3");

    // The pause screen's back key resumes at once, and the countdown's pause button works later.
    game.tap("Escape");
    game.frames(1);
    EXPECT_TRUE(up("resumeUI"));
    EXPECT_FALSE(up("pauseUI"));
    game.seconds(0.4);
    click("ResumeMenu.pauseBtn");
    EXPECT_TRUE(up("pauseUI"));
}

TEST_F(Loop, PauseHidesTheMissionButtonsAndTheDailyOnesComeBackOnlyWhileOpen) {
    launch();
    startRun();
    const char* slots[4] = {"getMissionsBtn", "oneSkipBtn", "twoSkipBtn", "threeSkipBtn"};
    const char* daily[2] = {"getDailyMissionBtn", "dailySkipBtn"};
    for (bool open : {true, false}) {
        ASSERT_TRUE(game.set("MissionManager.dailyMissionFlag", open ? "true" : "false"));
        pause();
        for (const char* b : slots) EXPECT_FALSE(game.object(b).shownSelf()) << b;
        for (const char* b : daily) EXPECT_FALSE(game.object(b).shownSelf()) << b;
        click("PauseMenu.resumeGame");
        for (const char* b : slots) EXPECT_TRUE(game.object(b).shownSelf()) << b;
        for (const char* b : daily) EXPECT_EQ(game.object(b).shownSelf(), open) << b;
        game.seconds(2.2);
        ASSERT_TRUE(player().runningSG());
    }
}

TEST_F(Loop, BackKeyOnTheRevivalOfferAndTheEndOfRunScreenLeavesAfterATenthOfASecond) {
    launch();
    startRun();
    dieAndWaitForOffer();
    soundsSinceLastLook();
    game.keyDown("Escape");
    game.frames(1);
    EXPECT_TRUE(contains(soundsSinceLastLook(), "btnSound"));
    game.keyUp("Escape");
    game.frames(3);
    EXPECT_TRUE(up("revivalUI"));
    game.seconds(0.1);
    EXPECT_FALSE(up("revivalUI"));
    EXPECT_TRUE(up("deathUI"));

    game.tap("V");
    game.frames(3);
    EXPECT_TRUE(up("deathUI"));
    game.seconds(0.1);
    EXPECT_FALSE(up("deathUI"));
    EXPECT_TRUE(up("mainUI"));
}

TEST_F(Loop, ABackKeyExitOverTakenByAButtonIsDropped) {
    launch();
    startRun();
    dieAndWaitForOffer();
    game.tap("Escape");
    game.frames(1);
    // The free revive is pressed before the deferred exit comes due: the run goes on.
    click("RevivalMenu.freeReviveBtn");
    game.seconds(0.3);
    EXPECT_TRUE(player().runningSG());
    EXPECT_FALSE(up("deathUI"));
}

TEST_F(Loop, GoingToTheBackgroundPausesARunningRunOnly) {
    Presentation* p = game.scene().service<Presentation>();
    ASSERT_TRUE(p && p->onAppPause);
    launch();
    p->onAppPause();
    EXPECT_FALSE(up("pauseUI")) << "nothing to pause on the title screen";
    startRun();
    p->onAppPause();
    EXPECT_TRUE(up("pauseUI"));
    EXPECT_EQ(game.scene().time().timeScale, 0);
    EXPECT_FALSE(player().runningSG());
    game.seconds(1);
    EXPECT_TRUE(up("pauseUI")) << "a paused run stays paused";
}

}  // namespace
}  // namespace lm
