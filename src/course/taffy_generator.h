#pragma once
// Taffy on item slots, on a timer: "TaffyTimerCo" raises the flag a fixed time after the last
// taffy was placed (or the run started), and the next free item slot takes one.
#include "platform/scene.h"

namespace lm {

class ObjectPooler;

class TaffyGenerator : public Component {
public:
    ObjectPooler* taffyPool = nullptr;
    float taffyTimerSec = 0;

    // Set by "TaffyTimerCo" when a taffy is due; the platform generators clear it when they
    // place one.
    bool taffyTimerFlagSG() const { return taffyTimerFlag_; }
    void taffyTimerFlagSG(bool v) { taffyTimerFlag_ = v; }

    void GenerateTaffy(Vec3 startPosition);
    Routine TaffyTimerCo();
    void resetOnRun();

    const char* typeName() const override { return "TaffyGenerator"; }
    void fields(Fields& f) override;

private:
    bool taffyTimerFlag_ = false;
};

}  // namespace lm
