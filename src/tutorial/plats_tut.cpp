/*
 * Keeps the tutorial's lanes under the character and in view as it runs. The placer steps forward
 * whenever it falls behind the generation point and takes the next slab along, in rotation; the
 * carrier copies the character's horizontal speed and switches its lane between solid and
 * pass-through. Both record their start in sceneStart(), which resetOnRun() needs to put them
 * back.
 */
#include "tutorial/plats_tut.h"

#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "tutorial/player_controller_tut.h"

namespace lm {

// ---------------------------------------------------------------- placer

void PlatsTutGenerator::sceneStart() {
    newPointStart = object().position();
    platsObjectsStart_.clear();
    // A missing slab still gets an entry, so both lists keep the same indexes.
    for (SceneObject* p : platsObjects) platsObjectsStart_.push_back(p ? p->position() : Vec3{});
}

void PlatsTutGenerator::update(float) {
    if (!playerControllerTut || !playerControllerTut->runningSG() || !generationPoint || platsObjects.empty()) return;
    const Vec3 p = object().position();
    // One step at most per frame. With the placer at x 42, the point at 45 and a width of 21,
    // placer and slab go to 63.
    if (!(p.x < generationPoint->position().x)) return;
    const Vec3 next{p.x + platformWidth, p.y, p.z};
    object().setPosition(next);
    if (platNumber < 0 || size_t(platNumber) >= platsObjects.size()) platNumber = 0;
    if (SceneObject* plat = platsObjects[size_t(platNumber)]) plat->setPosition(next);
    platNumber = (platNumber + 1) % int(platsObjects.size());
}

void PlatsTutGenerator::resetOnRun() {
    platNumber = 0;
    object().setPosition(newPointStart);
    for (size_t i = 0; i < platsObjects.size() && i < platsObjectsStart_.size(); ++i)
        if (platsObjects[i]) platsObjects[i]->setPosition(platsObjectsStart_[i]);
}

void PlatsTutGenerator::fields(Fields& f) {
    f("platformWidth", platformWidth, Data);
    f("platNumber", platNumber);
    f("platsObjects", platsObjects);
    f("newPointStart", newPointStart);
    f("generationPoint", generationPoint);
}

// ---------------------------------------------------------------- carrier

void PlatsTutController::sceneStart() {
    body_ = object().get<Body2D>();
    platDetControllerStart = object().position();
}

void PlatsTutController::update(float) {
    if (!playerControllerTut || !body_) return;
    if (playerControllerTut->runningSG()) {
        const float vx = playerTutRigidbody ? playerTutRigidbody->velocity().x : 0;
        body_->setVelocity({vx, 0});
    } else if (body_->velocity().x != 0 || body_->velocity().y != 0) {
        body_->setVelocity({0, 0});
    }
    // Solid only under the character's feet; a character below rises through.
    if (laneCollider) {
        constexpr float kSink = 0.1f;
        const float feet = playerControllerTut->object().position().y - playerFeet;
        // With laneTop 3, a centre at 3.65 puts the feet at 2.95, within the sink, so the lane is
        // solid; a centre at 3.5 gives 2.8 and lets the character through.
        const bool solid = feet >= laneTop - kSink;
        if (laneCollider->isTrigger() == solid) laneCollider->setTrigger(!solid);
    }
}

void PlatsTutController::resetOnRun() {
    object().setPosition(platDetControllerStart);
    // Stops the lane at its start until update() sets a speed again.
    if (body_) body_->setVelocity({0, 0});
}

void PlatsTutController::fields(Fields& f) {
    f("playerTutRigidbody", playerTutRigidbody);
    f("platDetControllerStart", platDetControllerStart);
    f("laneCollider", laneCollider);
    f("laneTop", laneTop);
}

}  // namespace lm
