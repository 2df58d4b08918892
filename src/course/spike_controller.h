#pragma once
// Spikes standing on an item slot, with the values the character's hit reads.
#include "platform/scene.h"

namespace lm {

class SpikeController : public Component {
public:
    float spikeType = 1;           // only type 1 hurts
    float damageSize = 0;          // health (and as much energy) taken by a hit
    float spikeEffectDmg = 0;      // lasting drain per second after a hit
    float spikeEffectTimeSec = 0;  // how long the drain lasts
    bool hitPlayer = false;        // the spike has hit the character during this pass

    void sceneStart() override { hitPlayer = false; }

    const char* typeName() const override { return "SpikeController"; }
    void fields(Fields& f) override {
        f("spikeType", spikeType, Data);
        f("damageSize", damageSize, Data);
        f("spikeEffectDmg", spikeEffectDmg, Data);
        f("spikeEffectTimeSec", spikeEffectTimeSec, Data);
        f("hitPlayer", hitPlayer);
    }
};

}  // namespace lm
