#pragma once
// Spikes on item slots. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"
#include "course/object_pooler.h"

namespace lm {

class SpikeGenerator : public Component {
public:
    ObjectsPooler* spikePool = nullptr;
    void GenerateSpikes(Vec3 pos) { (void)pos; }

    const char* typeName() const override { return "SpikeGenerator"; }
    void fields(Fields& f) override {
        f("spikePool", spikePool);
    }
};

}  // namespace lm
