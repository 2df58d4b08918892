// The daily free reward on the real scene: its door on the counter panel, the three gifts in
// their fixed order paid by videos, what the screen shows at each step, the day's run cleared at
// the first check after the next local midnight (and not before) whatever the clocks do, and the
// step kept across launches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "progression/free_reward_menu.h"
#include "../game/screens_fixture.h"

namespace lm {
namespace {

class FreeReward : public ScreensTest {
protected:
    FreeRewardMenu& gifts() { return game.find<FreeRewardMenu>("FreeRewardMenu"); }

    // A launch where every load of a video finds one.
    void launchWithVideos() {
        for (int i = 0; i < 12; ++i) line("ad script load ok 1");
        launch();
    }
    // One gift earned through its video, and the congratulation panel closed.
    void earnGift() {
        line("ad script show earn 2");
        click("FreeRewardMenu.watchVideoClick");
        game.seconds(0.2);
        ASSERT_TRUE(up("congRewardUI"));
        click("CongRewardMenu.exitBtn");
        game.frames(3);
    }
    // What the screen shows: per gift "W" its watch button, "L" its padlock, "T" its tick, "-"
    // none; then "/" and "R" for the gifts' panel or "C" for the come-tomorrow panel.
    std::string looks() {
        std::string s;
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            const bool w = up(("watchVideoBtn" + n).c_str()), l = up(("lockVideoBtn" + n).c_str()),
                       t = up(("finishIcon" + n).c_str());
            s += w + l + t > 1 ? '?' : w ? 'W' : l ? 'L' : t ? 'T' : '-';
        }
        return s + "/" + (up("rewardDialog") ? "R" : "") + (up("comeTomDialog") ? "C" : "");
    }
    // Back to the title from a run's end-of-run screen: one of the checks for a new day.
    void homeFromARun() {
        click("FreeRewardMenu.exitBtn");
        startRun();
        dieAndWaitForOffer();
        click("RevivalMenu.exitBtn");
        click("DeathMenu.exitGame");
        click("ScoreManager.FreeRewardBtn");
    }
};

TEST_F(FreeReward, TheThreeGiftsComeInTheirOrderAndTheScreenFollows) {
    launchWithVideos();
    EXPECT_TRUE(up("freeRewardBtn")) << "the door sits on the counter panel";
    click("ScoreManager.FreeRewardBtn");
    EXPECT_TRUE(up("freeRewardUI"));
    EXPECT_FALSE(up("mainUI"));
    EXPECT_FALSE(up("missionUI"));
    EXPECT_TRUE(up("scoreUI")) << "the balances stay in view";
    struct Step {
        const char* looks;
        float coins, gems;  // the wallet after this step's gift
    };
    const Step steps[] = {{"WLL/R", 50, 5}, {"TWL/R", 150, 15}, {"TTW/R", 300, 30}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("gift " + std::to_string(i + 1));
        EXPECT_EQ(gifts().dailyRewardNumber, i);
        EXPECT_EQ(looks(), steps[i].looks);
        EXPECT_EQ(text("giftsLeftText"), std::to_string(3 - i)) << "the door's count";
        earnGift();
        EXPECT_EQ(wallet().totalCoinCountSG(), steps[i].coins);
        EXPECT_EQ(wallet().totalGemCountSG(), steps[i].gems);
        EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), steps[i].coins);
        EXPECT_EQ(game.prefs().getFloat(keys::totalGemCount, -1), steps[i].gems);
        EXPECT_EQ(game.prefs().getInt(keys::dailyRewardNumber, -1), i + 1);
    }
    EXPECT_EQ(looks(), "---/C");
    EXPECT_FALSE(up("giftsLeftBadge")) << "no count once none is left";
    // All three had: another payout (a video reported twice, a stray call) brings nothing.
    gifts().DailyEarnedReward();
    EXPECT_EQ(gifts().dailyRewardNumber, 3);
    EXPECT_EQ(wallet().totalCoinCountSG(), 300);
    EXPECT_EQ(wallet().totalGemCountSG(), 30);

    // Kept across a launch, and the screen shows it.
    game.relaunch();
    launch();
    EXPECT_EQ(gifts().dailyRewardNumber, 3);
    click("ScoreManager.FreeRewardBtn");
    EXPECT_EQ(looks(), "---/C");
}

