#pragma once
// The health bar, and the health drains after a hit by a rock, a spike or rotten candy, and the
// regeneration a worn charm grants.
#include "core/bar_manager.h"

namespace lm {

class HealthManager : public BarManager {
public:
    Animator* healthArrowAnimator = nullptr;
    ParticleEmitter* bleedingObject = nullptr;
    Animator* playerAnimator = nullptr;
    float charmHpReg = 0;
    float rockEffectHp = 0, spikeEffectHp = 0, rottenEffectHp = 0;
    bool rockEffectHpFlag = false, spikeEffectHpFlag = false, rottenEffectHpFlag = false;

#define LM_EFFECT(name) \
    float name##SG() const { return name; } \
    void name##SG(float v) { setEffectRate(name, v, name##Began_); }
#define LM_SG(name) \
    float name##SG() const { return name; } \
    void name##SG(float v) { name = v; }
    LM_SG(charmHpReg)
    LM_EFFECT(rockEffectHp)
    LM_EFFECT(spikeEffectHp)
    LM_EFFECT(rottenEffectHp)
#undef LM_SG
#undef LM_EFFECT

    void onStart();
    void resetOnRun();
    void rockEffectEnd();
    void spikeEffectEnd();
    void rottenEffectEnd();
    void resetHealthBar() { clearBar(); }

    void update(float dt) override;
    const char* typeName() const override { return "HealthManager"; }
    void fields(Fields& f) override;

private:
    int64_t rockEffectHpBegan_ = -1;
    int64_t spikeEffectHpBegan_ = -1;
    int64_t rottenEffectHpBegan_ = -1;
    void paintLookWhite();
};

}  // namespace lm
