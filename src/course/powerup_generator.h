#pragma once
// Powerup on item slots, on a timer. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"

namespace lm {

class PowerupGenerator : public Component {
public:
    // Set by "PowerupTimerCo" when the next item of this kind is due; the platform generators clear it
    // when they place one.
    bool powerupTimerFlagSG() const { return powerupTimerFlag_; }
    void powerupTimerFlagSG(bool v) { powerupTimerFlag_ = v; }

    void GeneratePowerup(Vec3 pos) { (void)pos; }
    Routine PowerupTimerCo();
    void resetOnRun() {
        powerupTimerFlag_ = false;
        stopAllRoutines();
    }

    const char* typeName() const override { return "PowerupGenerator"; }
    void fields(Fields& f) override {
        f("powerupTimerFlag", powerupTimerFlag_);
    }
private:
    bool powerupTimerFlag_ = false;
};

}  // namespace lm
