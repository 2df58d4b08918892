#pragma once
// A taffy on the course. Touched by the character it plays "taffy", sparkles, turns fully
// transparent and counts 1 taffy; it then stays in place, counting nothing more, until the
// clean-up hides it.
#include "course/pickup_controller.h"

namespace lm {

class TaffyController : public PickupController {
public:
    // The sprite on child 0; the collect effect on the taffy object itself.
    SpriteRenderer* look() const { return look_; }
    ParticleEmitter* effect() const { return effect_; }

    void wake() override;
    void sceneStart() override;
    void onTriggerEnter(Collider2D& other) override;
    const char* typeName() const override { return "TaffyController"; }

private:
    SpriteRenderer* look_ = nullptr;
    ParticleEmitter* effect_ = nullptr;
};

}  // namespace lm
