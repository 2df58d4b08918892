#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lm {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kMinExtent = 0.001f;  // smallest half size or radius a shape is built with
constexpr float kPoseEpsilon = 1e-4f;

b2Filter filterFor(bool enabled) {
    b2Filter f;  // enabled: category 1, matches everything
    if (!enabled) {
        f.categoryBits = 0;
        f.maskBits = 0;
    }
    return f;
}

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: break;
    }
    return b2_staticBody;
}

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool allStarted(const SceneObject& o) {
    for (const auto& c : o.components())
        if (!c->started()) return false;
    return true;
}

template <class T>
void eraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// Runs `done` on every queued item; those not done yet stay queued for the next time.
template <class T, class Fn>
void drainQueue(std::vector<T*>& queue, std::vector<T*>& keep, bool T::*queued, Fn done) {
    if (queue.empty()) return;
    keep.clear();
    for (size_t i = 0; i < queue.size(); ++i) {
        T* item = queue[i];
        if (done(*item))
            item->*queued = false;
        else
            keep.push_back(item);
    }
    queue.swap(keep);
}

// Lists whose items know their place: adding appends, removing moves the last item into the gap.
template <class T>
void addTracked(std::vector<T*>& v, T& item, int T::*slotOf) {
    item.*slotOf = int(v.size());
    v.push_back(&item);
}

template <class T>
void removeTracked(std::vector<T*>& v, T& item, int T::*slotOf) {
    int slot = item.*slotOf;
    if (slot < 0) return;
    T* last = v.back();
    v[size_t(slot)] = last;
    last->*slotOf = slot;
    v.pop_back();
    item.*slotOf = -1;
}

// Pose of a collider's object in the frame of its body's object, and the object's world scale.
void shapePose(const Collider2D& c, const SceneObject& bodyObj, Vec2& rel, float& angle, Vec2& scale) {
    const SceneObject& o = c.object();
    scale = o.worldScale();
    rel = {0, 0};
    angle = 0;
    if (&o == &bodyObj) return;
    Vec3 p = o.position(), bp = bodyObj.position();
    float ba = bodyObj.worldRotation() * kDegToRad;
    float dx = p.x - bp.x, dy = p.y - bp.y;
    float cs = std::cos(-ba), sn = std::sin(-ba);
    rel = {dx * cs - dy * sn, dx * sn + dy * cs};
    angle = (o.worldRotation() - bodyObj.worldRotation()) * kDegToRad;
}

// Wakes every body a static body's shapes overlap, so contacts with sleeping bodies are updated.
struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
        f->GetBody()->SetAwake(true);
        return true;
    }
};

struct CircleQuery : b2QueryCallback {
    b2CircleShape circle;
    b2Transform xf;
    uint32_t mask = 0;
    bool triggers = false;
    bool first = false;  // looking for the earliest-made match rather than any match
    Collider2D* found = nullptr;

    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = colliderOf(f);
        if (!c || !c->enabled() || (c->isTrigger() && !triggers)) return true;
        const SceneObject& o = c->object();
        if (!o.active() || o.layer < 0 || o.layer > 31 || !(mask & (1u << o.layer))) return true;
        if (first && found && found->creationId() < c->creationId()) return true;
        if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) return true;
        found = c;
        return first;  // any match ends the search; the earliest needs them all
    }
};

}  // namespace

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))) {
    pairs_.reserve(256);
    current_.reserve(256);
    events_.reserve(256);
    warmUpBroadPhase();
}

