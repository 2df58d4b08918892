#include "course/spike_generator.h"

#include "course/dodge_spike_controller.h"
#include "course/spike_controller.h"

namespace lm {

void SpikeGenerator::GenerateSpikes(Vec3 startPosition) {
    if (!spikePool) return;
    SceneObject* spike = spikePool->GetPooledObject();
    if (!spike) return;
    // A copy hidden by a run reset keeps the marks of its last pass; each placement starts clean.
    if (auto* s = spike->get<SpikeController>()) s->hitPlayer = false;
    if (auto* d = spike->getInChildren<DodgeSpikeController>()) d->dodgePlayer = false;
    spike->setPosition(startPosition);
    spike->show();
}

}  // namespace lm
