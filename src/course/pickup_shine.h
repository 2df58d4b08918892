#pragma once
// What makes a good thing on the course look good: it floats up and down (a coin row ripples,
// each copy's phase following its x) and a soft halo in its own colour breathes behind it. Both
// move only the picture, never the trigger area. A collected copy (its sprite fully
// transparent) shows no halo, so the halo goes with the pickup.
#include "platform/renderable.h"

namespace lm {

class SpriteRenderer;

class PickupShine : public Renderable {
public:
    static constexpr float kBobHeight = 0.06f;   // units above and below the rest height
    static constexpr float kBobPeriod = 1.4f;    // seconds
    static constexpr float kRipple = 0.9f;       // radians of phase per unit of x
    static constexpr float kHaloLow = 0.35f, kHaloHigh = 0.6f;

    SpriteId halo = -1;
    Color haloColor = Color::white();  // the thing's main colour; the alpha breathes
    float haloScale = 1;               // of the halo sprite
    int sortingOrder = 99;             // just behind the thing

    // The renderer that shows the thing: its own, or the one on its child "Look".
    SpriteRenderer* look() const { return look_; }

    void wake() override;
    void update(float dt) override;
    void draw(DrawList& out) const override;
    const char* typeName() const override { return "PickupShine"; }

private:
    SpriteRenderer* look_ = nullptr;
    float wave_ = 0;  // -1 to 1
};

}  // namespace lm