// The physics library's broad phase keeps a pair buffer, a move buffer and a tree that double
// when a step meets more than ever before; in play that happens a few times as the course puts
// more bodies in motion at once. One step with many overlapping shapes on one far-away body
// grows them to more than the game's course needs, and the body goes before anything else is
// made. Shapes of one body never touch, so the step makes no contact.
void PhysicsWorld::warmUpBroadPhase() {
    constexpr int kShapes = 96;
    b2BodyDef def;
    def.position.Set(-1.0e5f, -1.0e5f);
    b2Body* body = world_->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.isSensor = true;
    for (int i = 0; i < kShapes; ++i) {
        circle.m_p.Set(0.01f * float(i), 0.0f);
        body->CreateFixture(&fixture);
    }
    world_->Step(1.0f / 60.0f, 1, 1);
    world_->DestroyBody(body);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene may outlive the world: leave its components without a world to call.
    for (BodyCore* core : cores_) {
        core->world = nullptr;
        core->body = nullptr;
        core->pending = false;
        core->movingIndex = -1;
        core->registryIndex = -1;
    }
    for (Collider2D* c : colliders_) {
        c->world_ = nullptr;
        c->fixture_ = nullptr;
        c->pending_ = false;
        c->registryIndex_ = -1;
    }
}

Vec2 PhysicsWorld::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::setGravity(Vec2 g) { world_->SetGravity({g.x, g.y}); }

void PhysicsWorld::setAllowSleeping(bool allow) { world_->SetAllowSleeping(allow); }

size_t PhysicsWorld::bodyCount() const { return size_t(world_->GetBodyCount()); }

void PhysicsWorld::onFixedStep(Scene& scene, float fixedDt) {
    if (!scene_) scene_ = &scene;
    settle();
    world_->Step(fixedDt, velocityIterations, positionIterations);
    flowBack();
    gatherEvents();
    deliverEvents();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::adopt(BodyCore& core) {
    if (core.world == this) return;
    core.world = this;
    addTracked(cores_, core, &BodyCore::registryIndex);
    if (!scene_) scene_ = &core.object->scene();
}

void PhysicsWorld::adopt(Collider2D& c) {
    if (c.world_ == this) return;
    c.world_ = this;
    addTracked(colliders_, c, &Collider2D::registryIndex_);
    if (!scene_) scene_ = &c.scene();
}

// Components made before the world was provided have not found it; take them in once.
void PhysicsWorld::adoptScene(Scene& scene) {
    for (Body2D* b : scene.all<Body2D>()) {
        if (!b->core_.world) {
            b->core_.object = &b->object();
            adopt(b->core_);
            markBody(b->core_);
        }
    }
    auto take = [this](Collider2D* c) {
        if (!c->world_) {
            adopt(*c);
            markCollider(*c);
        }
    };
    for (Collider2D* c : scene.all<BoxCollider2D>()) take(c);
    for (Collider2D* c : scene.all<CircleCollider2D>()) take(c);
}

void PhysicsWorld::forget(BodyCore& core) {
    for (Collider2D* c : core.colliders) {
        c->fixture_ = nullptr;  // destroyed with the body
        c->core_ = nullptr;
        if (c->pending_) continue;
        markCollider(*c);  // finds another body if it lives on
    }
    core.colliders.clear();
    if (core.body) destroyBody(core);
    if (core.pending) {
        eraseValue(pendingBodies_, &core);
        core.pending = false;
    }
    removeTracked(cores_, core, &BodyCore::registryIndex);
    core.world = nullptr;
}

void PhysicsWorld::forget(Collider2D& c) {
    if (c.core_) detach(c);
    if (c.ownCore_ && c.ownCore_->world == this) forget(*c.ownCore_);
    if (c.pending_) {
        eraseValue(pendingColliders_, &c);
        c.pending_ = false;
    }
    auto touches = [&c](const Pair& p) { return p.a == &c || p.b == &c; };
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), touches), pairs_.end());
    removeTracked(colliders_, c, &Collider2D::registryIndex_);
    c.world_ = nullptr;
}

void PhysicsWorld::markBody(BodyCore& core) {
    if (core.pending) return;
    core.pending = true;
    pendingBodies_.push_back(&core);
}

void PhysicsWorld::markCollider(Collider2D& c) {
    if (c.pending_) return;
    c.pending_ = true;
    pendingColliders_.push_back(&c);
}

