// Saved values changed from outside the game (an edit with the prefs tool, another kind, a damaged
// number): the game loads something sane, says which key it changed, and keeps it sane from then on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/saved_keys.h"
#include "course/platform_generator.h"
#include "course/world_manager.h"
#include "game/screens_fixture.h"
#include "platform/prefs_store.h"

namespace lm {
namespace {

class SavedState : public ScreensTest {
protected:
    WorldManager& worlds() { return game.find<WorldManager>("WorldManager"); }

    // Launches again on a store prepared by `prepare`; returns what the launch wrote on the error stream.
    std::string relaunchWith(const std::function<void(PrefsStore&)>& prepare) {
        game.prefs().deleteAll();
        GameHarness::markFirstLaunchDone(game.prefs());
        prepare(game.prefs());
        testing::internal::CaptureStderr();
        game.relaunch();
        launch();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(SavedState, WalletAmountsLoadInRangeWithAMessageAndStayThereAfterBanking) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const char* key;
        std::function<void(PrefsStore&, const char* key)> store;
        float loaded;
        std::string message;  // a part of the line about the key; empty: no message
    } cases[] = {
        {"negative", keys::totalCoinCount, [](PrefsStore& p, const char* k) { p.setFloat(k, -500); }, 0,
         "holds -500, not an amount from 0 to 16777216; reading it as 0"},
        {"endless", keys::totalGemCount, [=](PrefsStore& p, const char* k) { p.setFloat(k, inf); }, 16777216,
         "holds inf, not an amount from 0 to 16777216; reading it as 16777216"},
        {"too large", keys::totalCoinCount, [](PrefsStore& p, const char* k) { p.setFloat(k, 3e7f); }, 16777216,
         "holds 3e+07, not an amount"},
        {"not a number", keys::totalTaffyCount, [=](PrefsStore& p, const char* k) { p.setFloat(k, nan); }, 0,
         "holds nan, not an amount from 0 to 16777216; reading it as 0"},
        {"not whole", keys::totalCoinCount, [](PrefsStore& p, const char* k) { p.setFloat(k, 2.5f); }, 2.5f, ""},
        {"candy of a world", "candyPointsKey0", [](PrefsStore& p, const char* k) { p.setFloat(k, -3); }, 0,
         "holds -3, not an amount"},
        {"stored as an int", keys::totalCoinCount, [](PrefsStore& p, const char* k) { p.setInt(k, 500); }, 500, ""},
        {"stored as a text", keys::totalCoinCount, [](PrefsStore& p, const char* k) { p.setString(k, "500"); }, 0,
         "holds a text, not a number; reading it as 0"},
        {"near the most", keys::totalCoinCount, [](PrefsStore& p, const char* k) { p.setFloat(k, 16777200); },
         16777200, ""},
        {"in range", keys::totalTaffyCount, [](PrefsStore& p, const char* k) { p.setFloat(k, 12); }, 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = relaunchWith([&](PrefsStore& p) { c.store(p, c.key); });
        const std::string key = c.key;
        auto amount = [&]() -> float {
            if (key == keys::totalCoinCount) return wallet().totalCoinCountSG();
            if (key == keys::totalGemCount) return wallet().totalGemCountSG();
            if (key == keys::totalTaffyCount) return wallet().totalTaffyCountSG();
            return wallet().candyPoints[0];
        };
        EXPECT_EQ(amount(), c.loaded);
        if (c.message.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find("prefs: \"" + key + "\" in "), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
        game.frames(1);
        for (const UiText* shown : {wallet().totalCoinText, wallet().totalGemText, wallet().totalTaffyText})
            EXPECT_EQ(text(shown).find('-'), std::string::npos) << text(shown);

        // A run banks 46 coins, 3 taffy and 5 candy on top of what was loaded, and saves it, in range.
        startRun();
        pause();
        earn("46", "3", "5");
        click("PauseMenu.tomenuGame");
        const float banked = saved::clampAmount(c.loaded + (key == keys::totalGemCount ? 0.0f
                                                            : key == keys::totalTaffyCount ? 3.0f
                                                            : key == keys::totalCoinCount  ? 46.0f
                                                                                           : 5.0f));
        EXPECT_EQ(amount(), banked);
        // Banking leaves the gems alone; their key is rewritten by the next gem spend or reward.
        if (key != keys::totalGemCount) {
            EXPECT_EQ(game.prefs().getFloat(c.key, -1), banked);
        }
    }
}

TEST_F(SavedState, EveryWriterKeepsABalanceInRange) {
    launch();
    ScoreManager& w = wallet();
    struct Case {
        float set, expected;
    } cases[] = {{-5, 0}, {16777217.0f * 4, 16777216}, {std::nanf(""), 0}, {-INFINITY, 0}, {7.5f, 7.5f}, {41, 41}};
    for (const Case& c : cases) {
        w.totalCoinCountSG(c.set);
        w.totalGemCountSG(c.set);
        w.totalTaffyCountSG(c.set);
        EXPECT_EQ(w.totalCoinCountSG(), c.expected) << c.set;
        EXPECT_EQ(w.totalGemCountSG(), c.expected) << c.set;
        EXPECT_EQ(w.totalTaffyCountSG(), c.expected) << c.set;
    }
    // The doubled coins of a run on a wallet at the most stays at the most.
    w.totalCoinCountSG(16777216);
    ASSERT_TRUE(game.set("InGameScoreManager.coinCountSG", "40"));
    results().DoubleCoinEarnedReward();
    EXPECT_EQ(w.totalCoinCountSG(), 16777216);
    EXPECT_EQ(game.prefs().getFloat(keys::totalCoinCount, -1), 16777216);
}

TEST_F(SavedState, ASavedWorldOutOfRangeOrLockedLoadsAsWorldZero) {
    struct Case {
        const char* what;
        std::function<void(PrefsStore&)> store;
        int world;
        std::string message;
    } cases[] = {
        {"99", [](PrefsStore& p) { p.setInt(keys::worldNumber, 99); }, 0, "holds 99, outside 0 to 4; reading it as 0"},
        {"-1", [](PrefsStore& p) { p.setInt(keys::worldNumber, -1); }, 0, "holds -1, outside 0 to 4; reading it as 0"},
        {"5", [](PrefsStore& p) { p.setInt(keys::worldNumber, 5); }, 0, "holds 5, outside 0 to 4; reading it as 0"},
        {"locked", [](PrefsStore& p) { p.setInt(keys::worldNumber, 2); }, 0,
         "holds world 2, which is locked; reading it as 0"},
        {"2.5", [](PrefsStore& p) { p.setFloat(keys::worldNumber, 2.5f); }, 0, "not a whole number in range"},
        {"unlocked", [](PrefsStore& p) {
             p.setInt(keys::worldNumber, 2);
             saved::setFlag(p, "worldFlagsKey2", true);
         }, 2, ""},
        {"unlocked, stored as a float", [](PrefsStore& p) {
             p.setFloat(keys::worldNumber, 3);
             saved::setFlag(p, "worldFlagsKey3", true);
         }, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = relaunchWith(c.store);
        EXPECT_EQ(worlds().worldNumber, c.world);
        EXPECT_EQ(title().worldSelectedSG, c.world);
        EXPECT_TRUE(up(("worldPicture" + std::to_string(c.world)).c_str()));
        if (c.message.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find("prefs: \"worldNumberKey\" in "), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_EQ(err.find("worldNumberKey", err.find("worldNumberKey") + 1), std::string::npos)
                << "one message however many read the key: " << err;
        }
        // The world's course is installed, and the saved selection now names it.
        auto& floor = game.find<PlatformGenerator>("floorPlatformGenerator");
        EXPECT_EQ(floor.platformsWidth.size(), 5u);
        EXPECT_FLOAT_EQ(floor.maxXdist, worlds().maxXdists[size_t(c.world)]);
        EXPECT_EQ(game.prefs().getInt(keys::worldNumber, -1), c.world);

        // Its runs bank into that world's candy.
        startRun();
        pause();
        earn("0", "0", "4");
        click("PauseMenu.tomenuGame");
        EXPECT_EQ(wallet().candyPoints[size_t(c.world)], 4);
    }
}

// A list field keeps its length under the driver's `set`: the generators read it by lane.
// 0.1 s after the start the saved world, clothes, ghost and looks are put on, and each writes its
// choice back: on a store that has none of them yet, they reach the file together in one commit
// (not one each, in the same frame), and all of them survive a kill right after.
TEST_F(SavedState, TheChoicesTheStartUpWritesBackReachTheFileInOneCommit) {
    game.seconds(0.05);
    const int before = game.prefs().commitCount();
    game.seconds(0.1);
    EXPECT_EQ(game.prefs().commitCount(), before + 1);
    game.killAndRelaunch();
    for (const char* key : {keys::worldNumber, keys::hatSelected, keys::maskSelected, keys::selectedGhost,
                            keys::skinSelected, keys::hairSelected, keys::eyesSelected}) {
        EXPECT_TRUE(game.prefs().hasKey(key)) << key;
        EXPECT_EQ(game.prefs().getInt(key, -1), 0) << key;
    }
}

TEST_F(SavedState, SetRefusesAListOfAnotherLengthForAFieldOfFixedLength) {
    launch();
    auto& floor = game.find<PlatformGenerator>("floorPlatformGenerator");
    const size_t lanes = floor.xPlatformPos.size();
    ASSERT_GT(lanes, 2u);
    auto refused = game.set("floorPlatformGenerator.PlatformGenerator.xPlatformPos", "[1, 2]");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.reason, "xPlatformPos: expected a list of exactly " + std::to_string(lanes) +
                                  " entries, the length it has, got [1,2]");
    EXPECT_EQ(floor.xPlatformPos.size(), lanes);
    startRun();
    game.seconds(1);
    EXPECT_TRUE(player().runningSG());
}

}  // namespace
}  // namespace lm
