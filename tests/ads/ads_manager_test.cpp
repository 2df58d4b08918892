// Rewarded videos on the real scene, driven through the driver's `ad` lines and the screens'
// buttons: the two slots kept loaded, every reward name paid once by an earned video and never by
// one closed early, failed loads retried, the video buttons usable exactly while a video is
// ready, the congratulation panel, and a game killed between the reward and its payout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "app/script.h"
#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/scripted_rewarded_ad.h"
#include "progression/free_reward_menu.h"
#include "progression/mission_manager.h"
#include "../game/screens_fixture.h"

namespace lm {
namespace {

// The nine video buttons, by their objects.
const char* const kVideoButtons[] = {"videoAdRevive",      "doubleCoinBtn",      "taffyCoinBtn",
                                     "taffyGemBtn",        "watchVideoBtn0",     "watchVideoBtn1",
                                     "watchVideoBtn2",     "getMissionVideoBtn", "getDailyMissionVideoBtn"};

class RewardedVideos : public ScreensTest {
public:  // the reward table reaches the game through these
    using ScreensTest::click;
    using ScreensTest::dieAndWaitForOffer;
    using ScreensTest::earn;
    using ScreensTest::game;
    using ScreensTest::launch;
    using ScreensTest::line;
    using ScreensTest::player;
    using ScreensTest::reachSecondDeath;
    using ScreensTest::results;
    using ScreensTest::startRun;
    using ScreensTest::text;
    using ScreensTest::up;
    using ScreensTest::wallet;

    AdsManager& ads() { return game.find<AdsManager>("AdsManager"); }
    MissionManager& missions() { return game.find<MissionManager>("MissionManager"); }
    FreeRewardMenu& gifts() { return game.find<FreeRewardMenu>("FreeRewardMenu"); }
    ScriptedRewardedAdSdk& sdk() { return dynamic_cast<ScriptedRewardedAdSdk&>(game.session().ads()); }

