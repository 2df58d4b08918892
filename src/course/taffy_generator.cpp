/*
 * Takes taffy copies from the pool and puts them on item slots, and keeps the flag that tells when
 * the next one is due.
 */
#include "course/taffy_generator.h"

#include "course/object_pooler.h"
#include "course/pickup_controller.h"
#include "course/taffy_controller.h"

namespace lm {

void TaffyGenerator::GenerateTaffy(Vec3 startPosition) {
    if (!taffyPool) return;
    SceneObject* taffy = taffyPool->GetPooledObject();
    if (!pickup::place(taffy, startPosition)) return;
    // A reused copy can still look collected, which would make TaffyController ignore the next
    // touch.
    if (auto* c = taffy->get<TaffyController>()) {
        pickup::setFresh(c->look());
        pickup::stop(c->effect());
    }
}

Routine TaffyGenerator::TaffyTimerCo() { return pickup::raiseFlagAfter(taffyTimerSec, taffyTimerFlag_); }

void TaffyGenerator::resetOnRun() {
    taffyTimerFlag_ = false;
    // A timer left running would raise the flag early in the next run.
    stopAllRoutines();
}

void TaffyGenerator::fields(Fields& f) {
    f("taffyPool", taffyPool);
    f("taffyTimerSec", taffyTimerSec, Data);
    f("taffyTimerFlag", taffyTimerFlag_);
}

}  // namespace lm
