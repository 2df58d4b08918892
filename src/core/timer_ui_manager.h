#pragma once
// A countdown widget: the time left of a powerup or a drain effect as a filling ring. This holds
// the two operations the character calls; the ring itself comes with the powerup effects.
#include "platform/scene.h"

namespace lm {

class TimerUIManager : public Component {
public:
    float timeLeft = 0;
    void startUITimer(float seconds) { timeLeft = seconds; }
    void resetTimer() { timeLeft = 0; }

    const char* typeName() const override { return "TimerUIManager"; }
    void fields(Fields& f) override { f("timeLeft", timeLeft); }
};

}  // namespace lm
