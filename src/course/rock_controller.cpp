#include "course/rock_controller.h"

#include "platform/body2d.h"
#include "platform/sprite_renderer.h"

namespace lm {

void RockController::wake() {
    body_ = object().get<Body2D>();
    look_ = object().getInChildren<SpriteRenderer>();
}

void RockController::sceneStart() { hitPlayer = false; }

void RockController::update(float) {
    if (!body_ || !look_ || !look_->enabled) return;
    body_->setVelocity({rockMoveSpeed, body_->velocity().y});
}

}  // namespace lm
