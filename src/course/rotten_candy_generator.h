#pragma once
// Rotten on item slots, on a timer. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"

namespace lm {

class RottenCandyGenerator : public Component {
public:
    // Set by "RottenTimerCo" when the next item of this kind is due; the platform generators clear it
    // when they place one.
    bool rottenTimerFlagSG() const { return rottenTimerFlag_; }
    void rottenTimerFlagSG(bool v) { rottenTimerFlag_ = v; }

    void GenerateRotten(Vec3 pos) { (void)pos; }
    Routine RottenTimerCo();
    void resetOnRun() {
        rottenTimerFlag_ = false;
        stopAllRoutines();
    }

    const char* typeName() const override { return "RottenCandyGenerator"; }
    void fields(Fields& f) override {
        f("rottenTimerFlag", rottenTimerFlag_);
    }
private:
    bool rottenTimerFlag_ = false;
};

}  // namespace lm
