#pragma once
// A game session taken to the point the tests need: launched, on the title screen, or running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/player_controller.h"
#include "platform/physics.h"
#include "support/game_harness.h"

namespace lm {

class RunFixture : public ::testing::Test {
protected:
    GameHarness game;

    PlayerController& player() { return game.find<PlayerController>("PlayerController"); }
    GameManager& manager() { return game.find<GameManager>("GameManager"); }
    Body2D& body() { return *player().body(); }

    // Past the launch: the loading cover is gone and the saved world is applied.
    void launch() { game.seconds(1.5); }
    // Through the real doors into a running run.
    void startRun() {
        launch();
        ASSERT_TRUE(game.click("MainMenu.runButton"));
        game.frames(1);
        ASSERT_TRUE(game.click("ShopRunManager.runBtn"));
        game.seconds(0.3);
        ASSERT_TRUE(player().runningSG());
    }
    // Runs until the character stands on the ground (at most s seconds).
    void untilGrounded(double s = 2.0) {
        for (int i = 0; i < int(s * 60) && !player().grounded; ++i) game.frames(1);
    }
    std::vector<std::string> soundsSince(nlohmann::ordered_json& dump) {
        std::vector<std::string> names;
        for (auto& n : dump["sounds"]) names.push_back(n.get<std::string>());
        return names;
    }
};

}  // namespace lm
