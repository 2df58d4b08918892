/*
 * Keeps a body's wanted settings in core_ and mirrors them to the Box2D body while one exists, so
 * the setters also work before it is made. Enrolment with the scene's PhysicsWorld happens lazily
 * through world(), and the destructor withdraws it.
 */
#include "platform/body2d.h"

#include <box2d/box2d.h>

#include "platform/physics.h"

namespace lm {

Body2D::Body2D(BodyType type) {
    core_.component = this;
    core_.type = type;
}

Body2D::~Body2D() {
    if (core_.world) core_.world->forget(core_);
}

PhysicsWorld* Body2D::world() {
    // With no PhysicsWorld service this returns null, and the next call looks again.
    if (!core_.world) {
        core_.object = &object();
        if (auto* w = scene().service<PhysicsWorld>()) w->adopt(core_);
    }
    return core_.world;
}

void Body2D::activeChanged(bool) {
    if (auto* w = world()) w->markBody(core_);
}

void Body2D::setType(BodyType type) {
    if (type == core_.type) return;
    core_.type = type;
    if (type == BodyType::Static) core_.velocity = {};
    if (core_.body) core_.world->rebuildBody(core_);
}

Vec2 Body2D::velocity() const {
    if (core_.type == BodyType::Static) return {};
    // Gravity and collisions change the live body's speed, so the stored value answers only while
    // no body exists.
    if (core_.body) {
        const b2Vec2& v = core_.body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return core_.velocity;
}

void Body2D::setVelocity(Vec2 v) {
    if (core_.type == BodyType::Static) return;
    core_.velocity = v;
    if (core_.body) core_.body->SetLinearVelocity({v.x, v.y});
}

void Body2D::setGravityScale(float scale) {
    core_.gravityScale = scale;
    if (core_.body) {
        core_.body->SetGravityScale(scale);
        // Box2D does not wake a body for a new gravity scale; a sleeping one would stay hanging.
        core_.body->SetAwake(true);
    }
}

void Body2D::setFixedRotation(bool fixed) {
    core_.fixedRotation = fixed;
    if (core_.body) core_.body->SetFixedRotation(fixed);
}

void Body2D::setBullet(bool bullet) {
    core_.bullet = bullet;
    if (core_.body) core_.body->SetBullet(bullet);
}

bool Body2D::awake() const { return core_.body && core_.body->IsEnabled() && core_.body->IsAwake(); }

}  // namespace lm
