/*
 * Moves the camera by the character's displacement since the last recorded position, with two
 * rules for height split by the ceiling mark. The step is a static function working on state
 * passed in by reference, so it can serve another camera object too. Scene start must record the
 * first positions before any step.
 */
#include "course/main_camera.h"

#include "core/player_controller.h"

namespace lm {

void MainCamera::sceneStart() {
    playerController = scene().require("PlayerController").get<PlayerController>();
    lastPos = playerController->object().position();
    camPos = object().position();
}

void MainCamera::followStep(SceneObject& cam, Vec3 p, float ceilingY, float originY, const Vec3& camPos,
                            Vec3& lastPos, float& disx, float& disy, float& jumpEffect, bool frozen) {
    disx = p.x - lastPos.x;
    disy = p.y - lastPos.y;
    jumpEffect = (p.y - originY) / 10.0f;
    // Returning before lastPos is updated means the first step after a freeze covers all movement
    // made during it.
    if (frozen) return;
    const Vec3 c = cam.position();
    if (p.y < ceilingY) {
        // Height is computed from the starting height, not accumulated: a character 3 above
        // originY puts the camera 0.3 above camPos.y.
        cam.setPosition({c.x + disx, camPos.y + jumpEffect, c.z});
    } else if (disx != 0 || disy != 0) {
        cam.setPosition({c.x + disx, c.y + disy, c.z});
    }
    if (!(p == lastPos)) lastPos = p;
}

void MainCamera::update(float) {
    followStep(object(), playerController->object().position(), maxCameraTransform->position().y, 0, camPos, lastPos,
               disx, disy, jumpEffect, playerController->spikeDeathSG());
}

void MainCamera::afterUpdate() {
    if (!immuneFloor) return;
    const Vec3 f = immuneFloor->position();
    immuneFloor->setPosition({object().position().x, f.y, f.z});
}

void MainCamera::fields(Fields& f) {
    f("maxCameraTransform", maxCameraTransform);
    f("lastPos", lastPos);
    f("camPos", camPos);
    f("disx", disx);
    f("disy", disy);
    f("jumpEffect", jumpEffect);
    f("immuneFloor", immuneFloor);
}

}  // namespace lm