// Brings every queued body and collider in line with its object: made, switched on or off,
// attached to the right body. What cannot be done yet (components not started) stays queued.
void PhysicsWorld::settle() {
    if (!adopted_ && scene_) {
        adopted_ = true;
        adoptScene(*scene_);
    }
    // Bodies first: making a body queues the colliders below it.
    drainQueue(pendingBodies_, keepBodies_, &BodyCore::pending, [this](BodyCore& b) { return reconcileBody(b); });
    drainQueue(pendingColliders_, keepColliders_, &Collider2D::pending_,
               [this](Collider2D& c) { return reconcileCollider(c); });
}

bool PhysicsWorld::reconcileBody(BodyCore& core) {
    SceneObject& o = *core.object;
    if (!o.active()) {
        if (core.body) disableBody(core);
        return true;
    }
    if (!core.body) {
        if (!allStarted(o)) return false;
        createBody(core);
        // Colliders below may have settled on another body before this one existed.
        colliderScratch_.clear();
        o.getAllInChildren(colliderScratch_);
        for (Collider2D* c : colliderScratch_) {
            adopt(*c);
            markCollider(*c);
        }
        return true;
    }
    if (!core.body->IsEnabled()) enableBody(core);
    return true;
}

bool PhysicsWorld::reconcileCollider(Collider2D& c) {
    BodyCore& target = resolveCore(c);
    if (c.core_ != &target) {
        if (c.core_) detach(c);
        attach(c, target);
    }
    SceneObject& o = c.object();
    bool ownStatic = target.component == nullptr;
    if (!o.active()) {
        destroyFixture(c);
        if (ownStatic && target.body) disableBody(target);
        return true;
    }
    if (!allStarted(o) || !allStarted(*target.object)) return false;
    if (ownStatic) {
        if (!target.body)
            createBody(target);
        else if (!target.body->IsEnabled())
            enableBody(target);
    } else if (!target.body || !target.body->IsEnabled()) {
        return false;  // its Body2D is still queued
    }
    if (!c.fixture_) buildFixture(c);
    return true;
}

BodyCore& PhysicsWorld::resolveCore(Collider2D& c) {
    for (SceneObject* o = &c.object(); o; o = o->parent()) {
        if (auto* b = o->get<Body2D>()) {
            b->core_.object = o;
            adopt(b->core_);
            return b->core_;
        }
    }
    // No body anywhere above: share the static body of the first bare collider of this object.
    for (const auto& comp : c.object().components()) {
        auto* other = dynamic_cast<Collider2D*>(comp.get());
        if (other && other->ownCore_) return *other->ownCore_;
    }
    c.ownCore_ = std::make_unique<BodyCore>();
    c.ownCore_->object = &c.object();
    c.ownCore_->type = BodyType::Static;
    adopt(*c.ownCore_);
    return *c.ownCore_;
}

void PhysicsWorld::attach(Collider2D& c, BodyCore& core) {
    c.core_ = &core;
    core.colliders.push_back(&c);
    installMoveHook(c);
}

