// Bars regenerate up to their maximum and stop there (the soak's rules first caught energy at
// 100.1 of 100 a frame after regenerating from just below the top).
#include <gtest/gtest.h>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "soak/play_checks.h"

namespace lm::soak {
namespace {

TEST(BarLimits, RegenerationStopsAtTheMaximum) {
    PlaySession game(5, false, false);
    Session& s = game.session();
    for (int i = 0; i < 90; ++i) game.frame();
    std::string reason;
    ASSERT_TRUE(s.click("MainMenu.runButton", reason)) << reason;
    game.frame();
    ASSERT_TRUE(s.click("ShopRunManager.runBtn", reason)) << reason;
    for (int i = 0; i < 30; ++i) game.frame();
    auto& player = *s.scene().find("PlayerController")->get<PlayerController>();
    ASSERT_TRUE(player.runningSG());
    auto& energy = *s.scene().find("EnergyManager")->get<EnergyManager>();
    auto& health = *s.scene().find("HealthManager")->get<HealthManager>();
    health.charmHpReg = 6;  // a worn charm regenerates health

    // Just below the top: one frame of regeneration would carry both past it.
    player.currentEnergy = energy.finalValue = player.playerFullEnergy - 0.01f;
    player.currentHealth = health.finalValue = player.playerFullHealth - 0.01f;
    for (int i = 0; i < 5; ++i) {
        game.frame();
        EXPECT_LE(player.currentEnergy, player.playerFullEnergy) << "frame " << i;
        EXPECT_LE(player.currentHealth, player.playerFullHealth) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(player.currentEnergy, player.playerFullEnergy);
    EXPECT_FLOAT_EQ(player.currentHealth, player.playerFullHealth);
}

}  // namespace
}  // namespace lm::soak
