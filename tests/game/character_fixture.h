#pragma once
// A running run whose character stands still on the starting platform, for the tests of what
// happens to the character: no pit, rising water or rolling rock comes near it unless a test
// brings one.
#include <algorithm>
#include <string>
#include <vector>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/timer_ui_manager.h"
#include "course/rock_generator.h"
#include "platform/ui_widgets.h"
#include "progression/powerup_shop_menu.h"
#include "run_fixture.h"

namespace lm {

class CharacterFixture : public RunFixture {
protected:
    void SetUp() override {
        startRun();
        untilGrounded();
        ASSERT_TRUE(player().grounded);
        energy().energyRegen = 0;
        standStill();
        game.dumpJson();  // starts the sound log afresh
    }

    HealthManager& health() { return game.find<HealthManager>("HealthManager"); }
    EnergyManager& energy() { return game.find<EnergyManager>("EnergyManager"); }
    PowerupShopMenu& shop() { return game.find<PowerupShopMenu>("PowerupShopMenu"); }
    TimerUIManager& timer(const char* name) { return game.find<TimerUIManager>(name); }
    bool ringShown(const char* name) { return timer(name).effectObj->shownSelf(); }
    float ringFill(const char* name) { return timer(name).effectImage->fillAmount(); }

    // The scene objects of the sounds played since the last call.
    std::vector<std::string> sounds() {
        auto d = game.dumpJson();
        return soundsSince(d);
    }
    static bool has(const std::vector<std::string>& v, const char* s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    // The character runs on the spot, the water stays down and no rock is launched.
    void standStill() {
        player().moveSpeed = 0;
        game.object("WaterController").hide();
        game.find<RockGenerator>("RockGenerator").stopAllRoutines();
    }
    // The run reset, then running on the spot again: a plain character for the next case.
    void freshRun() {
        game.find<GameManager>("GameManager").resetOnRunAll();
        player().runningSG(true);
        standStill();
        untilGrounded();
    }
};

}  // namespace lm