void PhysicsWorld::detach(Collider2D& c) {
    destroyFixture(c);
    BodyCore& core = *c.core_;
    eraseValue(core.colliders, &c);
    c.core_ = nullptr;
    if (!core.component && core.colliders.empty() && core.body) destroyBody(core);
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::createBody(BodyCore& core) {
    SceneObject& o = *core.object;
    Vec3 p = o.position();
    float angle = o.worldRotation() * kDegToRad;
    b2BodyDef def;
    def.type = toB2(core.type);
    def.position = {p.x, p.y};
    def.angle = angle;
    def.gravityScale = core.gravityScale;
    def.fixedRotation = core.fixedRotation;
    def.bullet = core.bullet;
    def.enabled = o.active();
    if (core.type != BodyType::Static) {
        def.linearVelocity = {core.velocity.x, core.velocity.y};
        def.angularVelocity = core.spin;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(&core);
    core.body = world_->CreateBody(&def);
    core.poseX = p.x;
    core.poseY = p.y;
    core.poseAngle = angle;
    core.poseScale = o.worldScale();
    if (def.enabled) addMoving(core);
    installMoveHook(core);
}

void PhysicsWorld::destroyBody(BodyCore& core) {
    removeMoving(core);
    for (Collider2D* c : core.colliders) c->fixture_ = nullptr;
    world_->DestroyBody(core.body);
    core.body = nullptr;
}

// A type change makes the body anew with the same fixtures. Unlike changing the type in place,
// the new fixtures find their contacts in the very next step, so a body standing on it keeps its
// contact without a gap.
void PhysicsWorld::rebuildBody(BodyCore& core) {
    b2Body* old = core.body;
    float spin = 0;
    if (old->GetType() != b2_staticBody) {
        core.velocity = {old->GetLinearVelocity().x, old->GetLinearVelocity().y};
        spin = old->GetAngularVelocity();
    }
    if (core.type == BodyType::Static) core.velocity = {};
    colliderScratch_.clear();
    for (Collider2D* c : core.colliders)
        if (c->fixture_) colliderScratch_.push_back(c);
    destroyBody(core);
    createBody(core);
    if (core.type != BodyType::Static) core.body->SetAngularVelocity(spin);
    for (Collider2D* c : colliderScratch_) buildFixture(*c);
}

void PhysicsWorld::enableBody(BodyCore& core) {
    SceneObject& o = *core.object;
    Vec3 p = o.position();
    core.poseX = p.x;
    core.poseY = p.y;
    core.poseAngle = o.worldRotation() * kDegToRad;
    core.body->SetTransform({p.x, p.y}, core.poseAngle);
    core.body->SetEnabled(true);
    addMoving(core);
    wakeAround(core.body);
}

// A hidden object's body leaves the world, so that the copies resting in the pools (and whatever
// else is hidden) cost the step nothing; its motion is kept in the core and the body is made
// again, with its shapes, where the object is when it shows.
void PhysicsWorld::disableBody(BodyCore& core) {
    if (core.body->GetType() != b2_staticBody) {
        const b2Vec2& v = core.body->GetLinearVelocity();
        core.velocity = {v.x, v.y};
        core.spin = core.body->GetAngularVelocity();
    }
    destroyBody(core);
}

void PhysicsWorld::addMoving(BodyCore& core) {
    if (core.movingIndex >= 0 || core.type == BodyType::Static) return;
    addTracked(moving_, core, &BodyCore::movingIndex);
}

void PhysicsWorld::removeMoving(BodyCore& core) { removeTracked(moving_, core, &BodyCore::movingIndex); }

// Contacts of sleeping bodies are not updated: after a change to a body or its shapes, wake what
// it touches or now overlaps. A moving body only needs to be awake itself.
void PhysicsWorld::wakeAround(b2Body* body) {
    if (!body->IsEnabled()) return;
    if (body->GetType() != b2_staticBody) {
        body->SetAwake(true);
        return;
    }
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    Waker waker;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) world_->QueryAABB(&waker, f->GetAABB(0));
}

void PhysicsWorld::installMoveHook(BodyCore& core) {
    if (core.moveHook) return;
    core.moveHook = true;
    core.object->addMovedHook([c = &core] {
        if (c->world) c->world->bodyObjectMoved(*c);
    });
}

void PhysicsWorld::installMoveHook(Collider2D& c) {
    if (c.moveHook_) return;
    c.moveHook_ = true;
    c.object().addMovedHook([col = &c] {
        if (col->world_) col->world_->colliderObjectMoved(*col);
    });
}

void PhysicsWorld::bodyObjectMoved(BodyCore& core) {
    if (core.syncing || !core.body) return;
    SceneObject& o = *core.object;
    Vec3 p = o.position();
    float angle = o.worldRotation() * kDegToRad;
    if (p.x != core.poseX || p.y != core.poseY || angle != core.poseAngle) {
        core.poseX = p.x;
        core.poseY = p.y;
        core.poseAngle = angle;
        core.body->SetTransform({p.x, p.y}, angle);
        wakeAround(core.body);
    }
    Vec2 s = o.worldScale();
    if (!(s == core.poseScale)) {
        core.poseScale = s;
        for (Collider2D* c : core.colliders)
            if (&c->object() == &o && c->fixture_) buildFixture(*c);
    }
}

// A collider on a child object follows moves of its object relative to the body by rebuilding
// its fixture; moves of the body's object leave the relative pose as it was.
void PhysicsWorld::colliderObjectMoved(Collider2D& c) {
    if (!c.fixture_ || !c.core_ || &c.object() == c.core_->object) return;
    Vec2 rel, scale;
    float angle;
    shapePose(c, *c.core_->object, rel, angle, scale);
    auto near = [](float a, float b) { return std::fabs(a - b) <= kPoseEpsilon; };
    if (near(rel.x, c.builtRel_.x) && near(rel.y, c.builtRel_.y) && near(angle, c.builtAngle_) &&
        near(scale.x, c.builtScale_.x) && near(scale.y, c.builtScale_.y))
        return;
    buildFixture(c);
}

// ---------------------------------------------------------------- fixtures

void PhysicsWorld::buildFixture(Collider2D& c) {
    destroyFixture(c);
    BodyCore& core = *c.core_;
    Vec2 rel, scale;
    float angle;
    shapePose(c, *core.object, rel, angle, scale);
    c.builtRel_ = rel;
    c.builtAngle_ = angle;
    c.builtScale_ = scale;

    float cs = std::cos(angle), sn = std::sin(angle);
    Vec2 off{c.offset_.x * scale.x, c.offset_.y * scale.y};
    b2Vec2 centre(rel.x + off.x * cs - off.y * sn, rel.y + off.x * sn + off.y * cs);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (c.shape_ == Collider2D::Shape::Box) {
        float hx = std::max(std::fabs(c.extent_.x * scale.x) * 0.5f, kMinExtent);
        float hy = std::max(std::fabs(c.extent_.y * scale.y) * 0.5f, kMinExtent);
        box.SetAsBox(hx, hy, centre, angle);
        def.shape = &box;
    } else {
        circle.m_p = centre;
        circle.m_radius = std::max(std::fabs(c.extent_.x) * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinExtent);
        def.shape = &circle;
    }
    def.density = c.density_;
    def.friction = c.friction_;
    def.restitution = c.restitution_;
    def.isSensor = c.trigger_;
    def.filter = filterFor(c.enabled_);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = core.body->CreateFixture(&def);
    wakeAround(core.body);
}

void PhysicsWorld::destroyFixture(Collider2D& c) {
    if (!c.fixture_) return;
    c.fixture_->GetBody()->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
}

void PhysicsWorld::refilter(Collider2D& c) {
    c.fixture_->SetFilterData(filterFor(c.enabled_));
    wakeAround(c.fixture_->GetBody());
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::flowBack() {
    for (size_t i = 0; i < moving_.size(); ++i) {
        BodyCore& core = *moving_[i];
        b2Body* b = core.body;
        if (!b->IsAwake()) continue;
        const b2Vec2& p = b->GetPosition();
        float angle = b->GetAngle();
        bool moved = p.x != core.poseX || p.y != core.poseY;
        bool turned = angle != core.poseAngle;
        if (!moved && !turned) continue;
        core.poseX = p.x;
        core.poseY = p.y;
        core.poseAngle = angle;
        SceneObject& o = *core.object;
        core.syncing = true;
        if (turned) {
            float parentRotation = o.parent() ? o.parent()->worldRotation() : 0.0f;
            o.setLocalRotation(angle / kDegToRad - parentRotation);
        }
        if (moved) o.setPosition({p.x, p.y, o.position().z});
        core.syncing = false;
    }
}

// The touching pairs after the step, compared with those after the previous step.
void PhysicsWorld::gatherEvents() {
    current_.clear();
    for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
        if (!k->IsTouching()) continue;
        Collider2D* a = colliderOf(k->GetFixtureA());
        Collider2D* b = colliderOf(k->GetFixtureB());
        if (!a || !b || !a->enabled_ || !b->enabled_) continue;
        if (a->creationId() > b->creationId()) std::swap(a, b);
        current_.push_back({a->creationId(), b->creationId(), a, b, a->epoch_, b->epoch_, a->trigger_ || b->trigger_});
    }
    auto before = [](const Pair& x, const Pair& y) { return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB; };
    std::sort(current_.begin(), current_.end(), before);

    events_.clear();
    auto ended = [this](const Pair& p) {
        if (p.trigger) events_.push_back({EventKind::TriggerLeave, p.a, p.b});
    };
    auto began = [this](const Pair& p) {
        events_.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::ContactEnter, p.a, p.b});
    };
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j == current_.size() || (i < pairs_.size() && before(pairs_[i], current_[j]))) {
            ended(pairs_[i++]);
        } else if (i == pairs_.size() || before(current_[j], pairs_[i])) {
            began(current_[j++]);
        } else {
            const Pair& was = pairs_[i++];
            const Pair& now = current_[j++];
            if (was.epochA != now.epochA || was.epochB != now.epochB || was.trigger != now.trigger) {
                ended(was);
                began(now);
            } else {
                events_.push_back({now.trigger ? EventKind::TriggerStay : EventKind::ContactStay, now.a, now.b});
            }
        }
    }
    pairs_.swap(current_);
}

