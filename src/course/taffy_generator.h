#pragma once
// Taffy on item slots, on a timer. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"

namespace lm {

class TaffyGenerator : public Component {
public:
    // Set by "TaffyTimerCo" when the next item of this kind is due; the platform generators clear it
    // when they place one.
    bool taffyTimerFlagSG() const { return taffyTimerFlag_; }
    void taffyTimerFlagSG(bool v) { taffyTimerFlag_ = v; }

    void GenerateTaffy(Vec3 pos) { (void)pos; }
    Routine TaffyTimerCo();
    void resetOnRun() {
        taffyTimerFlag_ = false;
        stopAllRoutines();
    }

    const char* typeName() const override { return "TaffyGenerator"; }
    void fields(Fields& f) override {
        f("taffyTimerFlag", taffyTimerFlag_);
    }
private:
    bool taffyTimerFlag_ = false;
};

}  // namespace lm
