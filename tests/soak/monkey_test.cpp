// Random play: keys, on-screen buttons and every button a player can reach, pressed at random
// from the launch on, for a few seeds; every frame must keep the rules of play_checks.h. The
// long versions (an hour of runs, many seeds) are in soak_test.cpp and run with scripts/bench --soak.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/scene_data.h"
#include "core/player_controller.h"
#include "platform/scene.h"
#include "progression/score_manager.h"
#include "soak/play_checks.h"

namespace lm::soak {
namespace {

TEST(Monkey, RandomPlayKeepsTheRulesForAFewSeeds) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        int clicks = 0;
        EXPECT_EQ(playRandomly(seed, 30, &clicks), "") << "seed " << seed;
        EXPECT_GT(clicks, 0) << "seed " << seed << ": the monkey reached no button";
    }
}

// The rules themselves catch what they are meant to catch.
TEST(Monkey, TheRulesCatchBrokenValues) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> breakIt;
        const char* expected;  // a part of the message
    };
    auto player = [](Scene& s) -> PlayerController& { return *s.find("PlayerController")->get<PlayerController>(); };
    const Case cases[] = {
        {"health below 0", [&](Scene& s) { player(s).currentHealth = -1; }, "health"},
        {"energy above its maximum", [&](Scene& s) { player(s).currentEnergy = player(s).playerFullEnergy + 1; }, "energy"},
        {"a number that is not finite", [&](Scene& s) { player(s).dashCDSecTimer = std::nanf(""); }, "dashCDSecTimer"},
        // Past the accessor, which keeps balances in range, as a faulty writer of the field would.
        {"a negative balance",
         [](Scene& s) {
             std::string reason;
             setComponentField(*s.find("ScoreManager")->get<ScoreManager>(), "totalCoinCountSG", -5, reason);
         },
         "totalCoinCountSG"},
        {"an object far out", [](Scene& s) { s.find("PlayerController")->setPosition({INFINITY, 0, 0}); },
         "non-finite position"},
    };
    for (const Case& c : cases) {
        PlaySession game(1);
        FrameRules rules(game.session());
        game.frame();
        ASSERT_EQ(rules.check(), "");
        c.breakIt(game.session().scene());
        EXPECT_NE(rules.check().find(c.expected), std::string::npos) << c.what << ": " << rules.check();
    }
}

}  // namespace
}  // namespace lm::soak
