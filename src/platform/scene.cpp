/*
 * Runs a tree of objects and their components one frame at a time. A registered component is
 * queued to be woken and, while its object is active, queued for its scene start and kept in lists
 * sorted by creation. frame() then advances the clocks and takes the subsystems, components,
 * routines and deferred calls through their steps in a fixed order. Routines and deferred calls
 * measure their waits against those clocks, and no wait ends in the frame it began. Handlers may
 * change the lists being walked, so the passes use copies, indexes and dead marks that are swept
 * up later.
 */
#include "platform/scene.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/prefs_store.h"

namespace lm {

const std::vector<Component*> Scene::kNoComponents;

// ---------------------------------------------------------------- Component

Scene& Component::scene() const { return object_->scene(); }
// Also answers for a component that has no object yet; the other methods here go through scene()
// and need one.
bool Component::active() const { return object_ && object_->active(); }

void Component::startRoutine(std::string_view name, Routine routine) {
    scene().routines().start(*this, name, std::move(routine));
}
void Component::stopRoutine(std::string_view name) { scene().routines().stop(*this, name); }
void Component::stopAllRoutines() { scene().routines().stopAll(*this); }
bool Component::routineRunning(std::string_view name) const { return scene().routines().running(*this, name); }

void Component::invokeLater(std::string_view name, double seconds, std::function<void()> fn) {
    scene().invokeLater(*this, name, seconds, std::move(fn));
}
void Component::cancelInvoke(std::string_view name) { scene().cancelInvoke(*this, name); }
void Component::cancelAllInvokes() { scene().cancelAllInvokes(*this); }
bool Component::invokePending(std::string_view name) const { return scene().invokePending(*this, name); }

// ---------------------------------------------------------------- NameTable

std::string_view NameTable::intern(std::string_view name) {
    // Equal names share one stored copy. The search is linear, which suits a small set of distinct
    // names that are used again and again.
    for (std::string_view kept : names_)
        if (kept == name) return kept;
    if (kChunkBytes - chunkUsed_ < name.size()) {
        chunks_.push_back(std::make_unique<char[]>(std::max(kChunkBytes, name.size())));
        chunkUsed_ = 0;
    }
    // The characters stay where they are when chunks_ grows, because only the pointers to the
    // chunks move. The returned view therefore holds as long as the table does.
    char* at = chunks_.back().get() + chunkUsed_;
    std::copy(name.begin(), name.end(), at);
    chunkUsed_ += name.size();
    return names_.emplace_back(at, name.size());
}

// ---------------------------------------------------------------- SceneObject

void SceneObject::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    // Being shown is the object's own flag; being active also needs every ancestor shown. A root
    // counts as having an active parent.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActive(bool parentActive) {
    bool now = shown_ && parentActive;
    if (now != activeInHierarchy_) {
        // The new state is stored before the components hear of it, so a handler asking active()
        // gets the new answer.
        activeInHierarchy_ = now;
        if (activityWatched_) ++scene_->watchedActivityChanges_;
        for (auto& c : components_) {
            if (now)
                scene_->componentBecameActive(*c);
            else
                scene_->componentBecameInactive(*c);
        }
    }
    // Children follow after this object's own components. A child that is itself hidden stays
    // inactive whatever its parent does.
    for (auto* ch : children_) ch->refreshActive(activeInHierarchy_);
}

void SceneObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    notifyMoved();
}

// World position is worked out from the ancestors on each call and nothing is cached. Only x and y
// are scaled and rotated by the parent; z simply adds up.
Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    Vec2 w = parent_->transformPoint(localPosition_.xy());
    return {w.x, w.y, parent_->position().z + localPosition_.z};
}

// Finds the local position that lands on p. With a parent at (10, 0), turned 90 degrees and scaled
// by 2, the target (10, 4) gives the offset (0, 4), turned back to (4, 0) and unscaled to (2, 0).
void SceneObject::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    // Invert the parent's transform: translate, rotate back, unscale.
    Vec3 pp = parent_->position();
    float rot = -parent_->worldRotation() * float(M_PI) / 180.0f;
    Vec2 sc = parent_->worldScale();
    float dx = p.x - pp.x, dy = p.y - pp.y;
    float rx = dx * std::cos(rot) - dy * std::sin(rot);
    float ry = dx * std::sin(rot) + dy * std::cos(rot);
    // An axis scaled to 0 cannot be inverted, so its local coordinate becomes 0 instead of
    // dividing by zero.
    setLocalPosition({sc.x != 0 ? rx / sc.x : 0, sc.y != 0 ? ry / sc.y : 0, p.z - pp.z});
}

