/*
 * Moves a sprite's drawn offset along a sine of scene time and draws a halo whose alpha follows
 * the same wave. update stores the wave value and draw reads it, so bob and glow stay in step.
 */
#include "course/pickup_shine.h"

#include <cmath>

#include "platform/sprite_renderer.h"

namespace lm {

void PickupShine::wake() {
    look_ = object().get<SpriteRenderer>();
    if (!look_)
        if (SceneObject* child = object().findChild("Look")) look_ = child->get<SpriteRenderer>();
}

void PickupShine::update(float) {
    if (!look_) return;
    constexpr float kTwoPi = 6.2831853f;
    const double t = scene().time().time;
    // The time is wrapped in double before it narrows to float, which keeps the bob smooth late in
    // a session. A copy at x = 2 runs 1.8 radians ahead of one at x = 0.
    const float phase = float(std::fmod(t / double(kBobPeriod), 1.0)) * kTwoPi + object().position().x * kRipple;
    wave_ = std::sin(phase);
    look_->offset = {0, wave_ * kBobHeight};
}

void PickupShine::draw(DrawList& out) const {
    if (!look_ || halo < 0 || !look_->enabled || look_->color.a < 1) return;
    const SceneObject& me = look_->object();
    DrawItem d;
    d.sprite = halo;
    d.position = me.position().xy() + look_->offset;
    d.scale = {haloScale, haloScale};
    d.color = haloColor;
    d.color.a = kHaloLow + (kHaloHigh - kHaloLow) * (0.5f + 0.5f * wave_);
    d.sortingOrder = sortingOrder;
    d.tieBreak = creationId();
    out.add(d);
}

}  // namespace lm