    // A fresh launch whose two slots load in their first frames.
    void launchLoaded() {
        line("ad script load ok 1");
        line("ad script load ok 1");
        launch();
    }
    // Taffy held, and saved as banking a run saves it.
    void holdTaffy(float taffy) {
        wallet().totalTaffyCountSG(taffy);
        game.prefs().setFloat(keys::totalTaffyCount, taffy);
        game.prefs().flush();
    }
    int usableCount() {
        int n = 0;
        for (const char* b : kVideoButtons) n += usable(b) ? 1 : 0;
        return n;
    }
    // Every mission of the three slots, or the daily one, done as reports would do it.
    void completeSlots() {
        for (int id : {missions().missionOne, missions().missionTwo, missions().missionThree})
            missions().doAddMission(id, 1e6f);
        game.frames(1);
    }
    void completeDaily() {
        missions().doAddMission(missions().missionDaily, 1e6f);
        game.frames(1);
    }
};

// ---------------------------------------------------------------- loading and the buttons

TEST_F(RewardedVideos, BothSlotsLoadFromTheConfiguredUnitAndTheButtonsFollowWhatIsLoaded) {
    // Nothing is loaded yet: the loads are under way.
    launch();
    EXPECT_EQ(usableCount(), 0);
    const std::vector<std::string> start(sdk().calls().begin(), sdk().calls().begin() + 5);
    EXPECT_EQ(start, (std::vector<std::string>{"initialize", "create ad1 lollimere-rewarded-video", "load ad1",
                                                "create ad2 lollimere-rewarded-video", "load ad2"}));

    game.relaunch();
    line("ad script load ok 2");  // slot one only; slot two stays loading
    launch();
    EXPECT_EQ(usableCount(), 9) << "one loaded video makes all nine usable";
    // Shown while the other slot is still loading: nothing is left, so none is usable.
    click("ScoreManager.FreeRewardBtn");
    line("ad script show close 2");
    click("FreeRewardMenu.watchVideoClick");
    EXPECT_EQ(usableCount(), 0);
    line("ad script load ok 3");  // the new object of slot one, asked for as the video closes
    game.frames(2);
    EXPECT_EQ(usableCount(), 0) << "closed, and the reload is on its way";
    game.frames(3);
    EXPECT_EQ(usableCount(), 9);
}

TEST_F(RewardedVideos, WithBothLoadedTheSlotsTakeTurnsAndTheButtonsStayUsable) {
    launchLoaded();
    click("ScoreManager.FreeRewardBtn");
    sdk().clearCalls();
    line("ad script show close 1");
    click("FreeRewardMenu.watchVideoClick");
    EXPECT_EQ(usableCount(), 9) << "the other slot is still loaded";
    game.frames(2);
    line("ad script show close 1");
    click("FreeRewardMenu.watchVideoClick");
    EXPECT_EQ(usableCount(), 0) << "slot one is reloading, slot two is up";
    game.frames(2);
    std::vector<std::string> shows;
    for (const std::string& c : sdk().calls())
        if (c.rfind("show", 0) == 0) shows.push_back(c);
    EXPECT_EQ(shows, (std::vector<std::string>{"show ad1", "show ad2"}));
}

TEST_F(RewardedVideos, AFailedLoadIsAskedAgainEveryFiveSecondsUntilItLoads) {
    // Slot one fails twice and loads at its second retry; slot two fails once and then stays
    // loading. Retries of both slots come in the same frame, slot one first.
    for (const char* l : {"load fail 1", "load fail 1", "load fail 1", "load fail 1", "load ok 1"}) line(std::string("ad script ") + l);
    game.frames(2);  // scene start, then the failures
    const size_t loads = sdk().calls().size();
    game.seconds(4.9);
    EXPECT_EQ(sdk().calls().size(), loads) << "no retry before five seconds";
    EXPECT_EQ(usableCount(), 0);
    game.seconds(0.2);
    EXPECT_EQ(sdk().calls().size(), loads + 4) << "a new object and a load for each slot";
    EXPECT_EQ(usableCount(), 0);
    game.seconds(5.1);
    EXPECT_EQ(usableCount(), 9);
    EXPECT_EQ(sdk().loadsScripted(), 0u);
}

TEST_F(RewardedVideos, RetriesGoOnWhileTheGameIsPaused) {
    line("ad script load fail 1");
    line("ad script load fail 1");
    launch();
    startRun();
    pause();
    line("ad script load ok 1");
    game.seconds(5.2);
    EXPECT_EQ(usableCount(), 9);
}

// ---------------------------------------------------------------- rewards

struct RewardCase {
    const char* name;
    // Brings the screen with the video button up and sets the balances the reward works on.
    std::function<void(RewardedVideos&)> open;
    const char* handler;
    // Checks the reward was paid (true) or not (false), from the state before the video.
    std::function<void(RewardedVideos&, bool paid)> check;
    bool congratulates;
};

struct Wallet {
    float coins, gems, taffy;
};

std::vector<RewardCase> rewardCases(Wallet& before) {
    auto snap = [&before](RewardedVideos& t) {
        before = {t.wallet().totalCoinCountSG(), t.wallet().totalGemCountSG(), t.wallet().totalTaffyCountSG()};
    };
    auto wallet = [&before](RewardedVideos& t, bool paid, float coins, float gems, float taffy) {
        EXPECT_EQ(t.wallet().totalCoinCountSG(), before.coins + (paid ? coins : 0));
        EXPECT_EQ(t.wallet().totalGemCountSG(), before.gems + (paid ? gems : 0));
        EXPECT_EQ(t.wallet().totalTaffyCountSG(), before.taffy + (paid ? taffy : 0));
        EXPECT_EQ(t.game.prefs().getFloat(keys::totalCoinCount, 0), t.wallet().totalCoinCountSG());
    };
    // The exchange's taffy page with that much taffy held.
    auto exchange = [snap](float taffy) {
        return [snap, taffy](RewardedVideos& t) {
            t.launch();
            t.holdTaffy(taffy);
            t.click("MainMenu.shopBtn");
            t.click("ShopMenu.vipBtnClick");  // the exchange opens on its taffy page
            snap(t);
        };
    };
    return {
        {"revive",
         [snap](RewardedVideos& t) {
             t.reachSecondDeath();
             snap(t);
         },
         "RevivalMenu.videoAdReviveBtn",
         [](RewardedVideos& t, bool paid) {
             EXPECT_EQ(t.player().runningSG(), paid);
             EXPECT_EQ(t.up("revivalUI"), !paid);
             EXPECT_EQ(t.game.object("videoAdRevive").shownSelf(), !paid);
         },
         false},
        {"doubleCoin",
         [snap](RewardedVideos& t) {
             t.launch();
             t.startRun();
             t.dieAndWaitForOffer();
             t.earn("25", "0", "0");
             t.click("RevivalMenu.exitBtn");
             snap(t);
         },
         "DeathMenu.doubleCoinAd",
         [wallet](RewardedVideos& t, bool paid) {
             wallet(t, paid, 25, 0, 0);
             EXPECT_EQ(t.text(t.results().coinText), paid ? "50" : "25");
             EXPECT_EQ(t.up("doubleCoinBtn"), !paid);
         },
         true},
        {"taffyCoin", exchange(15),
         "VIPShopMenu.taffyCoinClick", [wallet](RewardedVideos& t, bool paid) { wallet(t, paid, 100, 0, -10); }, true},
        {"taffyGem", exchange(10),
         "VIPShopMenu.taffyGemClick", [wallet](RewardedVideos& t, bool paid) { wallet(t, paid, 0, 10, -10); }, true},
        {"daily",
         [snap](RewardedVideos& t) {
             t.launch();
             t.click("ScoreManager.FreeRewardBtn");
             snap(t);
         },
         "FreeRewardMenu.watchVideoClick",
         [wallet](RewardedVideos& t, bool paid) {
             wallet(t, paid, 50, 5, 0);
             EXPECT_EQ(t.gifts().dailyRewardNumber, paid ? 1 : 0);
         },
         true},
        {"getMissions",
         [snap](RewardedVideos& t) {
             t.launch();
             t.completeSlots();
             t.click("MissionManager.openGetMissionUI");
             snap(t);
         },
         "MissionManager.VideoRewardClick",
         [wallet](RewardedVideos& t, bool paid) {
             wallet(t, paid, 200, 0, 0);
             EXPECT_EQ(t.up("getMissionUI"), !paid) << "the panel stays up when nothing is paid";
         },
         true},
        {"getDailyMission",
         [snap](RewardedVideos& t) {
             t.launch();
             t.completeDaily();
             t.click("MissionManager.openGetDailyMissionUI");
             snap(t);
         },
         "MissionManager.VideoDailyRewardClick",
         [wallet](RewardedVideos& t, bool paid) {
             wallet(t, paid, 300, 0, 0);
             EXPECT_EQ(t.missions().dailyMissionFlag, !paid);
         },
         true},
    };
}

const RewardCase& caseNamed(const std::vector<RewardCase>& cases, const std::string& name) {
    return *std::find_if(cases.begin(), cases.end(), [&](const RewardCase& r) { return r.name == name; });
}

// A fresh game on an empty save, both slots loading in the first frames, up to the case's screen.
void freshOn(RewardedVideos& t, const RewardCase& c) {
    t.game.prefs().deleteAll();
    GameHarness::markFirstLaunchDone(t.game.prefs());
    t.game.prefs().flush();
    t.game.relaunch();
    t.line("ad script load ok 1");
    t.line("ad script load ok 1");
    c.open(t);
}

// Each reward name is paid once by an earned video, a tenth of a second after the video closed
// and never in the frame the video reported it; a video closed early pays nothing and leaves the
// screen as it was.
TEST_F(RewardedVideos, EachRewardIsPaidOnceByAnEarnedVideoAndNeverByOneClosedEarly) {
    Wallet before{};
    for (const RewardCase& c : rewardCases(before)) {
        for (bool earn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (earn ? ", earned" : ", closed early"));
            freshOn(*this, c);
            ASSERT_EQ(usableCount(), 9);
            line(std::string("ad script show ") + (earn ? "earn 30" : "close 30"));
            click(c.handler);
            EXPECT_EQ(ads().selectedRewardName, c.name);
            EXPECT_EQ(game.scene().time().timeScale, 0) << "the game stands still under the video";
            EXPECT_FALSE(game.click(c.handler)) << "the video covers the screen";
            game.frames(30);  // the video reports in the input step of this frame
            c.check(*this, false);
            EXPECT_FALSE(up("congRewardUI"));
            game.seconds(0.1);
            c.check(*this, earn);
            EXPECT_EQ(up("congRewardUI"), earn && c.congratulates);
            EXPECT_FALSE(game.prefs().hasKey(keys::pendingReward));
            if (!earn) continue;
            // Nothing more comes of that video, whatever happens next.
            game.seconds(1);
            c.check(*this, true);
            if (c.congratulates) {
                EXPECT_NE(text("congRewardText"), "");
                click("CongRewardMenu.exitBtn");
                EXPECT_FALSE(up("congRewardUI"));
            }
        }
    }
}

// Between the video's close and its payout the screen beneath can be used again: a reward whose
// screen has moved on is paid as far as it still can be, and never twice.
TEST_F(RewardedVideos, AScreenLeftBeforeThePayoutGetsNoSecondOrStrayReward) {
    Wallet before{};
    const std::vector<RewardCase> cases = rewardCases(before);
    struct Move {
        const char* name;
        const char* click;  // made in the tenth of a second before the payout
        float coins;        // added to the wallet in all (below 0: the run's own banking decides)
        bool running;
    };
    const Move moves[] = {
        {"revive", "RevivalMenu.exitBtn", -1, false},           // given up: no revival of an ended run
        {"doubleCoin", "DeathMenu.restartGame", 25, true},      // the run's coins still count twice
        {"getMissions", "MissionManager.getMissions 0", 100, false},  // collected plainly: not again
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        const RewardCase& c = caseNamed(cases, m.name);
        freshOn(*this, c);
        line("ad script show earn 5");
        click(c.handler);
        game.frames(6);
        click(m.click);
        game.seconds(0.2);
        if (std::string(m.name) == "doubleCoin") {
            EXPECT_EQ(text("congRewardText"), "+25 coins more for your run");
            click("CongRewardMenu.exitBtn");
            click("ShopRunManager.runBtn");
        }
        game.seconds(0.3);
        if (m.coins >= 0) {
            EXPECT_EQ(wallet().totalCoinCountSG(), before.coins + m.coins);
            EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, 0), before.coins + m.coins);
        } else {
            EXPECT_TRUE(up("deathUI"));
        }
        EXPECT_EQ(player().runningSG(), m.running);
        EXPECT_FALSE(game.prefs().hasKey(keys::pendingReward));
    }
}