void SceneObject::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    notifyMoved();
}

void SceneObject::setLocalScale(Vec2 s) {
    localScale_ = s;
    notifyMoved();
}

// The order is scale, rotate, translate; setPosition() undoes these steps in reverse, so the two
// must change together.
Vec2 SceneObject::transformPoint(Vec2 local) const {
    Vec2 sc = worldScale();
    float rot = worldRotation() * float(M_PI) / 180.0f;
    float x = local.x * sc.x, y = local.y * sc.y;
    Vec3 p = position();
    return {p.x + x * std::cos(rot) - y * std::sin(rot), p.y + x * std::sin(rot) + y * std::cos(rot)};
}

float SceneObject::worldRotation() const { return localRotation_ + (parent_ ? parent_->worldRotation() : 0.0f); }

// Scales multiply per axis without regard to rotation, so a turned child of an unevenly scaled
// parent is not skewed.
Vec2 SceneObject::worldScale() const {
    if (!parent_) return localScale_;
    Vec2 ps = parent_->worldScale();
    return {ps.x * localScale_.x, ps.y * localScale_.y};
}

void SceneObject::notifyMoved() {
    if (onMoved_) onMoved_();
    // hooksBelow_ counts the objects with a hook in this subtree, this one included. When it holds
    // nothing beyond the own hook, the walk ends here, so moving a large tree without hooks costs
    // next to nothing.
    if (hooksBelow_ == (onMoved_ ? 1u : 0u)) return;
    for (auto* ch : children_)
        if (ch->hooksBelow_) ch->notifyMoved();
}

void SceneObject::addMovedHook(std::function<void()> hook) {
    if (!hook) return;
    if (!onMoved_) {
        onMoved_ = std::move(hook);
        // The count rises by one here and in every ancestor, or notifyMoved() would skip this
        // branch.
        for (SceneObject* o = this; o; o = o->parent_) ++o->hooksBelow_;
        return;
    }
    // Later hooks are chained into the one function and run in the order they were added. The
    // object still counts as one, so the counts above stay as they are.
    onMoved_ = [first = std::move(onMoved_), then = std::move(hook)] {
        first();
        then();
    };
}

// The new parent must not be this object or one below it, as the walks up the ancestors would then
// never end. Keeping the world position does not keep world rotation or scale, which follow the
// new parent.
void SceneObject::setParent(SceneObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_) return;
    ++scene_->structureChanges_;
    // Must be read before the old parent is let go, since it is computed through parent_.
    Vec3 world = position();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        // The whole subtree's hook count leaves the old ancestors and is added to the new ones
        // below; the object's own count does not change.
        for (SceneObject* o = parent_; o; o = o->parent_) o->hooksBelow_ -= hooksBelow_;
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        for (SceneObject* o = parent_; o; o = o->parent_) o->hooksBelow_ += hooksBelow_;
    }
    // Both branches report the move exactly once, as setPosition() ends in notifyMoved() too.
    if (keepWorldPosition)
        setPosition(world);
    else
        notifyMoved();
    // Comes last, so components told of a change in activity already see the new parent and
    // position.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Looks at direct children only; among equal names the one attached first wins.
SceneObject* SceneObject::findChild(std::string_view n) const {
    for (auto* ch : children_)
        if (ch->name_ == n) return ch;
    return nullptr;
}

// ---------------------------------------------------------------- Routines

