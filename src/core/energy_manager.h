#pragma once
// The energy bar: base regeneration plus a worn charm's, and the energy drains after a hit by an
// energy rock or rotten candy.
#include "core/bar_manager.h"

namespace lm {

class EnergyManager : public BarManager {
public:
    float energyRegen = 10;
    float charmMpReg = 0;
    float rockEffectMp = 0, rottenEffectMp = 0;
    bool rockEffectMpFlag = false, rottenEffectMpFlag = false;
    Animator* energyArrowAnimator = nullptr;
    ParticleEmitter* exhaustingObject = nullptr;

#define LM_EFFECT(name) \
    float name##SG() const { return name; } \
    void name##SG(float v) { setEffectRate(name, v, name##Began_); }
#define LM_SG(name) \
    float name##SG() const { return name; } \
    void name##SG(float v) { name = v; }
    LM_SG(charmMpReg)
    LM_EFFECT(rockEffectMp)
    LM_EFFECT(rottenEffectMp)
#undef LM_SG
#undef LM_EFFECT

    void onStart();
    void resetOnRun();
    void rockEffectEnd();
    void rottenEffectEnd();
    void resetEnergyBar() { clearBar(); }

    void update(float dt) override;
    const char* typeName() const override { return "EnergyManager"; }
    void fields(Fields& f) override;

private:
    int64_t rockEffectMpBegan_ = -1;
    int64_t rottenEffectMpBegan_ = -1;
};

}  // namespace lm
