#pragma once
// The tutorial's lanes. Each lane is a carrier (PlatsTutController) whose solid box runs along
// under the character at its speed, so the lane never ends, and a placer (PlatsTutGenerator)
// that moves the lane's three cake slabs forward one after another as the character runs, so
// the lane is drawn wherever the camera looks.
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class Body2D;
class Collider2D;
class PlayerControllerTut;

class PlatsTutGenerator : public Component {
public:
    float platformWidth = 21;  // scene data
    int platNumber = 0;        // the slab that moves next: 0, 1, 2, 0, ...
    std::vector<SceneObject*> platsObjects;
    Vec3 newPointStart;
    SceneObject* generationPoint = nullptr;
    PlayerControllerTut* playerControllerTut = nullptr;

    void resetOnRun();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PlatsTutGenerator"; }
    void fields(Fields& f) override;

private:
    std::vector<Vec3> platsObjectsStart_;
};

// The lane's solid box goes with the character. The lane lets the character through from below:
// its box is solid only while the character's feet are above the lane's top (within a little
// sink), so a jump from a lower lane rises through it and lands on it.
class PlatsTutController : public Component {
public:
    Body2D* playerTutRigidbody = nullptr;
    Vec3 platDetControllerStart;
    Collider2D* laneCollider = nullptr;
    float laneTop = 0;      // world y of the lane's standing surface
    float playerFeet = 0.7f; // from the character's centre down to its soles
    PlayerControllerTut* playerControllerTut = nullptr;

    void resetOnRun();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PlatsTutController"; }
    void fields(Fields& f) override;

private:
    Body2D* body_ = nullptr;
};

}  // namespace lm