void PhysicsWorld::deliverEvents() {
    // Handlers never add events, so indexing stays valid; they may change anything else.
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        deliverSide(*e.a, e.kind, *e.b);
        deliverSide(*e.b, e.kind, *e.a);
    }
}

void PhysicsWorld::deliverSide(Collider2D& self, EventKind kind, Collider2D& other) {
    SceneObject& o = self.object();
    deliverTo(o, kind, other);
    SceneObject* bodyObject = self.core_ ? self.core_->object : nullptr;
    if (bodyObject && bodyObject != &o) deliverTo(*bodyObject, kind, other);
}

void PhysicsWorld::deliverTo(SceneObject& obj, EventKind kind, Collider2D& other) {
    const auto& comps = obj.components();
    for (size_t k = 0; k < comps.size(); ++k) {
        if (!obj.active()) return;  // hidden by a handler: no more hooks
        Component* c = comps[k].get();
        if (!c->started()) continue;
        switch (kind) {
            case EventKind::TriggerEnter: c->onTriggerEnter(other); break;
            case EventKind::TriggerStay: c->onTriggerStay(other); break;
            case EventKind::TriggerLeave: c->onTriggerLeave(other); break;
            case EventKind::ContactEnter: c->onContactEnter(other); break;
            case EventKind::ContactStay: c->onContactStay(other); break;
        }
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::overlapCircle(Vec2 centre, float radius, uint32_t layerMask, bool includeTriggers) const {
    return queryCircle(centre, radius, layerMask, includeTriggers, false) != nullptr;
}

Collider2D* PhysicsWorld::firstOverlapCircle(Vec2 centre, float radius, uint32_t layerMask,
                                             bool includeTriggers) const {
    return queryCircle(centre, radius, layerMask, includeTriggers, true);
}

Collider2D* PhysicsWorld::queryCircle(Vec2 centre, float radius, uint32_t layerMask, bool includeTriggers,
                                      bool earliest) const {
    // Objects shown or made since the last step take part from the first query on; settling is
    // bookkeeping that does not change what the world holds as seen from outside.
    const_cast<PhysicsWorld*>(this)->settle();
    CircleQuery q;
    q.circle.m_radius = radius;
    q.xf.SetIdentity();
    q.xf.p = {centre.x, centre.y};
    q.mask = layerMask;
    q.triggers = includeTriggers;
    q.first = earliest;
    b2AABB box;
    box.lowerBound = {centre.x - radius, centre.y - radius};
    box.upperBound = {centre.x + radius, centre.y + radius};
    world_->QueryAABB(&q, box);
    return q.found;
}

}  // namespace lm
