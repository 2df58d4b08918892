/*
 * Keeps a bar's working value, finalValue, and shows it as an eased fill, a whole number and an
 * arrow flag. A derived bar calls lookUpPlayer and startBar first, since drain writes through the
 * pointers bound there. In each frame idleStep decides whether the bar is idle; otherwise drains
 * change the value and animate shows it.
 */
#include "core/bar_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/player_controller.h"
#include "platform/animator.h"
#include "platform/particle_emitter.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

void BarManager::startBar(float& value, const float& full, Animator* arrow, ParticleEmitter* particles) {
    value_ = &value;
    full_ = &full;
    arrow_ = arrow;
    particles_ = particles;
    // max is copied here, while drain reads the maximum through full_ each time.
    setValues(value, 0, full);
    startRoutine("LateStart", LateStart());
}

Routine BarManager::LateStart() {
    co_await waitSeconds(1.0);
    if (particles_) {
        particles_->stop();
        particles_->clear();
    }
}

void BarManager::setEffectRate(float& rate, float value, int64_t& beganFrame) {
    // Only a step from no rate to a positive one counts as a beginning; changing a running rate
    // keeps the old frame.
    if (!(rate > 0) && value > 0) beganFrame = scene().time().frameCount;
    rate = value;
}

void BarManager::drain(float dt, float rate, int64_t beganFrame, bool& flag, bool startParticles,
                       const char* arrowFlag) {
    if (!(rate > 0) || beganFrame == scene().time().frameCount) return;
    if (startParticles && particles_ && !particles_->isPlaying()) particles_->play();
    flag = true;
    // At rate 10 and dt 0.02 this takes off 0.2. The clamp stops the value at 0.
    finalValue = std::clamp(finalValue - dt * rate, 0.0f, *full_);
    *value_ = finalValue;
    setArrowFlag(arrowFlag, true);
}

void BarManager::lookUpPlayer() { playerController = scene().require("PlayerController").get<PlayerController>(); }

float BarManager::fill() const { return content ? content->fillAmount() : 0.0f; }

void BarManager::setFill(float f) {
    if (content) content->setFillAmount(f);
}

void BarManager::setShownNumber(int n) {
    // shownNumber_ starts at -1, so a first 0 is still written. With no text bound the number is
    // not remembered either.
    if (n == shownNumber_ || !contentText) return;
    shownNumber_ = n;
    contentText->setText(std::to_string(n));
}

void BarManager::clearBar() {
    setFill(0);
    setShownNumber(0);
}

bool BarManager::arrowActive() const { return arrow_ && arrow_->object().active(); }

void BarManager::setArrowFlag(const char* flag, bool on) {
    if (arrowActive() && arrow_->getBool(flag) != on) arrow_->setBool(flag, on);
}

void BarManager::playArrowIdle(const char* flag, const char* idleState) {
    if (!arrowActive()) return;
    arrow_->setBool(flag, false);
    arrow_->play(idleState);
}

bool BarManager::idleStep(float dt, const char* arrowFlag) {
    if (playerController->runningSG()) return false;
    const float scale = scene().time().timeScale;
    if (scale != 0 && playerController->barsFillFlagSG()) {
        // With lerpSpeed 5 and dt 0.02 the factor is 0.2, so a full bar drops to 0.8 in this
        // frame, twice the pace of animate.
        setFill(lerp(fill(), 0, clamp01(lerpSpeed * dt * 2)));
    } else if (scale == 0) {
        // While time is stopped outside a run, fill, number and arrow all stay as they are.
        return true;
    } else {
        setFill(0);
    }
    setShownNumber(0);
    setArrowFlag(arrowFlag, false);
    return true;
}

void BarManager::animate(float dt) {
    const float range = max - min;
    const float target = range != 0 ? (finalValue - min) / range : 0;
    // The clamp keeps a long frame from overshooting: lerpSpeed 5 and dt 0.5 give 2.5, cut to 1,
    // which lands on the target. The number below does not ease; 37.9 shows 37 at once.
    setFill(lerp(fill(), target, clamp01(lerpSpeed * dt)));
    setShownNumber(int(std::floor(finalValue)));
}

}  // namespace lm
