#pragma once
// The scene: named objects with components, the frame loop, timed routines and deferred calls.
//
// A Scene owns every object for the life of the program. Objects are never destroyed while the
// scene runs; pools hide and show them. "Active" means shown and every parent shown; an inactive
// object runs no hook, takes no contacts, and hiding it stops its components' routines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/routine.h"

namespace lm {

class Scene;
class SceneObject;
class Collider2D;

// Frame timing. Headless frames are exactly 1/60 s of unscaled time.
struct Time {
    double time = 0;           // game time: advances by the scaled frame time
    double unscaledTime = 0;   // wall time of the session
    float deltaTime = 0;       // scaled frame time (0 while the time scale is 0)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    int64_t frameCount = 0;    // frames started so far; the current frame's number
    int targetFrameRate = 60;
    float fixedDeltaTime = 1.0f / 60.0f;
    int maxFixedStepsPerFrame = 5;
    float maxFrameTime = 0.1f;  // longer frames are clamped to this
};

class Component {
public:
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    bool active() const;
    uint64_t creationId() const { return creationId_; }

    // Hooks, all optional.
    virtual void wake() {}
    virtual void sceneStart() {}
    virtual void update(float dt) {}
    virtual void afterUpdate() {}
    virtual void onTriggerEnter(Collider2D& other) {}
    virtual void onTriggerStay(Collider2D& other) {}
    virtual void onTriggerLeave(Collider2D& other) {}
    virtual void onContactEnter(Collider2D& other) {}
    virtual void onContactStay(Collider2D& other) {}
    // The object became active or inactive in the scene (engine components use this to switch
    // their physics bodies, emitters and sounds).
    virtual void activeChanged(bool nowActive) {}

    // The game component's name in dumps and scene data (its class name); engine-side
    // components return nullptr and are not dumped.
    virtual const char* typeName() const { return nullptr; }
    virtual void fields(Fields&) {}
    virtual void widgetInfo(WidgetInfo&) const {}

    // Timed routines. Starting on an inactive object does nothing; the first step runs at once.
    void startRoutine(std::string_view name, Routine routine);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool routineRunning(std::string_view name) const;

