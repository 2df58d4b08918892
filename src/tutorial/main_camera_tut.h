#pragma once
// The tutorial's camera and backdrop. The camera follows the tutorial character as the game
// camera follows the run's (every horizontal step, a tenth of its height while it is low, every
// step above the ceiling mark); the character never dies here. Heights are measured from the
// tutorial course's own ground level, since the course lies apart from the run's.
#include "course/env_controller.h"
#include "course/main_camera.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class PlayerControllerTut;

class MainCameraTut : public Component {
public:
    SceneObject* maxCameraTransform = nullptr;
    Vec3 lastPos;
    Vec3 camPos;
    float disx = 0, disy = 0;
    float jumpEffect = 0;
    // The y the course's heights count from (the run's course counts from 0).
    float courseOriginY = 0;
    PlayerControllerTut* playerControllerTut = nullptr;

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "MainCameraTut"; }
    void fields(Fields& f) override;
};

class BGControllerTut : public BGController {
public:
    void sceneStart() override;
    const char* typeName() const override { return "BGControllerTut"; }
};

}  // namespace lm