TEST_F(RewardedVideos, ARewardNameOfNoScreenShowsThePanelAndPaysNothing) {
    launchLoaded();
    const float coins = wallet().totalCoinCountSG(), gems = wallet().totalGemCountSG();
    line("ad script show earn 2");
    ads().ShowRewardAd("treasure");
    game.seconds(0.2);
    EXPECT_TRUE(up("congRewardUI"));
    EXPECT_EQ(text("congRewardText"), "Thanks for watching!");
    EXPECT_EQ(wallet().totalCoinCountSG(), coins);
    EXPECT_EQ(wallet().totalGemCountSG(), gems);
}

// The back key during a video belongs to the video: the screen beneath neither clicks nor closes.
TEST_F(RewardedVideos, TheBackKeyDuringAVideoLeavesTheScreenBeneathAlone) {
    launchLoaded();
    click("ScoreManager.FreeRewardBtn");
    line("ad script show earn 30");
    click("FreeRewardMenu.watchVideoClick");
    game.tap("Escape");
    game.frames(40);
    EXPECT_TRUE(up("freeRewardUI"));
    EXPECT_EQ(gifts().dailyRewardNumber, 1);
    // Over the congratulation panel the back key closes the panel only.
    game.tap("Escape");
    game.seconds(0.2);
    EXPECT_FALSE(up("congRewardUI"));
    EXPECT_TRUE(up("freeRewardUI"));
}

