#include "course/main_camera.h"

#include "core/player_controller.h"

namespace lm {

void MainCamera::sceneStart() {
    playerController = scene().require("PlayerController").get<PlayerController>();
    lastPos = playerController->object().position();
    camPos = object().position();
}

void MainCamera::update(float) {
    const Vec3 p = playerController->object().position();
    disx = p.x - lastPos.x;
    disy = p.y - lastPos.y;
    jumpEffect = p.y / 10.0f;
    if (playerController->spikeDeathSG()) return;
    SceneObject& cam = object();
    const Vec3 c = cam.position();
    if (p.y < maxCameraTransform->position().y) {
        cam.setPosition({c.x + disx, camPos.y + jumpEffect, c.z});
    } else if (disx != 0 || disy != 0) {
        cam.setPosition({c.x + disx, c.y + disy, c.z});
    }
    if (!(p == lastPos)) lastPos = p;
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