namespace {
// Size-class free lists for coroutine frames. Frames are rounded up to 64 bytes; each class keeps
// the frames it has handed back. A class that has none yet carves a frame from one slab made
// with the first routine, so a kind of routine first started late in play does not reach the
// heap either; only when the slab is used up do frames come from the heap. Everything runs on
// the main thread.
struct FramePool {
    // Class numbers run below 32, so the largest pooled frame is 31 * 64 = 1984 bytes; larger ones
    // go straight to the heap. The reserve lets each list take back 64 frames before it has to
    // grow.
    static constexpr size_t kGranule = 64, kClasses = 32, kSlabBytes = 128 * 1024, kListReserve = 64;
    std::vector<void*> free[kClasses];
    char* slab = nullptr;
    size_t slabUsed = 0;
    FramePool() {
        slab = static_cast<char*>(::operator new(kSlabBytes));
        for (auto& list : free) list.reserve(kListReserve);
    }
    // Frames cut from the slab go with it; only those that came from the heap are freed one by
    // one.
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list)
                if (!inSlab(p)) ::operator delete(p);
        ::operator delete(slab);
    }
    bool inSlab(const void* p) const {
        auto* c = static_cast<const char*>(p);
        return c >= slab && c < slab + kSlabBytes;
    }
    void* carve(size_t bytes) {
        // Space in the slab is handed out once and reused only through the free lists. Callers
        // pass multiples of 64, which keeps the following frames aligned.
        if (kSlabBytes - slabUsed < bytes) return ::operator new(bytes);
        void* p = slab + slabUsed;
        slabUsed += bytes;
        return p;
    }
    // Rounds up: 100 bytes give (100 + 63) / 64 = 2, a frame of 128 bytes.
    static size_t classOf(size_t size) { return (size + kGranule - 1) / kGranule; }
};
FramePool& framePool() {
    static FramePool pool;
    return pool;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    FramePool& pool = framePool();
    size_t cls = FramePool::classOf(size);
    if (cls < FramePool::kClasses) {
        auto& list = pool.free[cls];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return pool.carve(cls * FramePool::kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    FramePool& pool = framePool();
    // Must yield the class that operator new chose, since a frame put on another list could be
    // handed out too small.
    size_t cls = FramePool::classOf(size);
    if (cls < FramePool::kClasses) {
        auto& list = pool.free[cls];
        // Growing the list can throw, and this operator is noexcept. In that case a heap frame is
        // freed below, while a slab frame stays unused until the pool goes.
        try {
            list.push_back(p);
            return;
        } catch (...) {
        }
    }
    if (!pool.inSlab(p)) ::operator delete(p);
}

// An exception that leaves a routine's body ends the program; there is no caller to pass it on to.
void Routine::promise_type::unhandled_exception() noexcept { std::terminate(); }

void WaitSecondsAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& pr = h.promise();
    // start() sets the scheduler before the first resume. The body cannot reach a co_await
    // earlier, because the routine is created suspended.
    const Time& t = pr.scheduler->time();
    if (seconds <= 0) {
        pr.wait = {WaitKind::NextFrame, 0, t.frameCount};
        return;
    }
    // The end is fixed on the chosen clock when the wait begins: 0.5 seconds from game time 10.0
    // wait until 10.5. Later changes of the time scale alter how fast that value is reached, not
    // the value.
    pr.wait = {unscaled ? WaitKind::UnscaledTime : WaitKind::GameTime,
               (unscaled ? t.unscaledTime : t.time) + seconds, t.frameCount};
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& pr = h.promise();
    pr.wait = {WaitKind::NextFrame, 0, pr.scheduler->time().frameCount};
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& in : instances_)
        if (in.handle) in.handle.destroy();
}

const Time& RoutineScheduler::time() const { return scene_.time(); }

void RoutineScheduler::start(Component& owner, std::string_view name, Routine routine) {
    // From here on the scheduler owns the frame and has to destroy it on every path.
    Routine::Handle h = routine.release();
    if (!h) return;
    // An inactive owner's routine is dropped before any of its body has run.
    if (!owner.active()) {
        h.destroy();
        return;
    }
    h.promise().scheduler = this;
    // The caller's name may be a temporary, so the entry keeps the interned copy.
    instances_.push_back({&owner, scene_.names_.intern(name), h, false, false});
    resume(instances_.size() - 1);
    if (passDepth_ == 0) compact();
}

void RoutineScheduler::resume(size_t index) {
    Routine::Handle h = instances_[index].handle;
    // Marks the frame as running, so that stop() and stopAll() leave it alone; destroying a
    // coroutine that is not suspended is undefined.
    instances_[index].executing = true;
    h.resume();  // may start or stop routines; instances_ may reallocate
    Instance& in = instances_[index];
    in.executing = false;
    // Covers both a routine that ran to its end and one that was stopped while it ran. The second
    // is destroyed here, at its next suspension.
    if (h.done() || in.dead) {
        in.dead = true;
        h.destroy();
        in.handle = {};
    }
}

