/*
 * Places a cupcake from a randomly chosen pool and keeps the timer flag that tells when one is
 * due; a run reset lowers the flag and stops the timer.
 */
#include "course/medicine_generator.h"

#include "course/medicine_controller.h"
#include "course/object_pooler.h"
#include "course/pickup_controller.h"

namespace lm {

void MedicineGenerator::GenerateMedicine(Vec3 startPosition) {
    if (medicinePools.empty()) return;
    // The upper bound is exclusive: with two pools the draw is 0 or 1.
    ObjectPooler* pool = medicinePools[size_t(scene().random().rangeInt(0, int(medicinePools.size())))];
    SceneObject* cupcake = pool ? pool->GetPooledObject() : nullptr;
    if (!pickup::place(cupcake, startPosition)) return;
    if (auto* c = cupcake->get<MedicineController>()) pickup::setFresh(c->look());
}

// The routine writes to the member through a reference, so this component must outlive it.
Routine MedicineGenerator::MedicineTimerCo() { return pickup::raiseFlagAfter(medicineTimerSec, medicineTimerFlag_); }

void MedicineGenerator::resetOnRun() {
    medicineTimerFlag_ = false;
    stopAllRoutines();
}

void MedicineGenerator::fields(Fields& f) {
    f("medicinePools", medicinePools);
    f("medicineTimerSec", medicineTimerSec, Data);
    f("medicineTimerFlag", medicineTimerFlag_);
}

}  // namespace lm