// ---------------------------------------------------------------- no videos

TEST(RewardedVideosOff, TheDevelopmentEnvironmentAsksForNoVideo) {
    HarnessOptions dev;
    dev.devEnvironment = true;
    GameHarness game(dev);
    game.seconds(2);
    EXPECT_TRUE(dynamic_cast<ScriptedRewardedAdSdk&>(game.session().ads()).calls().empty());
    for (const char* b : kVideoButtons) EXPECT_FALSE(game.object(b).get<UiButton>()->interactable()) << b;
}

// With no fill every load fails and is retried, the video buttons never become usable, and the
// game goes exactly as it goes with no ads at all: the same session dumps the same state.
TEST(RewardedVideosOff, WithoutFillNothingButTheRetriesHappens) {
    const char* script =
        "0 ad fill 0\n"
        "1.5 click ScoreManager.FreeRewardBtn\n"
        "2 click FreeRewardMenu.watchVideoClick\n"
        "3 click FreeRewardMenu.exitBtn\n"
        "3.5 click MainMenu.runButton\n"
        "4 click ShopRunManager.runBtn\n"
        "8 set PlayerController.currentHealth 0\n"
        "20 click RevivalMenu.exitBtn\n"
        "21 click DeathMenu.doubleCoinAd\n"
        "25 dump\n";
    auto session = [&](bool dev) {
        HarnessOptions o;
        o.scriptedAds = false;
        o.devEnvironment = dev;
        GameHarness game(o);
        std::string text = script;
        if (dev) text.replace(0, text.find('\n'), "# no provider to set");
        game.session().setScript(parseScript(text, "test"));
        game.session().run(RunLimits{{}, 25.1});
        nlohmann::ordered_json snap = game.session().dump()["snapshots"][0];
        for (const char* b : kVideoButtons) EXPECT_FALSE(game.object(b).get<UiButton>()->interactable()) << b;
        return snap;
    };
    nlohmann::ordered_json off = session(false), dev = session(true);
    // The one thing the development environment does differently besides the ads.
    for (auto* snap : {&off, &dev}) (*snap)["objects"]["GameManager"]["GameManager"].erase("crashReportingUp");
    EXPECT_EQ(off["refused"], dev["refused"]);
    EXPECT_FALSE(off["refused"].empty()) << "the video buttons refuse their clicks";
    ASSERT_EQ(off["objects"].size(), dev["objects"].size());
    for (auto& [name, value] : off["objects"].items()) EXPECT_EQ(value, dev["objects"][name]) << name;
}

