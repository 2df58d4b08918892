// The two bars' own rules: which drains they apply, how they regenerate and how effects end.
#include <algorithm>
#include <vector>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "platform/animator.h"
#include "platform/particle_emitter.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

namespace {
void stopAndClear(ParticleEmitter* ps) {
    if (!ps) return;
    ps->stop();
    ps->clear();
}
void stopPs(ParticleEmitter* ps) {
    if (ps) ps->stop();
}
// Any one of these states suspends the drains. The rates stay set, so an effect not ended
// meanwhile resumes afterwards.
bool blocked(const PlayerController& p) {
    return p.dashFlag || p.playerTransFlag || p.ghostFlag || p.ghostTransFlag;
}
}  // namespace

// ---------------------------------------------------------------- health

void HealthManager::onStart() {
    // The player has to be found first, because startBar keeps the addresses of its health fields.
    lookUpPlayer();
    if (!playerAnimator) playerAnimator = scene().require("PlayerAnimator").get<Animator>();
    startBar(playerController->currentHealth, playerController->playerFullHealth, healthArrowAnimator, bleedingObject);
}

void HealthManager::update(float dt) {
    if (!playerController || idleStep(dt, "redHp")) return;
    if (!blocked(*playerController)) {
        // Drains run one after another on the same finalValue, so they add up: rates 4 and 6
        // together take 10 per second. Spikes and rocks start the bleeding particles, rotten candy
        // does not.
        drain(dt, spikeEffectHp, spikeEffectHpBegan_, spikeEffectHpFlag, true, "redHp");
        drain(dt, rockEffectHp, rockEffectHpBegan_, rockEffectHpFlag, true, "redHp");
        drain(dt, rottenEffectHp, rottenEffectHpBegan_, rottenEffectHpFlag, false, "redHp");
    }
    // This tests the rates, not the flags, so the arrow stays raised while drains are merely
    // suspended by the player's state.
    if (!(spikeEffectHp > 0) && !(rockEffectHp > 0) && !(rottenEffectHp > 0)) setArrowFlag("redHp", false);
    // Health regenerates even during a drain or a blocked state, unlike energy, which waits for
    // its drains to end.
    if (finalValue < playerController->playerFullHealth && charmHpReg > 0) {
        // Regeneration fills the bar up to its maximum, never past it.
        finalValue = std::min(finalValue + dt * charmHpReg, playerController->playerFullHealth);
        // finalValue and the player's value are two copies, and both must be written or the bar
        // and the player would disagree.
        playerController->currentHealth = finalValue;
    }
    animate(dt);
}

void HealthManager::paintLookWhite() {
    if (playerController) playerController->setLookColor(Color::white());
}

void HealthManager::rockEffectEnd() {
    rockEffectHpFlag = false;
    rockEffectHp = 0;
    // Rock and spike effects share the bleeding particles, so they stop only when the other effect
    // is over too. The arrow is shared by all three effects and returns to idle only after the
    // last one.
    if (spikeEffectHpFlag) return;
    stopPs(bleedingObject);
    if (rottenEffectHpFlag) return;
    playArrowIdle("redHp", "idleHp");
}

void HealthManager::spikeEffectEnd() {
    spikeEffectHpFlag = false;
    // Setting the rate to zero also lets the next positive rate count as a new beginning in
    // setEffectRate.
    spikeEffectHp = 0;
    if (rockEffectHpFlag) return;
    stopPs(bleedingObject);
    if (rottenEffectHpFlag) return;
    playArrowIdle("redHp", "idleHp");
}

void HealthManager::rottenEffectEnd() {
    rottenEffectHpFlag = false;
    rottenEffectHp = 0;
    // The colour is restored before the early return, so it goes back to white even while a rock
    // or spike effect still holds the arrow.
    paintLookWhite();
    if (rockEffectHpFlag || spikeEffectHpFlag) return;
    playArrowIdle("redHp", "idleHp");
}

