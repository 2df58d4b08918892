#pragma once
// The game camera's follow: every horizontal step of the character, a tenth of its height while
// it is low, every step once it climbs above the ceiling mark, and nothing while it is dead. It
// also keeps the immune floor under the camera.
#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class PlayerController;

class MainCamera : public Component {
public:
    PlayerController* playerController = nullptr;
    SceneObject* maxCameraTransform = nullptr;
    Vec3 lastPos;
    Vec3 camPos;
    float disx = 0, disy = 0;
    float jumpEffect = 0;
    SceneObject* immuneFloor = nullptr;

    // One frame of the follow for a camera object and a character at p: the steps since the
    // last look, then the camera's move (none while frozen). Heights count from originY.
    static void followStep(SceneObject& cam, Vec3 p, float ceilingY, float originY, const Vec3& camPos, Vec3& lastPos,
                           float& disx, float& disy, float& jumpEffect, bool frozen = false);

    void sceneStart() override;
    void update(float dt) override;
    void afterUpdate() override;
    const char* typeName() const override { return "MainCamera"; }
    void fields(Fields& f) override;
};

}  // namespace lm
