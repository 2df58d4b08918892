#pragma once
// What the health and energy bars share: a filled image that animates toward the value, the
// whole-number text on it, the arrow indicator, and the idle behaviour outside a run.
#include <cstdint>
#include <string>

#include "platform/scene.h"

namespace lm {

class Animator;
class ParticleEmitter;
class PlayerController;
class UiImage;
class UiText;

class BarManager : public Component {
public:
    PlayerController* playerController = nullptr;
    float finalValue = 0;
    float min = 0, max = 100;
    float lerpSpeed = 5;
    UiImage* content = nullptr;
    UiText* contentText = nullptr;

    void setValues(float value, float minValue, float maxValue) {
        finalValue = value;
        min = minValue;
        max = maxValue;
    }
    // Fill 0 at once and the text "0" (the run has been closed).
    void clearBar();

    // Waits 1 s, then stops and clears the bar's particles left over from the scene's set-up.
    Routine LateStart();

protected:
    // Binds the bar to one of the character's values and its maximum, and starts the bar.
    void startBar(float& value, const float& full, Animator* arrow, ParticleEmitter* particles);
    // A drain effect's rate set through its property. An effect that begins (its rate was 0)
    // remembers the frame: that frame's time ran before the hit, so the effect drains from the
    // next frame on, and an effect of d seconds drains for exactly d seconds.
    void setEffectRate(float& rate, float value, int64_t& beganFrame);
    // One drain effect of `rate` per second: writes the character's value and raises the arrow.
    void drain(float dt, float rate, int64_t beganFrame, bool& flag, bool startParticles, const char* arrowFlag);
    // Steps shared by both bars. idleStep returns true when the run is off and the frame is done.
    bool idleStep(float dt, const char* arrowFlag);
    void animate(float dt);
    void setArrowFlag(const char* flag, bool on);
    bool arrowActive() const;
    void playArrowIdle(const char* flag, const char* idleState);
    void lookUpPlayer();
    float fill() const;
    void setFill(float f);
    void setShownNumber(int n);

    Animator* arrow_ = nullptr;
    ParticleEmitter* particles_ = nullptr;
    float* value_ = nullptr;       // the character's current value
    const float* full_ = nullptr;  // and its maximum

private:
    int shownNumber_ = -1;
};

}  // namespace lm