void RoutineScheduler::stop(const Component& owner, std::string_view name) {
    for (auto& in : instances_) {
        // Goes on after a match, because several instances may run under one name.
        if (in.dead || in.owner != &owner || in.name != name) continue;
        in.dead = true;
        // Destroying the frame destroys its locals without running the rest of the body. The entry
        // itself stays, marked dead, until compact().
        if (!in.executing) {
            in.handle.destroy();
            in.handle = {};
        }
    }
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& in : instances_) {
        if (in.dead || in.owner != &owner) continue;
        in.dead = true;
        if (!in.executing) {
            in.handle.destroy();
            in.handle = {};
        }
    }
}

// A routine asking about its own name from inside its body gets true, unless it has been stopped.
bool RoutineScheduler::running(const Component& owner, std::string_view name) const {
    for (const auto& in : instances_)
        if (!in.dead && in.owner == &owner && in.name == name) return true;
    return false;
}

size_t RoutineScheduler::liveCount() const {
    size_t n = 0;
    for (const auto& in : instances_) n += in.dead ? 0 : 1;
    return n;
}

void RoutineScheduler::runDue() {
    const Time& t = scene_.time();
    // Frame times added up can fall a hair short of the wanted value; the tolerance keeps that
    // from costing a whole extra frame.
    constexpr double kEps = 1e-9;
    // While the depth is above zero no entry is removed, so the index i and the limit n stay right
    // even when a resumed routine starts or stops others.
    ++passDepth_;
    // Routines started during this pass have had their first step and wait from this frame on,
    // so only the instances that existed when the pass began are looked at.
    size_t n = instances_.size();
    for (size_t i = 0; i < n; ++i) {
        Instance& in = instances_[i];
        if (in.dead || in.executing || !in.handle) continue;
        const RoutineWait& w = in.handle.promise().wait;
        // A routine resumed in this pass waits from this frame on, so it takes at most one step
        // per pass.
        if (w.sinceFrame >= t.frameCount) continue;
        bool due = false;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::GameTime: due = t.time + kEps >= w.until; break;
            case WaitKind::UnscaledTime: due = t.unscaledTime + kEps >= w.until; break;
        }
        if (due) resume(i);
    }
    --passDepth_;
    if (passDepth_ == 0) compact();
}

void RoutineScheduler::compact() {
    // A dead entry that is still executing is kept, as resume() has yet to destroy its frame.
    auto it = std::remove_if(instances_.begin(), instances_.end(),
                             [](const Instance& in) { return in.dead && !in.executing; });
    instances_.erase(it, instances_.end());
}

// ---------------------------------------------------------------- Scene

Scene::Scene() : routines_(*this) {
    // Room made up front keeps these lists from growing during play; larger scenes still work, at
    // the cost of a reallocation.
    activeList_.reserve(1024);
    updateList_.reserve(1024);
    afterList_.reserve(1024);
    frameList_.reserve(1024);
    invokes_.reserve(64);
    dueScratch_.reserve(64);
}

Scene::~Scene() = default;

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    ++structureChanges_;
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject* o = obj.get();
    objects_.push_back(std::move(obj));
    // Names need not be unique. try_emplace leaves an existing entry alone, so find() returns the
    // first object made under a name.
    byName_.try_emplace(o->name_, o);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return *o;
}

SceneObject& Scene::instantiate(const Template& t, SceneObject* parent) {
    // Copies are numbered per template from 1, so a template "Coin" gives "Coin 1", "Coin 2" and
    // so on.
    int n = ++copyCounters_[t.name];
    SceneObject& root = create(t.name + " " + std::to_string(n), parent);
    root.templateName_ = t.name;
    const size_t mark = pendingWake_.size();
    t.build(root);
    // Wake the new copy only: components made before it may still be waiting for their scene
    // data (a pool makes copies during assembly).
    for (size_t i = mark; i < pendingWake_.size(); ++i) {
        Component* c = pendingWake_[i];
        // The loop reads the size anew each round, so components added by a wake() are woken here
        // as well.
        if (c->woken_) continue;
        c->woken_ = true;
        c->wake();
    }
    // Entries before the mark stay for wakePending(). The min keeps resize() from filling the list
    // with null pointers if a wake() has shortened it below the mark.
    pendingWake_.resize(std::min(mark, pendingWake_.size()));
    return root;
}

SceneObject* Scene::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