TEST_F(FreeReward, TheStepLoadsFromTheSaveInRange) {
    struct Case {
        const char* kind;
        const char* value;
        int step;
        const char* looks;
    } cases[] = {{"int", "1", 1, "TWL/R"}, {"int", "2", 2, "TTW/R"}, {"int", "3", 3, "---/C"},
                 {"int", "7", 0, "WLL/R"}, {"int", "-2", 0, "WLL/R"}, {"text", "lots", 0, "WLL/R"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        if (std::string(c.kind) == "int")
            game.prefs().setInt(keys::dailyRewardNumber, std::stoi(c.value));
        else
            game.prefs().setString(keys::dailyRewardNumber, c.value);
        // A wait that is still running, so that the new-day check leaves the step alone.
        game.prefs().setString(keys::timeTillNextDayReward, "3600000");
        game.prefs().setString(keys::timeSavedBootReward, "0");
        game.prefs().setString(keys::timeSavedSystemReward, std::to_string(int64_t(1741946400) * 1000));
        game.prefs().flush();
        game.relaunch();
        launch();
        EXPECT_EQ(gifts().dailyRewardNumber, c.step);
        click("ScoreManager.FreeRewardBtn");
        EXPECT_EQ(looks(), c.looks);
    }
}

// The day's gifts start again at the first check after the next local midnight, counted from the
// first gift of the day: the boot clock decides while the machine runs, the wall clock across a
// restart and where there is no boot clock.
TEST_F(FreeReward, TheGiftsComeBackAfterMidnightAndNotBefore) {
    enum Check { None, Relaunch, HomeFromARun };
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
    // The first gift is had at 23:30 and the other two at 23:50, unless a case says otherwise.
    const Case cases[] = {
        {"running: half an hour on the boot clock",
         true,
         {{"clock advance 590", HomeFromARun, false}, {"clock advance 20", HomeFromARun, true}}},
        {"running, the wall clock a day forward: still the boot clock's half hour",
         true,
         {{"clock set 2025-03-16T08:00", HomeFromARun, false}, {"clock advance 600", Relaunch, true}}},
        {"off at 23:55, on the next morning",
         true,
         {{"clock advance 300", None, false}, {"clock set 2025-03-15T07:00", None, false}, {"clock reboot", Relaunch, true}}},
        {"restarted before midnight: the rest of the wait on the boot clock",
         true,
         {{"clock reboot", Relaunch, false}, {"clock advance 590", Relaunch, false}, {"clock advance 20", Relaunch, true}}},
        {"no boot clock: the wall clock past midnight",
         false,
         {{"clock advance 590", Relaunch, false}, {"clock set 2025-03-15T00:00:01", HomeFromARun, true}}},
        {"no boot clock: the wall clock set back before the first gift",
         false,
         {{"clock set 2025-03-14T20:00", Relaunch, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.prefs().deleteAll();
        GameHarness::markFirstLaunchDone(game.prefs());
        game.prefs().flush();
        game.clock().setHasBootClock(c.bootClock);
        game.clock().setBootMillis(3600000);
        line("clock set 2025-03-14T23:30");
        game.relaunch();
        launchWithVideos();
        click("ScoreManager.FreeRewardBtn");
        earnGift();
        line("clock advance 1200");  // 23:50
        earnGift();
        earnGift();
        ASSERT_EQ(gifts().dailyRewardNumber, 3);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.clockLine);
            line(s.clockLine);
            if (s.check == None) continue;
            if (s.check == Relaunch) {
                game.relaunch();
                launchWithVideos();
                click("ScoreManager.FreeRewardBtn");
            } else {
                homeFromARun();
            }
            EXPECT_EQ(gifts().dailyRewardNumber, s.back ? 0 : 3);
            EXPECT_EQ(looks(), s.back ? "WLL/R" : "---/C");
            EXPECT_EQ(game.prefs().getInt(keys::dailyRewardNumber, -1), s.back ? 0 : 3);
        }
    }
}

// Only the first gift has only today: a day with one gift had starts the next from the first.
TEST_F(FreeReward, GiftsLeftOverAreNotCarriedIntoTheNextDay) {
    line("clock set 2025-03-14T18:00");
    game.relaunch();
    launchWithVideos();
    click("ScoreManager.FreeRewardBtn");
    earnGift();
    EXPECT_EQ(looks(), "TWL/R");
    line("clock advance 21600");  // 00:00 on both clocks
    game.relaunch();
    launch();
    click("ScoreManager.FreeRewardBtn");
    EXPECT_EQ(gifts().dailyRewardNumber, 0);
    EXPECT_EQ(looks(), "WLL/R");
}

TEST_F(FreeReward, TheScreenOpensOverSideScreensAndClosesBackToTheTitle) {
    launch();
    // From the shop: the shop closes.
    click("MainMenu.shopBtn");
    click("ScoreManager.FreeRewardBtn");
    EXPECT_TRUE(up("freeRewardUI"));
    EXPECT_FALSE(up("shopUI"));
    // Its close button.
    click("FreeRewardMenu.exitBtn");
    EXPECT_FALSE(up("freeRewardUI"));
    EXPECT_TRUE(up("mainUI"));
    EXPECT_TRUE(up("scoreUI"));
    EXPECT_TRUE(up("missionUI"));
    // The back key, a tenth of a second after it is let go.
    click("ScoreManager.FreeRewardBtn");
    game.keyDown("Escape");
    game.frames(2);
    game.keyUp("Escape");
    game.frames(2);
    EXPECT_TRUE(up("freeRewardUI"));
    game.seconds(0.1);
    EXPECT_FALSE(up("freeRewardUI"));
    EXPECT_TRUE(up("mainUI"));
    EXPECT_FALSE(up("exitUI")) << "the title screen does not answer that key as well";
    // A coin pill of the counter panel leads from it into the exchange.
    click("ScoreManager.FreeRewardBtn");
    click("ScoreManager.BuyCoinBtn");
    EXPECT_FALSE(up("freeRewardUI"));
    EXPECT_TRUE(up("vipShopUI"));
    // Without a video the watch button is there but cannot be used.
    click("ScoreManager.FreeRewardBtn");
    EXPECT_TRUE(up("watchVideoBtn0"));
    EXPECT_FALSE(game.click("FreeRewardMenu.watchVideoClick"));
    EXPECT_EQ(gifts().dailyRewardNumber, 0);
}

}  // namespace
}  // namespace lm
