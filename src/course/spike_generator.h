#pragma once
// Spikes on item slots: the platform generators' filler cycle asks for them every fourth filler
// item.
#include "course/object_pooler.h"
#include "platform/scene.h"

namespace lm {

class SpikeGenerator : public Component {
public:
    ObjectsPooler* spikePool = nullptr;  // replaced per world

    // Puts a spike copy (a fresh look each time) at the item slot and shows it.
    void GenerateSpikes(Vec3 startPosition);

    const char* typeName() const override { return "SpikeGenerator"; }
    void fields(Fields& f) override { f("spikePool", spikePool); }
};

}  // namespace lm