SceneObject& Scene::require(std::string_view name) const {
    if (auto* o = find(name)) return *o;
    throw std::runtime_error("scene has no object named \"" + std::string(name) + "\"");
}

void Scene::registerComponent(Component& c, std::type_index type) {
    ++structureChanges_;
    // The id must be set before the component enters a list, because the lists are sorted by it.
    c.creationId_ = nextCreationId_++;
    byType_[type].push_back(&c);
    pendingWake_.push_back(&c);
    // For an active object activeChanged(true) runs right here, ahead of the component's wake().
    if (c.object_->active()) componentBecameActive(c);
}

namespace {
// The lists of components are kept in creation order.
void insertInOrder(std::vector<Component*>& list, Component& c) {
    auto pos = std::lower_bound(list.begin(), list.end(), c.creationId(),
                                [](Component* a, uint64_t id) { return a->creationId() < id; });
    // Adding a component that is already listed does nothing, so it cannot be updated twice in a
    // frame.
    if (pos == list.end() || *pos != &c) list.insert(pos, &c);
}
void eraseInOrder(std::vector<Component*>& list, Component& c) {
    auto pos = std::lower_bound(list.begin(), list.end(), c.creationId(),
                                [](Component* a, uint64_t id) { return a->creationId() < id; });
    if (pos != list.end() && *pos == &c) list.erase(pos);
}
}  // namespace

void Scene::componentBecameActive(Component& c) {
    insertInOrder(activeList_, c);
    if (c.updates_) insertInOrder(updateList_, c);
    if (c.afterUpdates_) insertInOrder(afterList_, c);
    // The flag keeps a component that is hidden and shown again before its start from being queued
    // twice.
    if (!c.started_ && !c.queuedForStart_) {
        c.queuedForStart_ = true;
        pendingStart_.push_back(&c);
    }
    c.activeChanged(true);
}

void Scene::componentBecameInactive(Component& c) {
    eraseInOrder(activeList_, c);
    if (c.updates_) eraseInOrder(updateList_, c);
    if (c.afterUpdates_) eraseInOrder(afterList_, c);
    // Going inactive ends the component's routines, but its deferred calls remain and still run
    // when due, unless they are cancelled.
    routines_.stopAll(c);
    c.activeChanged(false);
}

void Scene::removeSubsystem(Subsystem* s) {
    subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

void Scene::wakePending() {
    // wake() may create more objects; keep going until none is left.
    while (!pendingWake_.empty()) {
        // The swap leaves an empty queue for wake() to add to while the batch is walked, and lets
        // both vectors keep their storage.
        startScratch_.swap(pendingWake_);
        pendingWake_.clear();
        for (Component* c : startScratch_) {
            if (c->woken_) continue;
            c->woken_ = true;
            c->wake();
        }
        startScratch_.clear();
    }
}

void Scene::runSceneStarts() {
    while (!pendingStart_.empty()) {
        startScratch_.swap(pendingStart_);
        pendingStart_.clear();
        // The queue is in order of activation; sorting makes the components of a batch start in
        // order of creation.
        std::sort(startScratch_.begin(), startScratch_.end(),
                  [](Component* a, Component* b) { return a->creationId_ < b->creationId_; });
        for (Component* c : startScratch_) {
            // Cleared before the activity check, or a component skipped as inactive could not be
            // queued again when it is next shown.
            c->queuedForStart_ = false;
            if (c->started_) continue;
            if (!c->active()) continue;  // queued again when it becomes active
            c->started_ = true;
            c->sceneStart();
        }
        startScratch_.clear();
    }
}

void Scene::frame(float unscaledDt) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(unscaledDt >= 0)) unscaledDt = 0;
    // The cap applies to the unscaled clock too, so after a long stall both clocks trail real
    // time.
    if (unscaledDt > time_.maxFrameTime) unscaledDt = time_.maxFrameTime;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = unscaledDt;
    time_.deltaTime = unscaledDt * time_.timeScale;
    time_.unscaledTime += unscaledDt;
    time_.time += time_.deltaTime;

    wakePending();

    // 1. Input.
    input_.beginFrame();
    for (auto* s : subsystems_) s->onInput(*this);

    // 2. Physics in fixed steps of scaled time.
    accumulator_ += time_.deltaTime;
    int steps = 0;
    const double fixed = time_.fixedDeltaTime;
    // Leftover time carries over: with a step of 0.02, a frame of 0.05 runs two steps and keeps
    // 0.01 for the next frame.
    while (accumulator_ + 1e-9 >= fixed && steps < time_.maxFixedStepsPerFrame) {
        for (auto* s : subsystems_) s->onFixedStep(*this, time_.fixedDeltaTime);
        accumulator_ -= fixed;
        ++steps;
    }
    if (accumulator_ > fixed) accumulator_ = fixed;  // do not build up a debt after a long frame
    // The tolerance in the loop can let a step start slightly early and leave a tiny negative
    // rest.
    if (accumulator_ < 0) accumulator_ = 0;

    // 3. Scene start of everything new.
    runSceneStarts();

    // 4. Update, over a copy of the list so handlers may show and hide objects.
    frameList_.assign(updateList_.begin(), updateList_.end());
    // The copy may hold components hidden since it was taken, so activity is checked again right
    // before each call. One newly shown by an update is not in the copy and waits for a later
    // frame.
    for (Component* c : frameList_)
        if (c->started_ && c->active()) c->update(time_.deltaTime);

    // 5. Routines whose wait has ended, then deferred calls that are due. The routines' flushes
    // of the saved state are one commit at the end of their pass.
    {
        PrefsStore::CommitGroup routinesCommitTogether(service<PrefsStore>());
        routines_.runDue();
    }
    runInvokes();

    // 6. After-update.
    frameList_.assign(afterList_.begin(), afterList_.end());
    for (Component* c : frameList_)
        if (c->started_ && c->active()) c->afterUpdate();

    // 7. Render.
    for (auto* s : subsystems_) s->onRender(*this);
    // A second loop, so every subsystem has rendered before the first one ends its frame.
    for (auto* s : subsystems_) s->onFrameEnd(*this);
}

