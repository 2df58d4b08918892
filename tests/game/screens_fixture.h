#pragma once
// A game session driven through its screens: the title screen, the boost panel, the run, the
// pause and countdown, the revival offer and the end-of-run screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "platform/ui.h"
#include "app/script.h"
#include "progression/score_manager.h"
#include "screens/death_menu.h"
#include "screens/main_menu.h"
#include "screens/resume_menu.h"
#include "screens/revival_menu.h"
#include "support/game_harness.h"

namespace lm {

class ScreensTest : public ::testing::Test {
protected:
    GameHarness game;

    explicit ScreensTest(HarnessOptions options = {}) : game(std::move(options)) {}

    PlayerController& player() { return game.find<PlayerController>("PlayerController"); }
    ScoreManager& wallet() { return game.find<ScoreManager>("ScoreManager"); }
    InGameScoreManager& counters() { return game.find<InGameScoreManager>("InGameScoreManager"); }
    RevivalMenu& revival() { return game.find<RevivalMenu>("RevivalMenu"); }
    ResumeMenu& countdown() { return game.find<ResumeMenu>("ResumeMenu"); }
    DeathMenu& results() { return game.find<DeathMenu>("DeathMenu"); }
    MainMenu& title() { return game.find<MainMenu>("MainMenu"); }

    // Whether a screen or widget is up (shown, and every parent shown).
    bool up(const char* name) { return game.object(name).active(); }
    std::string text(const UiText* t) { return t ? t->text() : "<no text>"; }
    std::string text(const char* name) { return text(game.object(name).get<UiText>()); }
    bool usable(const char* buttonObject) { return game.object(buttonObject).get<UiButton>()->interactable(); }

    // A driver script line carried out now ("ad script load ok 2", "clock advance 60").
    void line(const std::string& command) {
        game.session().setScript(parseScript("0 " + command + "\n", "test"));
        game.session().run(RunLimits{0, {}});
        ASSERT_TRUE(game.session().refusedSinceSnapshot().empty()) << command;
    }
    // Past the launch: the loading cover is gone.
    void launch() { game.seconds(1.2); }
    void click(const char* handler) {
        auto done = game.click(handler);
        ASSERT_TRUE(done) << done.reason;
    }
    // From the title screen through the boost panel into a running run.
    void startRun() {
        click("MainMenu.runButton");
        game.frames(1);
        click("ShopRunManager.runBtn");
        game.seconds(0.3);
        ASSERT_TRUE(player().runningSG());
    }
    // The back key during a run pauses it.
    void pause() {
        game.tap("Escape");
        game.frames(1);
        ASSERT_TRUE(up("pauseUI"));
    }
    // A death (health run out) and the wait for the revival offer; a revived character is a
    // ghost for a while and dies only once it is back on its feet.
    void dieAndWaitForOffer() {
        ASSERT_TRUE(game.set("PlayerController.currentHealth", "0"));
        for (int i = 0; i < 60 * 10 && !up("revivalUI"); ++i) {
            if (player().runningSG()) player().currentHealth = 0;
            game.frames(1);
        }
        ASSERT_TRUE(up("revivalUI"));
    }
    // Into a run with that many gems, through its first death and free revive, to the offer
    // after its second death.
    void reachSecondDeath(const char* gems = "0") {
        launch();
        ASSERT_TRUE(game.set("ScoreManager.totalGemCountSG", gems));
        startRun();
        dieAndWaitForOffer();
        click("RevivalMenu.freeReviveBtn");
        dieAndWaitForOffer();
    }
    // What a run earned, as the pickups would have counted it.
    void earn(const char* coins, const char* taffy, const char* candy) {
        ASSERT_TRUE(game.set("InGameScoreManager.coinCountSG", coins));
        ASSERT_TRUE(game.set("InGameScoreManager.taffyCountSG", taffy));
        ASSERT_TRUE(game.set("InGameScoreManager.candyCountSg", candy));
    }
    std::vector<std::string> soundsSinceLastLook() {
        std::vector<std::string> names;
        const auto dump = game.dumpJson();
        for (auto& n : dump["sounds"]) names.push_back(n.get<std::string>());
        return names;
    }
    static bool contains(const std::vector<std::string>& v, const std::string& s) {
        for (const auto& x : v)
            if (x == s) return true;
        return false;
    }
};

}  // namespace lm
