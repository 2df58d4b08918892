#pragma once
// Object pools. Everything placed on the course is a copy taken from a pool and handed back by
// hiding it: a copy is in use exactly while it is active. Pools only grow.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

// Copies of one template.
class ObjectPooler : public Component {
public:
    const Template* pooledObject = nullptr;
    int pooldAmount = 0;
    std::vector<SceneObject*> pooledObjects;

    // A free (inactive) copy, left where it was; a new inactive copy when every copy is in use.
    SceneObject* GetPooledObject();
    // Hides the start-up copies (run once, 1 s after scene start); a copy already handed out stays
    // as its user left it.
    void disableObjs();

    void sceneStart() override;
    const char* typeName() const override { return "ObjectPooler"; }
    void fields(Fields& f) override;

    int activeCount() const;

private:
    SceneObject* makeCopy();
    // Copies handed out since they were made; the start-up hiding leaves those to their users.
    std::vector<bool> handedOut_;
};

// Copies of several look-alike templates, handed out from a template drawn at random that
// differs from the previous one whenever 20 draws allow it.
class ObjectsPooler : public Component {
public:
    std::vector<const Template*> pooledObject;
    int pooldAmount = 0;
    std::vector<std::vector<SceneObject*>> pooledObjects;
    int selectedObject = 0;

    SceneObject* GetPooledObject();
    void disableObjs();

    void sceneStart() override;
    const char* typeName() const override { return "ObjectsPooler"; }
    void fields(Fields& f) override;

    int totalSize() const;
    int activeCount() const;

private:
    SceneObject* makeCopy(size_t templateIndex);
    std::vector<std::vector<bool>> handedOut_;
};

// Makes a pooled copy of a template: a root object marked as a pooled copy, woken.
SceneObject& makePooledCopy(Scene& scene, const Template& t);
// Hands out the first inactive copy of a list, marking it as handed out; nullptr if none is free.
SceneObject* takeFree(const std::vector<SceneObject*>& list, std::vector<bool>& handedOut);
// Hides the first `count` copies of a list that were never handed out.
void hideStartUpCopies(const std::vector<SceneObject*>& list, const std::vector<bool>& handedOut, int count);

}  // namespace lm