// ---------------------------------------------------------------- a game killed on the way

// Killed in the frame the video reported the reward, the game pays it at its next launch, once,
// where the reward still has a place; killed once it was paid, it keeps the payment and pays
// nothing more.
TEST_F(RewardedVideos, AGameKilledBetweenTheRewardAndItsPayoutLosesNothing) {
    Wallet before{};
    const std::vector<RewardCase> cases = rewardCases(before);
    struct Kill {
        const char* name;
        bool paidAfterRelaunch;
    };
    for (const Kill k : {Kill{"daily", true}, Kill{"taffyCoin", true}, Kill{"doubleCoin", true},
                         Kill{"getMissions", true}, Kill{"revive", false}}) {
        const RewardCase& c = caseNamed(cases, k.name);
        for (bool afterPayout : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (afterPayout ? ", killed after the payout" : ", killed before it"));
            freshOn(*this, c);
            const Wallet start{wallet().totalCoinCountSG(), wallet().totalGemCountSG(), wallet().totalTaffyCountSG()};
            const int step = gifts().dailyRewardNumber;
            line("ad script show earn 5");
            click(c.handler);
            game.frames(5);
            ASSERT_TRUE(game.prefs().hasKey(keys::pendingReward));
            if (afterPayout) {
                game.seconds(0.1);
                ASSERT_FALSE(game.prefs().hasKey(keys::pendingReward));
            }
            const float coinsShown = wallet().totalCoinCountSG();
            game.killAndRelaunch();
            game.frames(1);
            // What the player saw as paid is there at once.
            EXPECT_GE(wallet().totalCoinCountSG(), coinsShown);
            launch();
            game.seconds(0.2);
            const bool paid = afterPayout || k.paidAfterRelaunch;
            EXPECT_EQ(up("congRewardUI"), !afterPayout && k.paidAfterRelaunch);
            EXPECT_FALSE(game.prefs().hasKey(keys::pendingReward));
            before = start;
            if (std::string(k.name) == "daily") {
                EXPECT_EQ(gifts().dailyRewardNumber, step + (paid ? 1 : 0));
                EXPECT_EQ(wallet().totalCoinCountSG(), start.coins + (paid ? 50 : 0));
            } else if (std::string(k.name) == "taffyCoin") {
                EXPECT_EQ(wallet().totalCoinCountSG(), start.coins + (paid ? 100 : 0));
                EXPECT_EQ(wallet().totalTaffyCountSG(), start.taffy - (paid ? 10 : 0));
            } else if (std::string(k.name) == "doubleCoin") {
                EXPECT_EQ(wallet().totalCoinCountSG(), start.coins + (paid ? 25 : 0));
            } else if (std::string(k.name) == "getMissions") {
                EXPECT_EQ(wallet().totalCoinCountSG(), start.coins + (paid ? 200 : 0));
                EXPECT_FALSE(missions().slotsCollectable()) << "the collected missions were replaced";
            }
            // Launched once more, nothing is paid again.
            const float coins = wallet().totalCoinCountSG();
            game.relaunch();
            launch();
            game.seconds(0.2);
            EXPECT_EQ(wallet().totalCoinCountSG(), coins);
            EXPECT_FALSE(up("congRewardUI"));
        }
    }
}

TEST_F(RewardedVideos, ATamperedLeftOverRewardPaysNothingStrange) {
    struct Case {
        const char* name;
        float coins;
    } cases[] = {{"doubleCoin", -500}, {"doubleCoin", NAN}, {"doubleCoin", 0}, {"treasure", 100}, {"", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.coins));
        game.prefs().deleteAll();
        GameHarness::markFirstLaunchDone(game.prefs());
        game.prefs().setString(keys::pendingReward, c.name);
        game.prefs().setFloat(keys::pendingRewardCoins, c.coins);
        game.prefs().flush();
        game.relaunch();
        launch();
        game.seconds(0.2);
        EXPECT_EQ(wallet().totalCoinCountSG(), 0);
        EXPECT_FALSE(up("congRewardUI"));
        EXPECT_FALSE(game.prefs().hasKey(keys::pendingReward));
    }
}

}  // namespace
}  // namespace lm
