#pragma once
// Rotten candy standing on an item slot, with the values the character's hit reads.
#include "platform/scene.h"

namespace lm {

class RottenCandyController : public Component {
public:
    float rottenEffectDmg = 0;      // lasting drain per second on both bars after a hit
    float rottenEffectTimeSec = 0;  // how long the drain lasts
    float damageSize = 0;           // health taken by a hit
    float exhaustSize = 0;          // energy taken by a hit
    bool hitPlayer = false;         // it has hit the character

    void sceneStart() override { hitPlayer = false; }

    const char* typeName() const override { return "RottenCandyController"; }
    void fields(Fields& f) override {
        f("rottenEffectDmg", rottenEffectDmg, Data);
        f("rottenEffectTimeSec", rottenEffectTimeSec, Data);
        f("damageSize", damageSize, Data);
        f("exhaustSize", exhaustSize, Data);
        f("hitPlayer", hitPlayer);
    }
};

}  // namespace lm
