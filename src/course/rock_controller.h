#pragma once
// A rolling rock on the course: it keeps rolling at its own speed while it is shown, and carries the
// values the character's hit reads (a health rock or an energy rock, damage, energy loss and a
// lasting drain).
#include "platform/scene.h"

namespace lm {

class Body2D;
class SpriteRenderer;

class RockController : public Component {
public:
    float rockType = 1;           // 1 health rock, 2 energy rock
    float damageSize = 0;         // health taken by a hit
    float exhaustSize = 0;        // energy taken by a hit
    float rockEffectDmg = 0;      // lasting drain per second after a hit
    float rockEffectTimeSec = 0;  // how long the drain lasts
    float rockMoveSpeed = 0;      // horizontal speed, units per second; its sign is the direction
    bool hitPlayer = false;       // the rock has hit the character

    void wake() override;
    void sceneStart() override;
    void update(float dt) override;

    const char* typeName() const override { return "RockController"; }
    void fields(Fields& f) override {
        f("rockType", rockType, Data);
        f("damageSize", damageSize, Data);
        f("exhaustSize", exhaustSize, Data);
        f("rockEffectDmg", rockEffectDmg, Data);
        f("rockEffectTimeSec", rockEffectTimeSec, Data);
        f("rockMoveSpeed", rockMoveSpeed, Data);
        f("hitPlayer", hitPlayer);
    }

private:
    Body2D* body_ = nullptr;
    SpriteRenderer* look_ = nullptr;
};

}  // namespace lm
