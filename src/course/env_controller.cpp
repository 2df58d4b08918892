/*
 * Moves a scenery layer by giving its body a fraction of the character's velocity, and leapfrogs
 * its pieces forward as they fall behind the clean-up point. Scene start records the positions of
 * the layer and its pieces, and the run reset puts them back. A second component keeps a backdrop
 * centred on the camera. Both work after the regular updates.
 */
#include "course/env_controller.h"

#include "core/player_controller.h"
#include "platform/physics.h"

namespace lm {

namespace {
// The recycling index wraps at this count, whatever the length of envObjects.
constexpr int kCycledPieces = 3;
}

void EnvController::sceneStart() {
    SceneObject& p = scene().require("PlayerController");
    player_ = p.get<PlayerController>();
    playerBody_ = p.get<Body2D>();
    body_ = object().get<Body2D>();
    if (!PlatformDestructionPoint) PlatformDestructionPoint = &scene().require("PlatformDestructionPoint");
    envControllerStart = object().position();
    envStart.clear();
    for (auto* piece : envObjects) envStart.push_back(piece->position());
    objNum = 0;
}

void EnvController::afterUpdate() {
    if (!body_ || !playerBody_) return;
    // With a character speed of 8 and a speedRate of 2 the layer moves at 4, so it falls behind
    // the character by 4 units per second.
    envMoveSpeed = playerBody_->velocity().x / speedRate;
    const Vec2 v = body_->velocity();
    if (player_->runningSG())
        body_->setVelocity({envMoveSpeed, v.y});
    else if (v.x != 0)
        body_->setVelocity({0, v.y});
    // Only the piece at objNum is tested, so at most one piece moves per frame. This relies on
    // objNum naming the rearmost piece.
    if (size_t(objNum) < envObjects.size() && player_->runningSG() &&
        PlatformDestructionPoint->position().x > envObjects[size_t(objNum)]->position().x)
        moveLastOject();
}

void EnvController::moveLastOject() {
    SceneObject* piece = envObjects[size_t(objNum)];
    piece->translate({envMoveDist, 0, 0});
    // The index runs 0, 1, 2, 0, so envObjects has to list the pieces from rear to front.
    objNum = (objNum + 1) % kCycledPieces;
}

void EnvController::resetOnRun() {
    objNum = 0;
    // The layer goes back before its pieces, so that moving it cannot disturb a piece position
    // already restored.
    object().setPosition(envControllerStart);
    for (size_t i = 0; i < envObjects.size() && i < envStart.size(); ++i) envObjects[i]->setPosition(envStart[i]);
    stopAllRoutines();
}

void EnvController::fields(Fields& f) {
    f("speedRate", speedRate, Data);
    f("envMoveSpeed", envMoveSpeed);
    f("envMoveDist", envMoveDist, Data);
    f("envObjects", envObjects);
    f("objNum", objNum);
    f("envControllerStart", envControllerStart);
}

void BGController::sceneStart() {
    if (!cameraTransform) cameraTransform = &scene().require("MainCamera");
}

void BGController::afterUpdate() {
    const Vec3 p = object().position();
    const float cx = cameraTransform->position().x;
    if (p.x != cx) object().setPosition({cx, p.y, p.z});
}

}  // namespace lm