    // Deferred calls count game time and can be cancelled by name.
    void invokeLater(std::string_view name, double seconds, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    void cancelAllInvokes();
    bool invokePending(std::string_view name) const;

    bool started() const { return started_; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* object_ = nullptr;
    uint64_t creationId_ = 0;
    // Whether the component's class has its own update / afterUpdate: the scene calls only
    // those, so the components that merely draw or collide cost the frame nothing.
    bool updates_ = true;
    bool afterUpdates_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool queuedForStart_ = false;
};

class SceneObject {
public:
    const std::string& name() const { return name_; }
    bool nameContains(std::string_view part) const { return name_.find(part) != std::string::npos; }
    std::string tag = "Untagged";
    int layer = 0;

    Scene& scene() const { return *scene_; }

    bool shownSelf() const { return shown_; }
    bool active() const { return activeInHierarchy_; }
    void show() { setShown(true); }
    void hide() { setShown(false); }
    void setShown(bool shown);

    // Transform: position relative to the parent (world position for a root object), a rotation
    // in degrees about z and a scale. Bodies follow moves of their object.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 position() const;  // world position
    void setPosition(Vec3 p);
    void translate(Vec3 d) { setPosition(position() + d); }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);
    Vec2 localScale() const { return localScale_; }
    void setLocalScale(Vec2 s);
    // World transform of a local point, and the world rotation and scale, for rendering.
    Vec2 transformPoint(Vec2 local) const;
    float worldRotation() const;
    Vec2 worldScale() const;

    SceneObject* parent() const { return parent_; }
    void setParent(SceneObject* newParent, bool keepWorldPosition = true);
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* findChild(std::string_view name) const;  // direct children only

    template <class T, class... Args>
    T* add(Args&&... args);
    template <class T>
    T* get() const;
    // The first T on this object or any descendant (active or not), depth first.
    template <class T>
    T* getInChildren() const;
    template <class T>
    void getAllInChildren(std::vector<T*>& out) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Set on the roots of copies made from a template by a pool; the dump summarises them.
    bool pooledCopy = false;
    const std::string& templateName() const { return templateName_; }

    // Adds a handler called whenever the world transform of this object changes (bodies sync
    // from it); handlers added before are called first.
    void addMovedHook(std::function<void()> hook);

    // From now on this object turning active or inactive moves the scene's
    // watchedActivityChanges() (the interface's widgets are watched; a coin shown is not).
    void watchActivity() { activityWatched_ = true; }

private:
    friend class Scene;
    SceneObject(Scene& s, std::string name) : name_(std::move(name)), scene_(&s) {}
    void refreshActive(bool parentActive);
    void notifyMoved();

    std::string name_;
    std::string templateName_;
    Scene* scene_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::function<void()> onMoved_;
    // Objects in this subtree (this one included) with a moved hook: a move goes down only
    // into the children that have some.
    uint32_t hooksBelow_ = 0;
    bool shown_ = true;
    bool activeInHierarchy_ = true;
    bool activityWatched_ = false;
    Vec3 localPosition_;
    float localRotation_ = 0;
    Vec2 localScale_{1, 1};
};

// A template builds a fresh object tree. Copies are named "<template name> <n>".
struct Template {
    std::string name;
    std::function<void(SceneObject& root)> build;
};

// A facility that takes part in the frame loop (physics, user interface, rendering, sound).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void onInput(Scene&) {}
    virtual void onFixedStep(Scene&, float fixedDt) {}
    virtual void onRender(Scene&) {}
    virtual void onFrameEnd(Scene&) {}
};

// Names of routines and deferred calls, kept once each: starting a routine or scheduling a call
// by a name seen before does not reach the heap, however long the name. The names are few (one
// per kind of routine or call), so a list is searched; their characters live in chunks that stay
// where they are.
class NameTable {
public:
    NameTable() {
        names_.reserve(512);
        chunks_.reserve(8);
        chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    }
    std::string_view intern(std::string_view name);

private:
    static constexpr size_t kChunkBytes = 16 * 1024;
    std::vector<std::string_view> names_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkUsed_ = 0;
};

// Looks up strings by string_view without making a string for the key.
struct StringKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class RoutineScheduler {
public:
    struct Instance {
        Component* owner = nullptr;
        std::string_view name;  // interned in the scene's name table
        Routine::Handle handle;
        bool dead = false;
        bool executing = false;
    };

    explicit RoutineScheduler(Scene& s) : scene_(s) { instances_.reserve(256); }
    ~RoutineScheduler();
    void start(Component& owner, std::string_view name, Routine routine);
    void stop(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool running(const Component& owner, std::string_view name) const;
    void runDue();
    size_t liveCount() const;
    const Time& time() const;

private:
    void resume(size_t index);
    void compact();
    Scene& scene_;
    std::vector<Instance> instances_;
    int passDepth_ = 0;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Objects.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    SceneObject& instantiate(const Template& t, SceneObject* parent = nullptr);
    SceneObject* find(std::string_view name) const;  // first object created with that name
    SceneObject& require(std::string_view name) const;  // throws std::runtime_error naming it
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // Every component of exactly type T (active or not), in creation order.
    template <class T>
    class Range {
    public:
        struct It {
            std::vector<Component*>::const_iterator i;
            T* operator*() const { return static_cast<T*>(*i); }
            It& operator++() { ++i; return *this; }
            bool operator!=(const It& o) const { return i != o.i; }
        };
        explicit Range(const std::vector<Component*>* v) : v_(v) {}
        It begin() const { return {v_->begin()}; }
        It end() const { return {v_->end()}; }
        size_t size() const { return v_->size(); }
        T* operator[](size_t i) const { return static_cast<T*>((*v_)[i]); }
    private:
        const std::vector<Component*>* v_;
    };
    template <class T>
    Range<T> all() const;
    template <class T>
    void allActive(std::vector<T*>& out) const;

    // Wakes components that have not been woken (done after assembly, after a template copy,
    // and at the start of every frame for anything made in between).
    void wakePending();

    // One frame (design order): input, physics, scene start, update, routines and deferred
    // calls, after-update, render.
    void frame(float unscaledDt);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }

