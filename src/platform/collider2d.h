#pragma once
// Colliders: a box or a circle on a scene object, solid or a trigger area.
//
// A collider moves with the Body2D on its own object, else with the nearest ancestor's Body2D,
// else with a static body of its own object (shared by the bare colliders of that object). Its
// shape is scaled by the object's world scale; size() and radius() keep the declared values.
//
// Disabling a collider makes it match nothing (a collision filter), so its contacts end after the
// next physics step and queries pass it over; a trigger touches like a solid shape but never
// pushes. Size, offset, trigger flag and enabled flag may change at any time, also from inside a
// contact handler.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/body_core.h"
#include "platform/scene.h"

class b2Fixture;

namespace lm {

class Body2D;
class PhysicsWorld;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    // Centre of the shape in the object's local frame (scaled with the object).
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    float density() const { return density_; }
    void setDensity(float density);
    float friction() const { return friction_; }
    void setFriction(float friction);
    float restitution() const { return restitution_; }
    void setRestitution(float restitution);

    const std::string& tag() const { return object().tag; }
    // The Body2D this collider moves with; nullptr when it sits on a static body of its own.
    Body2D* body() const;

    void activeChanged(bool nowActive) override;

protected:
    enum class Shape : uint8_t { Box, Circle };
    Collider2D(Shape shape, Vec2 extent) : shape_(shape), extent_(extent) {}
    Vec2 extent() const { return extent_; }  // box: full width and height; circle: radius in x
    void setExtent(Vec2 extent);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world();
    void rebuild();

    Shape shape_;
    Vec2 extent_;
    bool enabled_ = true;
    bool trigger_ = false;
    Vec2 offset_;
    float density_ = 1;
    float friction_ = 0.4f;
    float restitution_ = 0;

    PhysicsWorld* world_ = nullptr;
    BodyCore* core_ = nullptr;           // the body it is attached to
    std::unique_ptr<BodyCore> ownCore_;  // static body for the bare colliders of this object
    b2Fixture* fixture_ = nullptr;
    uint32_t epoch_ = 0;  // counts forced ends of its contacts (disabled, hidden)
    bool pending_ = false;
    bool moveHook_ = false;
    int registryIndex_ = -1;
    // Pose of the shape in its body's frame when the fixture was built (for colliders on child
    // objects, which must follow their object's moves relative to the body).
    Vec2 builtRel_;
    float builtAngle_ = 0;
    Vec2 builtScale_{1, 1};
};

class BoxCollider2D : public Collider2D {
public:
    explicit BoxCollider2D(Vec2 size = {1, 1}) : Collider2D(Shape::Box, size) {}
    // Full width and height in world units before scaling.
    Vec2 size() const { return extent(); }
    void setSize(Vec2 size) { setExtent(size); }
};

class CircleCollider2D : public Collider2D {
public:
    explicit CircleCollider2D(float radius = 0.5f) : Collider2D(Shape::Circle, {radius, 0}) {}
    float radius() const { return extent().x; }
    void setRadius(float radius) { setExtent({radius, 0}); }
};

}  // namespace lm
