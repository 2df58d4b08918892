#include "course/rock_controller.h"

#include "platform/body2d.h"
#include "platform/sprite_renderer.h"

namespace lm {

namespace {
// One turn per circumference of the 0.8-unit rock; positive angles turn clockwise on screen.
constexpr float kDegreesPerUnit = 180.0f / (3.14159265f * 0.4f);
}  // namespace

void RockController::wake() {
    body_ = object().get<Body2D>();
    look_ = object().getInChildren<SpriteRenderer>();
}

void RockController::sceneStart() { hitPlayer = false; }

void RockController::update(float) {
    if (!body_ || !look_ || !look_->enabled) return;
    body_->setVelocity({rockMoveSpeed, body_->velocity().y});
    // Turn the look with the distance rolled, so the rock reads as rolling rather than sliding.
    look_->object().setLocalRotation(object().position().x * kDegreesPerUnit);
}

}  // namespace lm
