/*
 * Keeps a collider's settings and passes changes on to the physics world. Setters store the value
 * first and touch Box2D only once a fixture exists, so a collider can be set up before it is
 * built. Shape and material changes then build the fixture anew, while the trigger flag is
 * switched in place.
 */
#include "platform/collider2d.h"

#include <box2d/box2d.h>

#include "platform/physics.h"

namespace lm {

Collider2D::~Collider2D() {
    if (world_) world_->forget(*this);
}

PhysicsWorld* Collider2D::world() {
    if (!world_)
        if (auto* w = scene().service<PhysicsWorld>()) w->adopt(*this);
    return world_;
}

void Collider2D::activeChanged(bool nowActive) {
    // Only hiding raises the count, as it forces contacts to end; showing just marks the collider.
    if (!nowActive) ++epoch_;
    if (auto* w = world()) w->markCollider(*this);
}

Body2D* Collider2D::body() const {
    // Before a core is attached, the nearest Body2D is searched for, starting at the collider's
    // own object.
    if (core_) return core_->component;
    for (SceneObject* o = &object(); o; o = o->parent())
        if (auto* b = o->get<Body2D>()) return b;
    return nullptr;
}

void Collider2D::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) ++epoch_;
    if (!fixture_) return;
    // Re-enabling builds the fixture anew so that its contacts are found in the very next step.
    if (on)
        world_->buildFixture(*this);
    else
        world_->refilter(*this);
}

void Collider2D::setTrigger(bool on) {
    if (on == trigger_) return;
    trigger_ = on;
    if (!fixture_) return;
    fixture_->SetSensor(on);
    world_->wakeAround(fixture_->GetBody());
}

void Collider2D::rebuild() {
    if (fixture_) world_->buildFixture(*this);
}

void Collider2D::setOffset(Vec2 offset) {
    offset_ = offset;
    rebuild();
}

void Collider2D::setExtent(Vec2 extent) {
    extent_ = extent;
    rebuild();
}

void Collider2D::setDensity(float density) {
    density_ = density;
    rebuild();
}

void Collider2D::setFriction(float friction) {
    friction_ = friction;
    rebuild();
}

void Collider2D::setRestitution(float restitution) {
    restitution_ = restitution;
    rebuild();
}

}  // namespace lm
