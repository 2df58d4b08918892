#pragma once
// A rigid body on a scene object: dynamic, kinematic or static, with velocity, gravity scale and
// fixed rotation. The colliders on the object and on its descendants (down to the next Body2D)
// move with it.
//
// The body is made in the physics world the first time the object is active there (after its
// components have had their scene start), at the object's world position. Moving the object
// (setPosition, translate, a parent's move) moves the body; after every physics step the body's
// position flows back into the object. Hiding the object switches the body off and showing it
// switches it on again where the object then is. Settings made before the body exists are kept
// and applied when it is made.
#include "platform/body_core.h"
#include "platform/scene.h"

namespace lm {

class Body2D : public Component {
public:
    explicit Body2D(BodyType type = BodyType::Dynamic);
    ~Body2D() override;

    BodyType type() const { return core_.type; }
    // May change at any time (a falling platform goes static, dynamic, static again). The body
    // keeps its contacts across the change; a static body has no velocity.
    void setType(BodyType type);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float gravityScale() const { return core_.gravityScale; }
    void setGravityScale(float scale);
    bool fixedRotation() const { return core_.fixedRotation; }
    void setFixedRotation(bool fixed);
    // Continuous collision against dynamic bodies too, for small fast bodies.
    bool bullet() const { return core_.bullet; }
    void setBullet(bool bullet);

    // False while the body is asleep (resting long enough) or does not exist.
    bool awake() const;

    void activeChanged(bool nowActive) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world();
    BodyCore core_;
};

}  // namespace lm
