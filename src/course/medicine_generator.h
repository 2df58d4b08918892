#pragma once
// Cupcakes on item slots, on a timer: "MedicineTimerCo" raises the flag a fixed time after the
// last cupcake was placed (or the run started), and the next free item slot takes a health or
// an energy cupcake, chosen at random.
#include <vector>

#include "platform/scene.h"

namespace lm {

class ObjectPooler;

class MedicineGenerator : public Component {
public:
    std::vector<ObjectPooler*> medicinePools;  // one pool per cupcake kind
    float medicineTimerSec = 0;

    // Set by "MedicineTimerCo" when a cupcake is due; the platform generators clear it when they
    // place one.
    bool medicineTimerFlagSG() const { return medicineTimerFlag_; }
    void medicineTimerFlagSG(bool v) { medicineTimerFlag_ = v; }

    void GenerateMedicine(Vec3 startPosition);
    Routine MedicineTimerCo();
    void resetOnRun();

    const char* typeName() const override { return "MedicineGenerator"; }
    void fields(Fields& f) override;

private:
    bool medicineTimerFlag_ = false;
};

}  // namespace lm
