#pragma once
// Medicine on item slots, on a timer. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"

namespace lm {

class MedicineGenerator : public Component {
public:
    // Set by "MedicineTimerCo" when the next item of this kind is due; the platform generators clear it
    // when they place one.
    bool medicineTimerFlagSG() const { return medicineTimerFlag_; }
    void medicineTimerFlagSG(bool v) { medicineTimerFlag_ = v; }

    void GenerateMedicine(Vec3 pos) { (void)pos; }
    Routine MedicineTimerCo();
    void resetOnRun() {
        medicineTimerFlag_ = false;
        stopAllRoutines();
    }

    const char* typeName() const override { return "MedicineGenerator"; }
    void fields(Fields& f) override {
        f("medicineTimerFlag", medicineTimerFlag_);
    }
private:
    bool medicineTimerFlag_ = false;
};

}  // namespace lm
