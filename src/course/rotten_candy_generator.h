#pragma once
// Rotten candy on item slots, on a timer: `RottenTimerCo` raises the flag once `rottenTimerSec` has
// passed, and the platform generators then put rotten candy in the next free slot, before any other
// timed item.
#include "course/object_pooler.h"
#include "platform/scene.h"

namespace lm {

class RottenCandyGenerator : public Component {
public:
    ObjectsPooler* rottenPool = nullptr;  // replaced per world
    float rottenTimerSec = 0;             // from the last rotten candy (or the run's start) to the next

    // Set by "RottenTimerCo" when the next rotten candy is due; the platform generators clear it
    // when they place one.
    bool rottenTimerFlagSG() const { return rottenTimerFlag_; }
    void rottenTimerFlagSG(bool v) { rottenTimerFlag_ = v; }

    // Puts a rotten-candy copy at the item slot and shows it.
    void GenerateRotten(Vec3 startPosition);
    Routine RottenTimerCo();
    void resetOnRun() {
        rottenTimerFlag_ = false;
        stopAllRoutines();
    }

    void sceneStart() override { rottenTimerFlag_ = false; }
    const char* typeName() const override { return "RottenCandyGenerator"; }
    void fields(Fields& f) override {
        f("rottenPool", rottenPool);
        f("rottenTimerSec", rottenTimerSec, Data);
        f("rottenTimerFlag", rottenTimerFlag_);
    }

private:
    bool rottenTimerFlag_ = false;
};

}  // namespace lm