void Scene::invokeLater(Component& owner, std::string_view name, double seconds, std::function<void()> fn) {
    // Due times are in game time, and a negative delay counts as 0. Scheduling a name again adds
    // another call and does not replace the first.
    invokes_.push_back({&owner, names_.intern(name), time_.time + std::max(0.0, seconds), nextInvokeSeq_++,
                        time_.frameCount, std::move(fn), false});
}

void Scene::cancelInvoke(const Component& owner, std::string_view name) {
    // Entries are only marked, because runInvokes() may be in the middle of its pass and holds
    // positions in this list.
    for (auto& iv : invokes_)
        if (iv.owner == &owner && iv.name == name) iv.dead = true;
}

void Scene::cancelAllInvokes(const Component& owner) {
    for (auto& iv : invokes_)
        if (iv.owner == &owner) iv.dead = true;
}

bool Scene::invokePending(const Component& owner, std::string_view name) const {
    for (const auto& iv : invokes_)
        if (!iv.dead && iv.owner == &owner && iv.name == name) return true;
    return false;
}

void Scene::runInvokes() {
    constexpr double kEps = 1e-9;
    dueScratch_.clear();
    for (size_t i = 0; i < invokes_.size(); ++i) {
        const Invoke& iv = invokes_[i];
        // A call scheduled during this frame waits at least until the next one.
        if (!iv.dead && iv.due <= time_.time + kEps && iv.frame < time_.frameCount) dueScratch_.push_back(i);
    }
    // Calls run by due time, and those due at the same moment in the order they were scheduled.
    std::sort(dueScratch_.begin(), dueScratch_.end(), [this](size_t a, size_t b) {
        if (invokes_[a].due != invokes_[b].due) return invokes_[a].due < invokes_[b].due;
        return invokes_[a].seq < invokes_[b].seq;
    });
    uint64_t seqLimit = nextInvokeSeq_;
    for (size_t i : dueScratch_) {
        // An earlier call in this pass may have cancelled this one.
        if (invokes_[i].dead || invokes_[i].seq >= seqLimit) continue;
        // Marked before it runs, so inside the call invokePending() no longer counts it, and the
        // call can schedule itself anew under the same name.
        invokes_[i].dead = true;
        // Move the call out first: it may schedule more calls and reallocate the list.
        std::function<void()> fn = std::move(invokes_[i].fn);
        fn();
    }
    // Removal waits for the end of the pass, since erasing earlier would shift the positions in
    // dueScratch_.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& iv) { return iv.dead; }),
                   invokes_.end());
}

}  // namespace lm
