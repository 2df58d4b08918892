/*
 * Counts an effect's seconds down and eases a ring toward the share left. Starting sets both the
 * time left and the full length, which the per-frame step divides.
 */
#include "core/timer_ui_manager.h"

#include "platform/ui_widgets.h"

namespace lm {

void TimerUIManager::startUITimer(float effectTimeSec) {
    if (effectImage) effectImage->setFillAmount(1);
    effectTime_ = effectTimerMax_ = effectTimeSec;
    if (effectObj && !effectObj->shownSelf()) effectObj->show();
}

void TimerUIManager::resetTimer() {
    if (effectObj && effectObj->shownSelf()) effectObj->hide();
    if (effectImage) effectImage->setFillAmount(1);
}

void TimerUIManager::timerUI(float dt) {
    if (!effectImage) return;
    if (effectImage->object().active() && effectTime_ > -1) {
        effectTime_ -= dt;
        // A widget started for no time at all shows an empty ring rather than dividing by zero.
        const float share = effectTimerMax_ > 0 ? effectTime_ / effectTimerMax_ : 0.0f;
        const float fill = effectImage->fillAmount();
        // Moves a part of the remaining gap: from 1 toward 0.5 with dt 0.1 gives 0.75. The clamp
        // keeps a long frame from overshooting.
        effectImage->setFillAmount(fill + (share - fill) * clamp01(dt * 5));
    } else if (effectImage->fillAmount() < 1) {
        // The reset refills the ring, so this branch stays quiet on later frames.
        resetTimer();
    }
}

void TimerUIManager::fields(Fields& f) {
    f("effectTimeSG", effectTime_);
    f("effectTimerMaxSG", effectTimerMax_);
    f("effectImage", effectImage);
    f("effectObj", effectObj);
}

}  // namespace lm