    void addSubsystem(Subsystem* s) { subsystems_.push_back(s); }
    void removeSubsystem(Subsystem* s);

    // Type-indexed services (physics world, renderer, audio, preference store, clock, system).
    template <class T>
    void provide(T* service) { services_[std::type_index(typeid(T))] = service; }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Deferred calls.
    void invokeLater(Component& owner, std::string_view name, double seconds, std::function<void()> fn);
    void cancelInvoke(const Component& owner, std::string_view name);
    void cancelAllInvokes(const Component& owner);
    bool invokePending(const Component& owner, std::string_view name) const;

    // Counters that move whenever a watched object (SceneObject::watchActivity) turns active or
    // inactive, and whenever an object is made, given a component or moved to another parent:
    // what is worked out from the tree stays good while they stand still.
    uint64_t watchedActivityChanges() const { return watchedActivityChanges_; }
    uint64_t structureChanges() const { return structureChanges_; }

    size_t activeComponentCount() const { return activeList_.size(); }
    // Every active component, in creation order (the renderer walks it to find what draws).
    const std::vector<Component*>& activeComponents() const { return activeList_; }

private:
    friend class SceneObject;
    friend class RoutineScheduler;

    struct Invoke {
        Component* owner;
        std::string_view name;  // interned in the scene's name table
        double due;
        uint64_t seq;
        int64_t frame;  // frame in which it was scheduled
        std::function<void()> fn;
        bool dead = false;
    };

    void registerComponent(Component& c, std::type_index type);
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);
    void runSceneStarts();
    void runInvokes();

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::unordered_map<std::string, SceneObject*, StringKeyHash, std::equal_to<>> byName_;
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    static const std::vector<Component*> kNoComponents;
    std::unordered_map<std::string, int> copyCounters_;
    std::vector<Component*> activeList_;  // sorted by creation id
    std::vector<Component*> updateList_;  // the active ones with an update of their own, likewise
    std::vector<Component*> afterList_;   // the active ones with an afterUpdate of their own
    std::vector<Component*> frameList_;   // scratch copy for iterating while the list changes
    std::vector<Component*> pendingWake_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startScratch_;
    std::vector<Invoke> invokes_;
    std::vector<size_t> dueScratch_;
    std::vector<Subsystem*> subsystems_;
    std::unordered_map<std::type_index, void*> services_;
    uint64_t nextCreationId_ = 1;
    uint64_t watchedActivityChanges_ = 0;
    uint64_t structureChanges_ = 0;
    uint64_t nextInvokeSeq_ = 1;
    Time time_;
    Input input_;
    Random random_;
    NameTable names_;
    RoutineScheduler routines_;
    double accumulator_ = 0;
};

// ---- template implementations ----

template <class T, class... Args>
T* SceneObject::add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* c = owned.get();
    c->object_ = this;
    // &T::update names Component's own hook unless T or a class between declares one.
    c->updates_ = !std::is_same_v<decltype(&T::update), void (Component::*)(float)>;
    c->afterUpdates_ = !std::is_same_v<decltype(&T::afterUpdate), void (Component::*)()>;
    components_.push_back(std::move(owned));
    scene_->registerComponent(*c, std::type_index(typeid(T)));
    return c;
}

template <class T>
T* SceneObject::get() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getInChildren() const {
    if (auto* t = get<T>()) return t;
    for (auto* ch : children_)
        if (auto* t = ch->getInChildren<T>()) return t;
    return nullptr;
}

template <class T>
void SceneObject::getAllInChildren(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->getAllInChildren(out);
}

template <class T>
Scene::Range<T> Scene::all() const {
    auto it = byType_.find(std::type_index(typeid(T)));
    return Range<T>(it == byType_.end() ? &kNoComponents : &it->second);
}

template <class T>
void Scene::allActive(std::vector<T*>& out) const {
    out.clear();
    for (T* c : all<T>())
        if (c->active()) out.push_back(c);
}

}  // namespace lm
