#pragma once
// A health or energy cupcake on the course (tag "healthMed" or "energyMed"). Touched by the
// character it plays "medicine", turns fully transparent and restores its amount of health or
// energy; it then stays in place, restoring nothing more, until the clean-up hides it.
#include "course/pickup_controller.h"

namespace lm {

class MedicineController : public PickupController {
public:
    float medSize = 0;  // health or energy given

    // The sprite on child 0.
    SpriteRenderer* look() const { return look_; }

    void wake() override;
    void sceneStart() override;
    void onTriggerEnter(Collider2D& other) override;
    const char* typeName() const override { return "MedicineController"; }
    void fields(Fields& f) override { f("medSize", medSize, Data); }

private:
    SpriteRenderer* look_ = nullptr;
};

}  // namespace lm
