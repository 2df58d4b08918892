// The character's side of hazards: trigger and death-floor contacts, hits with their damage, energy
// loss and lasting drains, the red and blue flashes, cupcakes, death, revival and the reset
// between runs.
#include <algorithm>

#include "core/energy_manager.h"
#include "core/game_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "core/timer_ui_manager.h"
#include "course/rock_controller.h"
#include "course/rotten_candy_controller.h"
#include "course/spike_controller.h"
#include "platform/animator.h"
#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "progression/mission_manager.h"
#include "progression/shop_run_manager.h"
#include "screens/audio_manager.h"
#include "screens/run_feedback.h"

namespace lm {

namespace {
// Hit flashes and the rotten tint.
constexpr Color kHealthFlash{1.0f, 116.0f / 255.0f, 116.0f / 255.0f, 1.0f};   // #FF7474FF
constexpr Color kEnergyFlash{96.0f / 255.0f, 163.0f / 255.0f, 1.0f, 1.0f};    // #60A3FFFF
constexpr Color kRottenTint{124.0f / 255.0f, 1.0f, 124.0f / 255.0f, 1.0f};    // #7CFF7C
// One flash lasts 0.06 s of waiting plus 0.1 s in colour, so the six in flashCo take about 0.96 s.
constexpr int kFlashes = 6;

// The hazard component of what was touched: on the collider's own object, or on the object whose
// body the collider moves with.
template <class T>
T* hazardOf(Collider2D& other) {
    // A collider on a child object often has its hazard component on the parent that owns the
    // body, hence the second lookup. When neither object has one the result is null, and
    // onTriggerEnter drops the contact even though the tag matched.
    if (T* t = other.object().get<T>()) return t;
    if (Body2D* b = other.body()) return b->object().get<T>();
    return nullptr;
}

// Stopping by name first makes a repeated hit replace the pending routine instead of adding a
// second one. With a 5 s drain hit again after 3 s, the drain ends at 8 s; without the stop, the
// first routine would still end it at 5 s.
void restart(Component& c, const char* name, Routine r) {
    c.stopRoutine(name);
    c.startRoutine(name, std::move(r));
}
}  // namespace

// ---------------------------------------------------------------- contacts

void PlayerController::onTriggerEnter(Collider2D& other) {
    // The immune period, a finished run and the ghost ignore hazards completely: no sound, no
    // shake, and hitPlayer stays unset. The shield is not tested here but inside the hit methods,
    // so a shielded contact still shakes the camera and uses up the rock or rotten candy.
    if (playerTransFlag || !running_ || ghostFlag) return;
    const std::string& tag = other.tag();
    const Vec3 p = object().position();
    if (tag == "rock") {
        RockController* rock = hazardOf<RockController>(other);
        if (!rock) return;
        audioManager->playSound("rockhit");
        shakeCamera(0.1f, 1.0f);
        rockHit(rock->rockType, rock->rockEffectDmg, rock->rockEffectTimeSec, rock->damageSize, rock->exhaustSize);
        // The burst is picked by the object's name, while rockHit picks the effect by rockType, so
        // a new rock needs both to agree. The two name tests are independent of each other.
        SceneObject& o = rock->object();
        if (o.nameContains("hp") && rockhphitPS) {
            rockhphitPS->object().setPosition({p.x + 1, p.y, 0});
            rockhphitPS->play();
        }
        if (o.nameContains("mp") && rockmphitPS) {
            rockmphitPS->object().setPosition({p.x + 1, p.y, 0});
            rockmphitPS->play();
        }
        rock->hitPlayer = true;
        if (Body2D* b = o.get<Body2D>()) b->setVelocity({0, 0});
        o.hide();
    } else if (tag == "spike") {
        SpikeController* spike = hazardOf<SpikeController>(other);
        if (!spike) return;
        shakeCamera(0.1f, 1.0f);
        spikeHit(spike->spikeType, spike->spikeEffectDmg, spike->spikeEffectTimeSec, spike->damageSize);
        // Unlike a rock or a rotten candy, the spike stays visible after the hit.
        spike->hitPlayer = true;
    } else if (tag == "rotten") {
        RottenCandyController* rotten = hazardOf<RottenCandyController>(other);
        if (!rotten) return;
        shakeCamera(0.1f, 1.0f);
        rottenHit(rotten->rottenEffectDmg, rotten->rottenEffectTimeSec, rotten->damageSize, rotten->exhaustSize);
        rotten->hitPlayer = true;
        rotten->object().hide();
    } else if (tag == "water") {
        shakeCamera(0.1f, 1.0f);
        if (waterdropPS) {
            waterdropPS->object().setPosition({p.x + 0.7f, p.y - 1.2f, 0});
            waterdropPS->play();
        }
        // Passing the whole current health makes the damage fatal whatever is left, for example 37
        // - 37 = 0. A shield with a charge still absorbs it. The health only drops to 0 here;
        // playerDeath is a separate call.
        killPlayer(currentHealth);
    }
}

// Enter and stay both come here, so a contact that began before the run is also noticed. Once
// playerDeath has cleared running_, a body lying on the death floor causes no more damage.
void PlayerController::deathFloorContact(const Collider2D& other) {
    if (running_ && other.tag() == "deathfloor") killPlayer(currentHealth);
}

void PlayerController::onContactEnter(Collider2D& other) { deathFloorContact(other); }

void PlayerController::onContactStay(Collider2D& other) {
    deathFloorContact(other);
    // Keeps the last collider touched while the animator was in "run". Contacts in other states
    // leave the earlier one in place, and comparing the pointer first saves the state lookup while
    // the character stays on the same collider.
    if (&other != platformDropCollider && inState("run")) platformDropCollider = &other;
}

// ---------------------------------------------------------------- hits

bool PlayerController::shieldAbsorbs() {
    // This is not a plain query: a true result has already spent one charge through checkShield.
    // Call it once per hit and after the running_ test, as the hit methods do, or charges are lost
    // for hits that do not count. The last charge still absorbs its hit: checkShield takes 1 to 0
    // and hides the shield, then true is returned.
    if (!shieldObject || !shieldObject->shownSelf() || !(shieldNumberCode > 0)) return false;
    checkShield();
    return true;
}

void PlayerController::rockHit(float rockType, float rockEffectDmg, float rockEffectTimeSec, float damageSize,
                               float exhaustSizeSize) {
    // Type 1 drains health with a red flash and type 2 drains energy with a blue one. Both, and
    // any other type, end in damagePlayer and exhaustPlayer. During unlimited energy a type 2 rock
    // starts neither drain nor blue flash but still reaches those two calls.
    if (!running_ || shieldAbsorbs()) return;
    hitFeedback(rockType == 2);
    if (rockType == 1) {
        // With an effect time of 0 no new drain starts, and one left from an earlier rock keeps
        // its amount and its remaining time. Otherwise the widget, the amount in the manager and
        // the ending routine are all renewed together so that they stay in step.
        if (rockEffectTimeSec > 0) {
            if (rockHpUIManager) rockHpUIManager->startUITimer(rockEffectTimeSec);
            healthManager->rockEffectHpSG(rockEffectDmg);
            restart(*this, "rockEffectHpCo", rockEffectHpCo(rockEffectTimeSec));
        }
        restart(*this, "bloodOutPlayerCo", bloodOutPlayerCo());
    } else if (rockType == 2 && !nomanaFlag) {
        if (rockEffectTimeSec > 0) {
            if (rockMpUIManager) rockMpUIManager->startUITimer(rockEffectTimeSec);
            energyManager->rockEffectMpSG(rockEffectDmg);
            restart(*this, "rockEffectMpCo", rockEffectMpCo(rockEffectTimeSec));
        }
        restart(*this, "manaOutPlayerCo", manaOutPlayerCo());
    }
    damagePlayer(damageSize);
    exhaustPlayer(exhaustSizeSize);
}

void PlayerController::spikeHit(float spikeType, float spikeEffectDmg, float spikeEffectTimeSec, float damageSize) {
    if (!running_ || shieldAbsorbs()) return;
    // The shield is asked before the type, so a spike of another type costs a charge even though
    // it does nothing to an unshielded character.
    if (spikeType != 1) return;
    hitFeedback(false);
    if (spikeEffectTimeSec > 0) {
        if (spikeHpUIManager) spikeHpUIManager->startUITimer(spikeEffectTimeSec);
        healthManager->spikeEffectHpSG(spikeEffectDmg);
        restart(*this, "spikeEffectHpCo", spikeEffectHpCo(spikeEffectTimeSec));
    }
    restart(*this, "bloodOutPlayerCo", bloodOutPlayerCo());
    damagePlayer(damageSize);
    exhaustPlayer(damageSize);  // a spike takes as much energy as health
}

void PlayerController::rottenHit(float rottenEffectDmg, float rottenEffectTimeSec, float damageSize,
                                 float exhaustSizeSize) {
    if (!running_ || shieldAbsorbs()) return;
    hitFeedback(false);
    // One rotten candy drains health and energy with the same amount, and a single routine ends
    // both, so the two managers must be set together.
    if (rottenEffectTimeSec > 0) {
        if (rottenUIManager) rottenUIManager->startUITimer(rottenEffectTimeSec);
        healthManager->rottenEffectHpSG(rottenEffectDmg);
        energyManager->rottenEffectMpSG(rottenEffectDmg);
        restart(*this, "rottenEffectCo", rottenEffectCo(rottenEffectTimeSec));
    }
    // The tint has no timer of its own. It stays until something repaints the look, as the white
    // phase of flashCo and resetOnRun do. No flash is started here, because its first white phase
    // would wipe the tint out.
    for (SpriteRenderer* r : tintRenderers_) r->color = kRottenTint;
    damagePlayer(damageSize);
    exhaustPlayer(exhaustSizeSize);
}

void PlayerController::hitFeedback(bool energy) {
    // Health is strawberry and energy blue raspberry, as on the bars.
    static constexpr Color kHealth{1.0f, 0x4D / 255.0f, 0x6D / 255.0f, 1};
    static constexpr Color kEnergy{0x4D / 255.0f, 0xB8 / 255.0f, 1.0f, 1};
    if (runFeedback_) runFeedback_->hit(energy ? kEnergy : kHealth);
}

void PlayerController::killPlayer(float damageSize) {
    // There is no running_ test here; both callers in this file have made it before they call.
    if (shieldAbsorbs()) return;
    restart(*this, "bloodOutPlayerCo", bloodOutPlayerCo());
    damagePlayer(damageSize);
}

void PlayerController::damagePlayer(float damageSize) {
    audioManager->playSound("damage");
    // The clamp keeps the health within 0 and full: 15 left and 40 damage give -25, stored as 0.
    // std::clamp needs an upper bound that is not below the lower one, so playerFullHealth must
    // not be negative.
    currentHealth = std::clamp(currentHealth - damageSize, 0.0f, playerFullHealth);
    healthManager->setValues(currentHealth, 0, playerFullHealth);
    if (healthArrowAnimator && healthArrowAnimator->active()) healthArrowAnimator->play("redHp");
}

// ---------------------------------------------------------------- drains and flashes

Routine PlayerController::rockEffectHpCo(float t) {
    // Nothing is drained in this routine: it waits and then tells the manager to stop. Stopping it
    // early therefore skips the ending, which is why playerDeath resets the managers as well as
    // stopping the drain routines. The next three routines work the same way.
    co_await waitSeconds(t);
    healthManager->rockEffectEnd();
}

Routine PlayerController::rockEffectMpCo(float t) {
    co_await waitSeconds(t);
    energyManager->rockEffectEnd();
}

Routine PlayerController::spikeEffectHpCo(float t) {
    co_await waitSeconds(t);
    healthManager->spikeEffectEnd();
}

Routine PlayerController::rottenEffectCo(float t) {
    co_await waitSeconds(t);
    healthManager->rottenEffectEnd();
    energyManager->rottenEffectEnd();
}

Routine PlayerController::flashCo(Color flash, bool tintAura) {
    // Each round ends in white, so a flash that runs to its end leaves the look untinted. One
    // stopped halfway can leave the flash colour on the look and the aura; activeGhost sets both
    // again after stopping the flashes.
    for (int i = 0; i < kFlashes; ++i) {
        co_await waitSeconds(0.06);
        setLookColor(flash);
        if (tintAura && nomanaPS) nomanaPS->startColor = flash;
        co_await waitSeconds(0.1);
        setLookColor(Color::white());
        if (tintAura && nomanaPS) nomanaPS->startColor = nomanaColorOrg;
    }
}

Routine PlayerController::bloodOutPlayerCo() { return flashCo(kHealthFlash, true); }

// The aura is left out because rockHit starts this flash only while nomanaFlag is off.
Routine PlayerController::manaOutPlayerCo() { return flashCo(kEnergyFlash, false); }

// ---------------------------------------------------------------- cupcakes

void PlayerController::medHealth(float healthSize) {
    // One active health drain is enough to clear them all. A rotten drain also has an energy half,
    // which is ended along with its shared widget; a rock's energy drain is left running.
    if (healthManager->rockEffectHpSG() > 0 || healthManager->spikeEffectHpSG() > 0 ||
        healthManager->rottenEffectHpSG() > 0) {
        healthManager->resetOnRun();
        energyManager->rottenEffectEnd();
        for (TimerUIManager* t : {rockHpUIManager, spikeHpUIManager, rottenUIManager})
            if (t) t->resetTimer();
    }
    // Tested before the health changes, so the arrow shows only when there was something to heal.
    // At full health the cupcake still ends drains and plays its burst.
    if (healthArrowAnimator && healthArrowAnimator->active() && playerFullHealth > currentHealth)
        healthArrowAnimator->play("greenHp");
    if (running_ && healPS) healPS->play();
    // A surplus is lost: 90 + 25 gives 115, stored as 100 with the default full health.
    currentHealth = std::clamp(currentHealth + healthSize, 0.0f, playerFullHealth);
    healthManager->setValues(currentHealth, 0, playerFullHealth);
}

void PlayerController::medEnergy(float energySize) {
    // The mirror of medHealth: energy drains are cleared, and the health half of a rotten drain
    // goes too, while the health drains of rocks and spikes stay.
    if (energyManager->rockEffectMpSG() > 0 || energyManager->rottenEffectMpSG() > 0) {
        energyManager->resetOnRun();
        healthManager->rottenEffectEnd();
        for (TimerUIManager* t : {rockMpUIManager, rottenUIManager})
            if (t) t->resetTimer();
    }
    if (energyArrowAnimator && energyArrowAnimator->active() && playerFullEnergy > currentEnergy)
        energyArrowAnimator->play("greenMp");
    if (running_ && manaPS) manaPS->play();
    currentEnergy = std::clamp(currentEnergy + energySize, 0.0f, playerFullEnergy);
    energyManager->setValues(currentEnergy, 0, playerFullEnergy);
}

// ---------------------------------------------------------------- death and revival

void PlayerController::playerDeath() {
    // Clearing running_ below makes this guard let one death through per run or revival, so sound,
    // feedback and RestartGameCo are not started twice.
    if (!running_) return;
    audioManager->playSound("death");
    shakeCamera(0.1f, 1.0f);
    resetPowerupsOnDie();
    if (playerAnimator) playerAnimator->setBool("dead", true);
    setShown(parachuteObject, false);
    // Set for every death, not just one by spikes. revivalPlayer accepts a call only while it is
    // set and running_ is off.
    spikeDeath = true;
    running_ = false;
    barsFillFlag = true;
    // By now resetPowerupsOnDie has cleared nomanaFlag, so the energy is taken with unlimited
    // energy already off.
    exhaustPlayer(currentEnergy);
    healthManager->resetOnRun();
    energyManager->resetOnRun();
    stopRoutine("rockEffectHpCo");
    stopRoutine("spikeEffectHpCo");
    stopRoutine("rockEffectMpCo");
    missionManager->deadNoFlag = false;
    if (runDustPS) runDustPS->stop();
    if (dropPS) dropPS->stop();
    gameManager->onDeath();
    if (runFeedback_) runFeedback_->died();
    // Dying on the course leaves time for the death animation; a fall out of it opens the offer sooner.
    const bool onCourse =
        !minimumToPlayDeathAnimation || object().position().y > minimumToPlayDeathAnimation->position().y;
    startRoutine("RestartGameCo", gameManager->RestartGameCo(onCourse ? 2 : 1));
}

void PlayerController::revivalPlayer() {
    // Only a dead character comes back: a second call from the offer's buttons does nothing.
    if (running_ || !spikeDeath) return;
    if (powerupPS) powerupPS->play();
    dustFlag = false;
    if (playerRevivalPose) object().setPosition(playerRevivalPose->position());
    // The dead body's fall ends with the move: the revived ghost starts from the pose at rest.
    if (body_) body_->setVelocity({0, 0});
    if (playerAnimator) playerAnimator->setBool("dead", false);
    // Refilled while running_ is still false, so medHealth and medEnergy skip their particle
    // bursts and powerupPS is the effect seen.
    medHealth(playerFullHealth);
    medEnergy(playerFullEnergy);
    spikeDeath = false;
    running_ = true;
    gameManager->onRevival();
    // Five seconds as a ghost keep hazards away after the return. With transPowerupsTimeSec at its
    // default of 2, the closing blink starts after 3 s.
    activeGhost(5);
    // resetPowerupsOnDie left these two shop flags alone, so a boosted magnet or double coins
    // starts again with its full time, not with what was left at death.
    if (shopRunManager->magnetFlag) activeMagnet(shopRunManager->magnetTimeSec);
    if (shopRunManager->doublecoinFlag) activeDoublecoin(shopRunManager->doublecoinTimeSec);
}

// ---------------------------------------------------------------- reset between runs

void PlayerController::resetOnRun() {
    object().setPosition(playerControllerStart);
    moveSpeed = playerMoveSpeedStart;
    animUpSpeedCode = playerRunSpeedStart;
    if (body_) body_->setVelocity({body_->velocity().x, 0});

    // Routines stopped at the end of this method do not get to undo their own changes. Flags,
    // collider, gravity, safety floor and colours are therefore put back by hand, whichever dash,
    // drop or immune period was cut off.
    dashCDFlag = dustFlag = false;
    if (dashCDSecTimerText) setShown(&dashCDSecTimerText->object(), false);
    spikeDeath = false;
    setShown(immuneFloor, false);
    dashFlag = false;
    if (box_) box_->setEnabled(true);
    parachuteFlag = playerTransFlag = false;
    if (body_) body_->setGravityScale(orGravary);
    setShown(parachuteObject, false);
    playerTransAvgFlag = true;
    playerTransAvg = 1;

    setLookColor(Color::white());
    meterCount = 0;
    parachuteEnergy = parachuteEnergyCode;
    for (ParticleEmitter* ps : {runDustPS, fallDustPS, jumpDustPS, dropPS, rockhphitPS, rockmphitPS, waterdropPS,
                                powerupPS, healPS, manaPS})
        stopAndClear(ps);
    // resetPowerups stops no routines itself and relies on stopAllRoutines below. Without that, a
    // timer from the old run could end a powerup of the next one. Nothing can resume in between,
    // since this method does not suspend.
    resetPowerups();
    resetControl();
    audioManager->stopFootstepSound();
    stopAllRoutines();
}

void PlayerController::resetHealthEnergy() {
    // Fills both stats directly instead of through medHealth and medEnergy, so no arrow, burst or
    // end of a drain comes with it.
    healthManager->setValues(playerFullHealth, 0, playerFullHealth);
    energyManager->setValues(playerFullEnergy, 0, playerFullEnergy);
    currentEnergy = playerFullEnergy;
    currentHealth = playerFullHealth;
}

}  // namespace lm
