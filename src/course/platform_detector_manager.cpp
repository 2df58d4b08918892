/*
 * Keeps a flag for whether a collider with the lane's tag touches the detector, and drives the
 * detectors' carrier at the character's horizontal speed. The carrier copies velocity, not
 * position, so resetOnRun has to put it back at its start.
 */
#include "course/platform_detector_manager.h"

#include "core/player_controller.h"
#include "platform/physics.h"

namespace lm {

// A level other than 0, 1 or 2 matches no tag, so its flag stays false.
bool PlatformDetectorManager::watches(const Collider2D& other) const {
    const std::string& tag = other.object().tag;
    return (platformLevel == 0 && tag == "Floor") || (platformLevel == 1 && tag == "First") ||
           (platformLevel == 2 && tag == "Second");
}

void PlatformDetectorManager::onTriggerStay(Collider2D& other) {
    // Set on stay rather than on entry: when one of two overlapping platforms leaves and clears
    // the flag, the other raises it again.
    if (watches(other)) platformVisibleFlag = true;
}

void PlatformDetectorManager::onTriggerLeave(Collider2D& other) {
    if (watches(other)) platformVisibleFlag = false;
}

void PlatformDetectorController::sceneStart() {
    SceneObject& playerObj = scene().require("PlayerController");
    playerRigidbody = playerObj.get<Body2D>();
    player_ = playerObj.get<PlayerController>();
    body_ = object().get<Body2D>();
    platDetControllerStart = object().position();
}

void PlatformDetectorController::resetOnRun() { object().setPosition(platDetControllerStart); }

void PlatformDetectorController::update(float) {
    if (!body_) return;
    if (player_->runningSG()) {
        body_->setVelocity({playerRigidbody->velocity().x, 0});
    } else if (body_->velocity() != Vec2{0, 0}) {
        body_->setVelocity({0, 0});
    }
}

}  // namespace lm
