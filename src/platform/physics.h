#pragma once
// 2D physics: one world per scene, rigid bodies (Body2D), box and circle colliders, trigger areas,
// contact events and a circle-overlap query.
//
//   PhysicsWorld world;
//   scene.provide<PhysicsWorld>(&world);  // before the scene's objects are built
//   scene.addSubsystem(&world);
//
// Every fixed step of the frame loop runs one step of the world, writes the new positions of the
// moving bodies into their objects, and then delivers the events of that step:
//   - trigger enter / stay / leave when either collider of a touching pair is a trigger,
//   - contact enter / stay for solid pairs.
// Enter comes on the first step a pair touches, stay on every following step while it still
// touches (not on the step of enter), leave once on the first step it no longer touches. A pair
// also ends when a collider is disabled or its object hidden, even if both come back before the
// next step; a pair whose trigger flag changes ends as one kind and begins as the other. Each event
// goes to every started component of the collider's object and, when the collider moves with a
// body on another object, of the body's object too, with the other collider as argument; inactive
// objects get nothing. Handlers may move, hide and show objects and change bodies and colliders.
//
// A body or collider takes part from the first step (or query) after all components of its object
// have had their scene start, so no handler runs before its component has found its collaborators.
//
// Box2D makes contacts only when one of the two bodies is dynamic: moving trigger areas are
// dynamic bodies with gravity scale 0 and trigger colliders.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/scene.h"

class b2World;
class b2Body;

namespace lm {

class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void onFixedStep(Scene& scene, float fixedDt) override;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    // Resting bodies fall asleep and cost nearly nothing until something touches or moves them.
    void setAllowSleeping(bool allow);
    int velocityIterations = 8;
    int positionIterations = 3;

    // Whether an enabled collider on an active object whose layer is in layerMask (bit n for
    // layer n) overlaps the circle. Trigger areas count only with includeTriggers, so a ground
    // probe does not see pickups and detectors.
    bool overlapCircle(Vec2 centre, float radius, uint32_t layerMask, bool includeTriggers = false) const;
    // The matching collider made first (lowest creation order), or nullptr.
    Collider2D* firstOverlapCircle(Vec2 centre, float radius, uint32_t layerMask,
                                   bool includeTriggers = false) const;

    // Pairs that touched after the last step.
    size_t touchingPairCount() const { return pairs_.size(); }
    size_t bodyCount() const;

private:
    void warmUpBroadPhase();
    friend class Body2D;
    friend class Collider2D;

    struct Pair {
        uint64_t idA, idB;  // creation ids, idA < idB
        Collider2D* a;
        Collider2D* b;
        uint32_t epochA, epochB;
        bool trigger;
    };
    enum class EventKind : uint8_t { TriggerEnter, TriggerStay, TriggerLeave, ContactEnter, ContactStay };
    struct Event {
        EventKind kind;
        Collider2D* a;
        Collider2D* b;
    };

    // Registration and the queue of bodies and colliders to bring up to date.
    void adopt(BodyCore& core);
    void adopt(Collider2D& c);
    void adoptScene(Scene& scene);
    void forget(BodyCore& core);
    void forget(Collider2D& c);
    void markBody(BodyCore& core);
    void markCollider(Collider2D& c);
    void settle();
    bool reconcileBody(BodyCore& core);
    bool reconcileCollider(Collider2D& c);
    BodyCore& resolveCore(Collider2D& c);
    void attach(Collider2D& c, BodyCore& core);
    void detach(Collider2D& c);

    // Bodies and fixtures.
    void createBody(BodyCore& core);
    void destroyBody(BodyCore& core);
    void rebuildBody(BodyCore& core);
    void enableBody(BodyCore& core);
    void disableBody(BodyCore& core);
    void buildFixture(Collider2D& c);
    void destroyFixture(Collider2D& c);
    void refilter(Collider2D& c);
    void wakeAround(b2Body* body);
    void addMoving(BodyCore& core);
    void removeMoving(BodyCore& core);
    void installMoveHook(BodyCore& core);
    void installMoveHook(Collider2D& c);
    void bodyObjectMoved(BodyCore& core);
    void colliderObjectMoved(Collider2D& c);

    Collider2D* queryCircle(Vec2 centre, float radius, uint32_t layerMask, bool includeTriggers,
                            bool earliest) const;

    // The step.
    void flowBack();
    void gatherEvents();
    void deliverEvents();
    void deliverSide(Collider2D& self, EventKind kind, Collider2D& other);
    void deliverTo(SceneObject& obj, EventKind kind, Collider2D& other);

    std::unique_ptr<b2World> world_;
    Scene* scene_ = nullptr;
    bool adopted_ = false;
    std::vector<BodyCore*> cores_;
    std::vector<Collider2D*> colliders_;
    std::vector<BodyCore*> pendingBodies_, keepBodies_;
    std::vector<Collider2D*> pendingColliders_, keepColliders_;
    std::vector<Collider2D*> colliderScratch_;
    std::vector<BodyCore*> moving_;
    std::vector<Pair> pairs_, current_;
    std::vector<Event> events_;
};

}  // namespace lm
