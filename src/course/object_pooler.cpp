/*
 * Hands out reusable copies of templates, treating an inactive copy as free and making a new one
 * when none is left. Start-up copies are made at scene start and hidden a second later, while a
 * parallel list of flags remembers which copies have been handed out so that this hiding passes
 * them by. One pool serves a single template; the other keeps a separate list per template and
 * picks the template at random. Both share the free functions for taking and hiding copies.
 */
#include "course/object_pooler.h"

namespace lm {

namespace {
constexpr double kDisableDelaySec = 1.0;
constexpr int kDistinctDraws = 20;

int countActive(const std::vector<SceneObject*>& list) {
    int n = 0;
    for (auto* o : list) n += o->active() ? 1 : 0;
    return n;
}
}  // namespace

SceneObject& makePooledCopy(Scene& scene, const Template& t) {
    SceneObject& copy = scene.instantiate(t);
    copy.pooledCopy = true;
    return copy;
}

// A copy becomes busy only when its user shows it. Two calls in a row without showing the first
// result return the same object, so a caller must show one copy before asking for the next.
SceneObject* takeFree(const std::vector<SceneObject*>& list, std::vector<bool>& handedOut) {
    // The flags are matched to the list by index; new entries start as not handed out, and
    // existing ones keep their value.
    handedOut.resize(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]->active()) {
            handedOut[i] = true;
            return list[i];
        }
    return nullptr;
}

// A copy handed out during the first second may already be placed on the course; hiding it
// would open a hole under the character, so only untouched start-up copies are hidden.
void hideStartUpCopies(const std::vector<SceneObject*>& list, const std::vector<bool>& handedOut, int count) {
    // Copies added on demand sit past `count` and are never touched. An index without a flag
    // counts as not handed out.
    for (size_t i = 0; i < list.size() && int(i) < count; ++i)
        if (i >= handedOut.size() || !handedOut[i]) list[i]->hide();
}

// ---------------------------------------------------------------- ObjectPooler

void ObjectPooler::sceneStart() {
    pooledObjects.clear();
    if (!pooledObject) return;
    // Room for twice the starting amount lets the pool double before the list has to reallocate.
    pooledObjects.reserve(size_t(pooldAmount) * 2);
    handedOut_.reserve(size_t(pooldAmount) * 2);
    for (int i = 0; i < pooldAmount; ++i) pooledObjects.push_back(&makePooledCopy(scene(), *pooledObject));
    handedOut_.assign(pooledObjects.size(), false);
    // Until this runs, start-up copies that are still active look busy, so an early request can
    // add a new copy instead of using one of them.
    invokeLater("disableObjs", kDisableDelaySec, [this] { disableObjs(); });
}

void ObjectPooler::disableObjs() { hideStartUpCopies(pooledObjects, handedOut_, pooldAmount); }

SceneObject* ObjectPooler::makeCopy() {
    SceneObject& copy = makePooledCopy(scene(), *pooledObject);
    // Hidden at once, so that a new copy reaches its user in the same inactive state as a reused
    // one.
    copy.hide();
    pooledObjects.push_back(&copy);
    handedOut_.resize(pooledObjects.size(), false);
    // The resize adds the new copy's flag as the last entry, and it is set here because the copy
    // goes straight to a user.
    handedOut_.back() = true;
    return &copy;
}

SceneObject* ObjectPooler::GetPooledObject() {
    if (SceneObject* free = takeFree(pooledObjects, handedOut_)) return free;
    // Without a template there is nothing to copy, so callers have to be ready for nullptr.
    return pooledObject ? makeCopy() : nullptr;
}

int ObjectPooler::activeCount() const { return countActive(pooledObjects); }

void ObjectPooler::fields(Fields& f) {
    std::string templateName = pooledObject ? pooledObject->name : "";
    f("pooledObject", templateName);
    f("pooldAmount", pooldAmount, Data);
    // The counts are computed into locals, so a value written back through f would not reach the
    // pool.
    int size = int(pooledObjects.size()), active = activeCount();
    f("size", size);
    f("active", active);
}

// ---------------------------------------------------------------- ObjectsPooler

void ObjectsPooler::sceneStart() {
    selectedObject = 0;
    // Outer lists run parallel to the templates: index t names the same template in pooledObject,
    // pooledObjects and handedOut_.
    pooledObjects.assign(pooledObject.size(), {});
    handedOut_.assign(pooledObject.size(), {});
    for (size_t t = 0; t < pooledObject.size(); ++t) {
        pooledObjects[t].reserve(size_t(pooldAmount) * 2);
        handedOut_[t].reserve(size_t(pooldAmount) * 2);
        for (int i = 0; i < pooldAmount; ++i) pooledObjects[t].push_back(&makePooledCopy(scene(), *pooledObject[t]));
        handedOut_[t].assign(pooledObjects[t].size(), false);
    }
    invokeLater("disableObjs", kDisableDelaySec, [this] { disableObjs(); });
}

void ObjectsPooler::disableObjs() {
    // Gives each list of copies a matching list of flags, so that indexing by t below stays in
    // range.
    handedOut_.resize(pooledObjects.size());
    for (size_t t = 0; t < pooledObjects.size(); ++t) hideStartUpCopies(pooledObjects[t], handedOut_[t], pooldAmount);
}

SceneObject* ObjectsPooler::makeCopy(size_t t) {
    SceneObject& copy = makePooledCopy(scene(), *pooledObject[t]);
    copy.hide();
    pooledObjects[t].push_back(&copy);
    handedOut_[t].resize(pooledObjects[t].size(), false);
    handedOut_[t].back() = true;
    return &copy;
}

// Chooses the template first and only then looks for a free copy, so a busy list grows even when
// another template has copies to spare.
SceneObject* ObjectsPooler::GetPooledObject() {
    if (pooledObject.empty()) return nullptr;
    const int n = int(pooledObject.size());
    // The template list is public and may have changed size since scene start; the copy lists
    // follow it so that the drawn index is valid.
    if (pooledObjects.size() != pooledObject.size()) pooledObjects.resize(pooledObject.size());
    // The number of draws is capped because a single template can never differ from itself: with n
    // = 1 all 20 draws give 0 and the selection stays 0. With two templates a repeat needs 20
    // equal draws in a row.
    for (int i = 0; i < kDistinctDraws; ++i) {
        int draw = scene().random().rangeInt(0, n);
        if (draw != selectedObject) {
            selectedObject = draw;
            break;
        }
    }
    if (selectedObject < 0 || selectedObject >= n) selectedObject = 0;
    handedOut_.resize(pooledObjects.size());
    auto& list = pooledObjects[size_t(selectedObject)];
    if (SceneObject* free = takeFree(list, handedOut_[size_t(selectedObject)])) return free;
    return makeCopy(size_t(selectedObject));
}

int ObjectsPooler::totalSize() const {
    int n = 0;
    for (auto& l : pooledObjects) n += int(l.size());
    return n;
}

int ObjectsPooler::activeCount() const {
    int n = 0;
    for (auto& l : pooledObjects) n += countActive(l);
    return n;
}

void ObjectsPooler::fields(Fields& f) {
    std::vector<std::string> names;
    for (auto* t : pooledObject) names.push_back(t ? t->name : "");
    f("pooledObject", names);
    f("pooldAmount", pooldAmount, Data);
    f("selectedObject", selectedObject);
    int size = totalSize(), active = activeCount();
    f("size", size);
    f("active", active);
}

}  // namespace lm
