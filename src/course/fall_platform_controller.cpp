/*
 * Turns a standing contact into a fall: the contact starts a routine, the routine raises a flag,
 * and the update acts on that flag by switching the body's type.
 */
#include "course/fall_platform_controller.h"

#include "platform/physics.h"

namespace lm {

namespace {
constexpr float kRestY = -30.0f;
}

void FallPlatformController::sceneStart() {
    body_ = object().get<Body2D>();
    if (SceneObject* player = scene().find("PlayerController")) playerBody_ = player->get<Body2D>();
    falling = false;
}

void FallPlatformController::onContactStay(Collider2D& other) {
    if (other.object().name() != "PlayerController" || !playerBody_) return;
    // Contact is reported repeatedly, so a routine already running is not started again. A
    // character still rising or dropping against the platform does not trigger it.
    if (playerBody_->velocity().y == 0.0f && !routineRunning("fallPlatformCo"))
        startRoutine("fallPlatformCo", fallPlatformCo());
}

Routine FallPlatformController::fallPlatformCo() {
    co_await waitSeconds(0);
    falling = true;
}

void FallPlatformController::update(float) {
    if (!falling || !body_) return;
    if (object().position().y > kRestY) {
        if (body_->type() != BodyType::Dynamic) body_->setType(BodyType::Dynamic);
        body_->setGravityScale(fallPlatformGravity);
    } else if (body_->type() != BodyType::Static) {
        // At y = -30 or lower the body becomes static, which ends the fall.
        body_->setType(BodyType::Static);
    }
}

}  // namespace lm
