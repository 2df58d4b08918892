/*
 * Passes the tutorial character's position to the follow step shared with the run's camera.
 * sceneStart() must first record where character and camera stand, the state that step carries
 * between frames.
 */
#include "tutorial/main_camera_tut.h"

#include "tutorial/player_controller_tut.h"

namespace lm {

void MainCameraTut::sceneStart() {
    playerControllerTut = scene().require("PlayerControllerTut").get<PlayerControllerTut>();
    lastPos = playerControllerTut->object().position();
    camPos = object().position();
}

void MainCameraTut::update(float) {
    const Vec3 p = playerControllerTut->object().position();
    // Without a ceiling mark the ceiling lies one unit above the character, so it is never passed.
    MainCamera::followStep(object(), p, maxCameraTransform ? maxCameraTransform->position().y : p.y + 1,
                           courseOriginY, camPos, lastPos, disx, disy, jumpEffect);
}

void MainCameraTut::fields(Fields& f) {
    f("maxCameraTransform", maxCameraTransform);
    f("lastPos", lastPos);
    f("camPos", camPos);
    f("disx", disx);
    f("disy", disy);
    f("jumpEffect", jumpEffect);
    f("courseOriginY", courseOriginY);
}

void BGControllerTut::sceneStart() {
    // A camera wired beforehand is kept.
    if (!cameraTransform) cameraTransform = &scene().require("MainCameraTut");
}

}  // namespace lm
