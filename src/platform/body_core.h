#pragma once
// The physics side of one rigid body, shared by Body2D and by the static body a collider without
// any Body2D gets. PhysicsWorld reads and writes it; game code never sees it.
#include <cstdint>
#include <vector>

#include "platform/math.h"

class b2Body;

namespace lm {

class Body2D;
class Collider2D;
class PhysicsWorld;
class SceneObject;

enum class BodyType : uint8_t { Dynamic, Kinematic, Static };

struct BodyCore {
    SceneObject* object = nullptr;
    Body2D* component = nullptr;  // nullptr for the static body made for bare colliders
    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;       // exists while the object is live in the world
    std::vector<Collider2D*> colliders;

    // Wanted settings; they survive while no body exists and seed the body when it is made.
    BodyType type = BodyType::Dynamic;
    Vec2 velocity;
    float spin = 0;  // angular velocity, radians a second
    float gravityScale = 1;
    bool fixedRotation = false;
    bool bullet = false;

    bool pending = false;   // waiting for the world to bring the body up to date
    bool syncing = false;   // the world is writing the body's pose into the object
    bool moveHook = false;  // the object's moved hook is installed
    int movingIndex = -1;   // place in the world's list of enabled dynamic and kinematic bodies
    int registryIndex = -1;

    // The pose last exchanged between object and body, to tell real moves from echoes.
    float poseX = 0, poseY = 0, poseAngle = 0;
    Vec2 poseScale{1, 1};
};

}  // namespace lm