void HealthManager::resetOnRun() {
    // The reset ends all three effects together, without the checks for each other that the single
    // endings make. finalValue is left alone here.
    rockEffectHp = spikeEffectHp = rottenEffectHp = 0;
    stopAndClear(bleedingObject);
    rockEffectHpFlag = spikeEffectHpFlag = rottenEffectHpFlag = false;
    paintLookWhite();
    playArrowIdle("redHp", "idleHp");
}

// The frames in which effects began are not listed among these fields.
void HealthManager::fields(Fields& f) {
    f("finalValue", finalValue);
    f("min", min);
    f("max", max);
    f("lerpSpeed", lerpSpeed, Data);
    f("content", content);
    f("contentText", contentText);
    f("charmHpReg", charmHpReg);
    f("rockEffectHp", rockEffectHp);
    f("spikeEffectHp", spikeEffectHp);
    f("rottenEffectHp", rottenEffectHp);
    f("rockEffectHpFlag", rockEffectHpFlag);
    f("spikeEffectHpFlag", spikeEffectHpFlag);
    f("rottenEffectHpFlag", rottenEffectHpFlag);
}

// ---------------------------------------------------------------- energy

void EnergyManager::onStart() {
    lookUpPlayer();
    // As with health, the bar is bound to the player's own fields, so the lookup has to come
    // before it.
    startBar(playerController->currentEnergy, playerController->playerFullEnergy, energyArrowAnimator, exhaustingObject);
}

void EnergyManager::update(float dt) {
    if (!playerController || idleStep(dt, "redMp")) return;
    if (!blocked(*playerController)) {
        drain(dt, rockEffectMp, rockEffectMpBegan_, rockEffectMpFlag, true, "redMp");
        drain(dt, rottenEffectMp, rottenEffectMpBegan_, rottenEffectMpFlag, false, "redMp");
    }
    // A rate counts as soon as it is set, so regeneration already pauses in the frame of the hit,
    // although the drain itself begins one frame later.
    const bool noDrain = !(rockEffectMp > 0) && !(rottenEffectMp > 0);
    if (noDrain) setArrowFlag("redMp", false);
    if (finalValue < playerController->playerFullEnergy && noDrain) {
        // With energyRegen 10, charmMpReg 5 and dt 0.02 the bar gains 0.3. The minimum keeps it
        // from passing the player's maximum.
        finalValue = std::min(finalValue + dt * (energyRegen + charmMpReg), playerController->playerFullEnergy);
        playerController->currentEnergy = finalValue;
    }
    animate(dt);
}

void EnergyManager::rockEffectEnd() {
    rockEffectMpFlag = false;
    rockEffectMp = 0;
    // Only the rock effect starts these particles, so they can stop without looking at the rotten
    // effect; the arrow still has to wait for it.
    stopPs(exhaustingObject);
    if (rottenEffectMpFlag) return;
    playArrowIdle("redMp", "idleMp");
}

void EnergyManager::rottenEffectEnd() {
    rottenEffectMpFlag = false;
    rottenEffectMp = 0;
    // The arrow stays raised while a rock effect is under way, and rockEffectEnd then returns it
    // to idle.
    if (rockEffectMpFlag) return;
    playArrowIdle("redMp", "idleMp");
}

void EnergyManager::resetOnRun() {
    rockEffectMp = rottenEffectMp = 0;
    stopPs(exhaustingObject);
    // Both flags are cleared along with both rates, so neither effect can hold back the arrow in a
    // later ending.
    rockEffectMpFlag = rottenEffectMpFlag = false;
    playArrowIdle("redMp", "idleMp");
}

void EnergyManager::fields(Fields& f) {
    f("finalValue", finalValue);
    f("min", min);
    f("max", max);
    f("lerpSpeed", lerpSpeed, Data);
    f("content", content);
    f("contentText", contentText);
    f("energyRegen", energyRegen, Data);
    f("charmMpReg", charmMpReg);
    f("rockEffectMp", rockEffectMp);
    f("rottenEffectMp", rottenEffectMp);
    f("rockEffectMpFlag", rockEffectMpFlag);
    f("rottenEffectMpFlag", rottenEffectMpFlag);
}

}  // namespace lm
