#pragma once
// A countdown widget: the time left of a powerup or a drain effect as a ring that eases toward the
// share of time left, empties at the effect's end and hides itself a second later. The manager
// sits on an object that stays active so that it notices when its ring was hidden from outside
// and resets itself.
#include "platform/scene.h"

namespace lm {

class UiImage;

class TimerUIManager : public Component {
public:
    UiImage* effectImage = nullptr;   // the ring whose fill amount shows the time left
    SceneObject* effectObj = nullptr;  // the widget as a whole, shown and hidden

    float effectTimeSG() const { return effectTime_; }
    void effectTimeSG(float v) { effectTime_ = v; }
    float effectTimerMaxSG() const { return effectTimerMax_; }
    void effectTimerMaxSG(float v) { effectTimerMax_ = v; }

    // Shows the widget full for an effect of this many seconds (starting over if it runs).
    void startUITimer(float effectTimeSec);
    // Hides the widget and leaves it full for its next start.
    void resetTimer();
    // The per-frame step.
    void timerUI(float dt);

    void update(float dt) override { timerUI(dt); }
    const char* typeName() const override { return "TimerUIManager"; }
    void fields(Fields& f) override;

private:
    float effectTime_ = -1;  // seconds left; runs on to -1
    float effectTimerMax_ = 0;
};

}  // namespace lm
