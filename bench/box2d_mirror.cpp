/*
 * Copies a scene's colliders into a separate Box2D world and times that world's steps. build makes
 * a new world and hands boxes, then circles, to a Builder, which finds or creates the body for
 * each enabled, active collider and attaches one fixture to it. stepMillis advances that same
 * world, so it needs build first, and a later call carries on from the state the earlier one left.
 */
#include "bench/box2d_mirror.h"

#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <unordered_map>

#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace lm::bench {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kMinExtent = 0.005f;

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: break;
    }
    return b2_staticBody;
}

struct Builder {
    b2World& world;
    std::unordered_map<const SceneObject*, b2Body*> bodies;
    size_t shapes = 0;

    // Colliders with the same owner share one body, made on first request. The owner is the
    // Body2D's object if there is one, otherwise the collider's own object, which gets a static
    // body.
    b2Body* bodyFor(const Collider2D& c) {
        const Body2D* rigid = c.body();
        const SceneObject& owner = rigid ? rigid->object() : c.object();
        auto found = bodies.find(&owner);
        if (found != bodies.end()) return found->second;
        b2BodyDef def;
        const Vec3 p = owner.position();
        def.position = {p.x, p.y};
        def.angle = owner.worldRotation() * kDegToRad;
        def.type = rigid ? toB2(rigid->type()) : b2_staticBody;
        if (rigid) {
            def.gravityScale = rigid->gravityScale();
            def.fixedRotation = rigid->fixedRotation();
            def.bullet = rigid->bullet();
            if (rigid->type() != BodyType::Static) def.linearVelocity = {rigid->velocity().x, rigid->velocity().y};
        }
        b2Body* body = world.CreateBody(&def);
        bodies.emplace(&owner, body);
        return body;
    }

    void add(const Collider2D& c, bool box, Vec2 extent) {
        if (!c.enabled() || !c.active()) return;
        b2Body* body = bodyFor(c);
        const SceneObject& o = c.object();
        const Vec2 scale = o.worldScale();
        // Fixtures are placed in the body's frame, so the body's own turn is taken off: a collider
        // at 90 degrees on a body at 30 is attached at 60, in radians.
        const float angle = o.worldRotation() * kDegToRad - body->GetAngle();
        const Vec3 p = o.position();
        const b2Vec2 rel = body->GetLocalPoint({p.x, p.y});
        const float cs = std::cos(angle), sn = std::sin(angle);
        const Vec2 off{c.offset().x * scale.x, c.offset().y * scale.y};
        const b2Vec2 centre(rel.x + off.x * cs - off.y * sn, rel.y + off.x * sn + off.y * cs);
        b2PolygonShape poly;
        b2CircleShape circle;
        b2FixtureDef def;
        if (box) {
            // SetAsBox takes half sizes: a width of 2 at scale -1.5 gives 1.5, and a zero width
            // gives kMinExtent.
            poly.SetAsBox(std::max(std::fabs(extent.x * scale.x) * 0.5f, kMinExtent),
                          std::max(std::fabs(extent.y * scale.y) * 0.5f, kMinExtent), centre, angle);
            def.shape = &poly;
        } else {
            circle.m_p = centre;
            // A circle cannot stretch, so the larger axis scale wins: radius 0.5 at scale (2, -3)
            // gives 1.5.
            circle.m_radius =
                std::max(std::fabs(extent.x) * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinExtent);
            def.shape = &circle;
        }
        def.density = c.density();
        def.friction = c.friction();
        def.restitution = c.restitution();
        def.isSensor = c.isTrigger();
        // Box2D clones the shape here, so poly and circle can be locals.
        body->CreateFixture(&def);
        ++shapes;
    }
};
}  // namespace

Box2dMirror::Box2dMirror() = default;
// Defined where b2World is complete, because unique_ptr must delete it and the header only
// declares it.
Box2dMirror::~Box2dMirror() = default;

void Box2dMirror::build(const Scene& scene, const PhysicsWorld& physics) {
    const Vec2 g = physics.gravity();
    world_ = std::make_unique<b2World>(b2Vec2(g.x, g.y));
    velocityIterations_ = physics.velocityIterations;
    positionIterations_ = physics.positionIterations;
    Builder b{*world_, {}, 0};
    for (const BoxCollider2D* c : scene.all<BoxCollider2D>()) b.add(*c, true, c->size());
    for (const CircleCollider2D* c : scene.all<CircleCollider2D>()) b.add(*c, false, {c->radius(), 0});
    shapes_ = b.shapes;
}

double Box2dMirror::stepMillis(int steps, int skip) {
    if (!world_) return 0;
    using Clock = std::chrono::steady_clock;
    double total = 0;
    int timed = 0;
    for (int i = 0; i < steps; ++i) {
        const auto start = Clock::now();
        world_->Step(1.0f / 60.0f, velocityIterations_, positionIterations_);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i >= skip) {
            total += ms;
            ++timed;
        }
    }
    // With 100 steps and a skip of 10, 90 are averaged; if skip reaches steps, none is timed and
    // the result is 0.
    return timed ? total / timed : 0;
}

size_t Box2dMirror::bodyCount() const { return world_ ? size_t(world_->GetBodyCount()) : 0; }

}  // namespace lm::bench
