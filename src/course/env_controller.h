#pragma once
// A scenery layer: it drifts in the character's direction at a fraction of its speed, so it
// scrolls past more slowly than the course, and recycles its three pieces from behind the
// clean-up point to the front.
#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class Body2D;
class PlayerController;

class EnvController : public Component {
public:
    float speedRate = 2;
    float envMoveSpeed = 0;
    float envMoveDist = 72;
    std::vector<SceneObject*> envObjects;
    SceneObject* PlatformDestructionPoint = nullptr;
    int objNum = 0;
    std::vector<Vec3> envStart;
    Vec3 envControllerStart;

    void resetOnRun();
    void moveLastOject();

    void sceneStart() override;
    void afterUpdate() override;
    const char* typeName() const override { return "EnvController"; }
    void fields(Fields& f) override;

private:
    PlayerController* player_ = nullptr;
    Body2D* playerBody_ = nullptr;
    Body2D* body_ = nullptr;
};

// The backdrop keeps to the camera's x.
class BGController : public Component {
public:
    SceneObject* cameraTransform = nullptr;
    void sceneStart() override;
    void afterUpdate() override;
    const char* typeName() const override { return "BGController"; }
    void fields(Fields& f) override { f("cameraTransform", cameraTransform); }
};

}  // namespace lm
