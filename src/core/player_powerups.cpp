// The six powerups on the character: magnet, shield with its charges, ghost flight with its looks,
// double coins, unlimited energy and the sweet-candy sweep; the blinking before a shield's or a
// ghost's end; and the two resets (death and the end of a run).
#include <string>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "core/timer_ui_manager.h"
#include "course/candy_generator.h"
#include "course/coin_controller.h"
#include "course/platform_destroyer.h"
#include "platform/animator.h"
#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "progression/animation_controller.h"
#include "progression/powerup_shop_menu.h"
#include "progression/shop_run_manager.h"
#include "screens/audio_manager.h"

namespace lm {

namespace {
// Keyboard alternatives to the Jump and Drop buttons during ghostFlight.
constexpr int kKeyJump = 99, kKeyDrop = 120;
constexpr float kBlinkStep = 0.03f;     // alpha change per frame of the closing blink
constexpr float kSweepReach = 15.0f;    // the sweep turns what lies this close ahead into candy
constexpr float kCoinRowReach = 5.0f;   // a row's coins within this of its middle coin go with it
constexpr float kCoinRowHeight = 1.0f;  // ... and within this height of it

TimerUIManager* findTimer(Scene& s, const char* name) {
    // A missing widget gives null instead of an error, unlike the two objects fetched with require
    // in findPowerupParts. Code that uses a widget must therefore go through startTimer and
    // resetTimer or test the pointer itself.
    SceneObject* o = s.find(name);
    return o ? o->get<TimerUIManager>() : nullptr;
}

void restart(Component& c, const char* name, Routine r) {
    // Taking a powerup that is already running replaces its time and does not add to it. A 10 s
    // magnet taken again after 8 s ends at 18 s; without the stop, the first routine would switch
    // it off at 10 s.
    c.stopRoutine(name);
    c.startRoutine(name, std::move(r));
}

void startTimer(TimerUIManager* t, float seconds) {
    if (t) t->startUITimer(seconds);
}

void resetTimer(TimerUIManager* t) {
    if (t) t->resetTimer();
}

void playPs(ParticleEmitter* ps) {
    if (ps) ps->play();
}

void stopPs(ParticleEmitter* ps) {
    if (ps) ps->stop();
}

void setStartAlpha(ParticleEmitter* ps, float a) {
    // Changes the alpha alone and keeps the hue. The full colour comes back from nomanaColorOrg
    // and nomanaInnerColorOrg.
    if (ps) ps->startColor.a = a;
}

float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

}  // namespace

// ---------------------------------------------------------------- set-up

void PlayerController::findPowerupParts() {
    Scene& s = scene();
    candyGenerator = s.require("CandyGenerator").get<CandyGenerator>();
    powerupShopMenu = s.require("PowerupShopMenu").get<PowerupShopMenu>();
    spikeHpUIManager = findTimer(s, "spikeHpUIManager");
    rockHpUIManager = findTimer(s, "rockHpUIManager");
    rockMpUIManager = findTimer(s, "rockMpUIManager");
    rottenUIManager = findTimer(s, "rottenUIManager");
    magnetUIManager = findTimer(s, "magnetUIManager");
    shieldUIManager = findTimer(s, "shieldUIManager");
    ghostUIManager = findTimer(s, "ghostUIManager");
    doublecoinUIManager = findTimer(s, "doublecoinUIManager");
    nomanaUIManager = findTimer(s, "nomanaUIManager");
    sweetcandyUIManager = findTimer(s, "sweetcandyUIManager");
    // shieldObject and magicstaff must be wired before this runs, because their renderer and
    // emitter are looked up once here and kept.
    shieldRenderer_ = shieldObject ? shieldObject->getInChildren<SpriteRenderer>() : nullptr;
    staffPS_ = magicstaff ? magicstaff->getInChildren<ParticleEmitter>() : nullptr;
}

std::array<TimerUIManager*, 10> PlayerController::timers() const {
    // resetAllTimers works from this list, so a new widget must be added here, and the array size
    // raised, or its countdown survives a death or a new run. Entries may be null.
    return {spikeHpUIManager, rockHpUIManager,  rockMpUIManager,     rottenUIManager, magnetUIManager,
            shieldUIManager,  ghostUIManager,   doublecoinUIManager, nomanaUIManager, sweetcandyUIManager};
}

void PlayerController::resetAllTimers() {
    for (TimerUIManager* t : timers()) resetTimer(t);
}

// Without a menu there are 0 charges, which shieldAbsorbs treats as no protection.
int PlayerController::shieldCharges() const { return powerupShopMenu ? powerupShopMenu->shieldNumber : 0; }

// Without a menu the look is 0, which matches none of the bonus branches at the end of
// activeGhost.
int PlayerController::selectedGhostLook() const { return powerupShopMenu ? powerupShopMenu->selectedGhost : 0; }

// ---------------------------------------------------------------- magnet, double coins

void PlayerController::activeMagnet(float magnetTime) {
    magnetFlag = true;
    playPs(magnetPS);
    restart(*this, "activeMagnetCo", activeMagnetCo(magnetTime));
}

Routine PlayerController::activeMagnetCo(float t) {
    // The widget starts inside the routine with the same time, so both count together and a
    // restart renews both. Stopping the routine early skips the lines after the wait; whoever
    // stops it has to clear the flag and the particles, as resetPowerupsOnDie does.
    startTimer(magnetUIManager, t);
    co_await waitSeconds(t);
    stopPs(magnetPS);
    magnetFlag = false;
    // The shop flag falls only when the time runs out. A death leaves it set, and revivalPlayer
    // reads it to decide whether the magnet starts again.
    shopRunManager->magnetFlag = false;
}

void PlayerController::activeDoublecoin(float doublecoinTime) {
    doublecoinFlag = true;
    restart(*this, "activeDoublecoinCo", activeDoublecoinCo(doublecoinTime));
}

Routine PlayerController::activeDoublecoinCo(float t) {
    startTimer(doublecoinUIManager, t);
    co_await waitSeconds(t);
    doublecoinFlag = false;
    // Kept through a death in the same way as the magnet's shop flag.
    shopRunManager->doublecoinFlag = false;
}

// ---------------------------------------------------------------- unlimited energy

void PlayerController::activeNomana(float nomanaTime) {
    // A rock's energy drain is ended first, together with its widget, so the unlimited energy does
    // not start with a drain still counting down.
    if (energyManager->rockEffectMpSG() > 0) {
        energyManager->resetOnRun();
        resetTimer(rockMpUIManager);
        resetTimer(rottenUIManager);
    }
    setShown(infiniteEnergyUI, true);
    // rockHit reads this flag and skips the energy drain and the blue flash while it is set.
    nomanaFlag = true;
    playPs(nomanaPS);
    playPs(innerNomanaPS);
    restart(*this, "activeNomanaCo", activeNomanaCo(nomanaTime));
}

Routine PlayerController::activeNomanaCo(float t) {
    startTimer(nomanaUIManager, t);
    co_await waitSeconds(t);
    nomanaFlag = false;
    setShown(infiniteEnergyUI, false);
    stopPs(nomanaPS);
    stopPs(innerNomanaPS);
    shopRunManager->nomanaFlag = false;
}

// ---------------------------------------------------------------- sweet candy

void PlayerController::activeSweetcandy(float sweetcandyTime) {
    sweetcandyFlag = true;
    setShown(magicstaff, true);
    restart(*this, "activeSweetcandyCo", activeSweetcandyCo(sweetcandyTime));
}

Routine PlayerController::activeSweetcandyCo(float t) {
    startTimer(sweetcandyUIManager, t);
    co_await waitSeconds(t);
    setShown(magicstaff, false);
    sweetcandyFlag = false;
    shopRunManager->sweetcandyFlag = false;
}

void PlayerController::turnIntoCandy(SceneObject& o) {
    playPs(staffPS_);
    audioManager->playSound("magicpoof");
    // The candy takes the place of the object, which is hidden and not destroyed.
    candyGenerator->GenerateCandy(o.position(), true);
    o.hide();
}

void PlayerController::sweetCandySweep() {
    // The list is filled once per sweep, so objects hidden during the loops below are still in it
    // and can be met again.
    scene().allActive(objsActivited);
    const Vec3 me = object().position();
    for (PlatformDestroyer* d : objsActivited) {
        SceneObject& o = d->object();
        const Vec3 p = o.position();
        // Only what lies strictly ahead and nearer than 15 units counts. With the character at x =
        // 10 and equal heights, an object at x = 24 is taken, one at x = 26 is too far, and one at
        // x = 9 is behind.
        if (!(distance(p, me) < kSweepReach) || !(p.x > me.x)) continue;
        if (o.nameContains("healthpickup") || o.nameContains("energypickup") || o.nameContains("spikes") ||
            o.nameContains("rotten")) {
            turnIntoCandy(o);
        } else if (o.nameContains("coinpickup") && o.tag == "middlecoin") {
            turnIntoCandy(o);
            // The rest of the row goes with its middle coin: one candy for the whole row.
            for (PlatformDestroyer* other : objsActivited) {
                SceneObject& c = other->object();
                if (!c.nameContains("coinpickup") || c.nameContains("middlecoin")) continue;
                const Vec3 q = c.position();
                // The row is measured from the middle coin, not from the character. With the
                // middle coin at y = 3, coins from y = 2 to y = 4, both included, go if they are
                // less than 5 units away.
                if (!(distance(q, p) < kCoinRowReach) || q.y < p.y - kCoinRowHeight || q.y > p.y + kCoinRowHeight)
                    continue;
                if (auto* coin = c.get<CoinController>()) coin->goToPlayerCoin = false;
                c.hide();
                // A hidden coin is still in the list of this sweep. Without its old tag it cannot
                // pass the middlecoin test and produce another candy.
                c.tag = "Untagged";
            }
        }
    }
}

// ---------------------------------------------------------------- shield

void PlayerController::setShieldAlpha(float a) {
    if (shieldRenderer_) shieldRenderer_->color = Color::transparent(a);
}

void PlayerController::activeShield(float shieldTime) {
    // Charges are refilled to the menu's number and do not add up with those left over.
    shieldNumberCode = float(shieldCharges());
    setShown(shieldObject, true);
    // Both routines of an earlier shield must go before the new ones start, or the old pair would
    // blink and hide the new shield too early. The blink flag is cleared after the stop because
    // the old routine may already have set it.
    stopRoutine("activeShieldCo");
    stopRoutine("transShieldCo");
    shieldTransFlag = false;
    startRoutine("transShieldCo", transShieldCo(shieldTime));
    startRoutine("activeShieldCo", activeShieldCo(shieldTime));
}

Routine PlayerController::closingBlinkCo(float t, bool& blinkFlag) {
    // The last stretch of the powerup blinks; one shorter than that stretch blinks at once.
    const double wait = double(t) - double(transPowerupsTimeSec);
    if (wait > 0) co_await waitSeconds(wait);
    blinkFlag = true;
}

Routine PlayerController::transShieldCo(float t) { return closingBlinkCo(t, shieldTransFlag); }

Routine PlayerController::activeShieldCo(float t) {
    startTimer(shieldUIManager, t);
    co_await waitSeconds(t);
    // With no charges left there is no shield to end, so the burst and the sound are not played a
    // second time.
    if (!(shieldNumberCode > 0)) co_return;
    shieldNumberCode = 0;
    shieldTransFlag = false;
    shieldTransAvgFlag = true;
    shieldTransAvg = 1;
    setShieldAlpha(1);
    playPs(powerupExplodePS);
    audioManager->playSound("powerupend");
    setShown(shieldObject, false);
    shopRunManager->shieldFlag = false;
}

void PlayerController::checkShield() {
    shieldNumberCode -= 1;
    // Called by shieldAbsorbs with at least one charge. With 3 charges, two hits return here and
    // the third ends the shield. The exact comparison with 0 holds because the count starts as a
    // whole number and drops by 1.
    if (shieldNumberCode != 0) return;
    playPs(powerupExplodePS);
    audioManager->playSound("powerupend");
    setShown(shieldObject, false);
    resetTimer(shieldUIManager);
    // Otherwise transShieldCo could still raise the blink flag for a shield that is already gone.
    stopRoutine("transShieldCo");
    stopRoutine("activeShieldCo");
    shieldTransFlag = false;
    // A shield used up during its closing blink would otherwise come back faded next time.
    shieldTransAvgFlag = true;
    shieldTransAvg = 1;
    setShieldAlpha(1);
    shopRunManager->shieldFlag = false;
}

void PlayerController::shieldTrans() {
    // shieldTransAvgFlag is the direction: true fades out, false fades in. From 1 the alpha falls
    // by 0.03 a call to about 0.1, in roughly 30 calls, then swings between about 0.1 and 0.9. The
    // step is per call, so the blink's speed follows the frame rate.
    if (shieldTransAvg > 0.1f && shieldTransAvgFlag) {
        setShieldAlpha(shieldTransAvg);
        shieldTransAvg -= kBlinkStep;
    } else {
        shieldTransAvgFlag = false;
        setShieldAlpha(shieldTransAvg);
        shieldTransAvg += kBlinkStep;
        if (shieldTransAvg >= 0.9f) shieldTransAvgFlag = true;
    }
}

// ---------------------------------------------------------------- ghost

void PlayerController::activeGhost(float ghostTime) {
    // Becoming a ghost ends every drain. The rotten widget is reset in both blocks because a
    // rotten drain can be found through either manager.
    if (healthManager->rockEffectHpSG() > 0 || healthManager->spikeEffectHpSG() > 0 ||
        healthManager->rottenEffectHpSG() > 0) {
        healthManager->resetOnRun();
        resetTimer(rockHpUIManager);
        resetTimer(spikeHpUIManager);
        resetTimer(rottenUIManager);
    }
    if (energyManager->rockEffectMpSG() > 0 || energyManager->rottenEffectMpSG() > 0) {
        energyManager->resetOnRun();
        resetTimer(rockMpUIManager);
        resetTimer(rottenUIManager);
    }
    // As a trigger without gravity the box passes through platforms and does not fall, so height
    // changes come from the velocities set in ghostFlight. activeGhostCo undoes both, and so must
    // any code that stops that routine early.
    if (box_) box_->setTrigger(true);
    if (body_) body_->setGravityScale(0);
    ghostFlag = true;
    const int look = selectedGhostLook();
    if (animationController) animationController->startGhostAnimation();
    stopRoutine("activeGhostCo");
    ghostTransFlag = false;
    stopRoutine("transGhostCo");

    // The immune period and the two flashes also write the look's colours. They end before the
    // colours are set below, or a late flash step would make the hidden body visible again.
    endImmunePeriod();
    stopRoutine("bloodOutPlayerCo");
    stopRoutine("manaOutPlayerCo");

    // Only the ghost body shows: the renderer on the animator's own object.
    for (SpriteRenderer* r : lookRenderers_) r->color = r == ghostLook_ ? Color::white() : Color::transparent(0);

    for (ParticleEmitter* ps : {dropPS, fallDustPS, jumpDustPS, runDustPS}) stopPs(ps);
    // A flash stopped midway, or the dimming in playerTrans, may have left the aura in another
    // colour.
    if (nomanaPS) nomanaPS->startColor = nomanaColorOrg;
    if (innerNomanaPS) innerNomanaPS->startColor = nomanaInnerColorOrg;

    stopRoutine("activeImmuneFloorCo");
    // Both buttons stay off for the whole ghost; activeGhostCo gives them back, or endPowerupLooks
    // when the ghost is cut short.
    setInteractable(dashBtn, false);
    setInteractable(parachuteBtn, false);

    startRoutine("transGhostCo", transGhostCo(ghostTime));
    startRoutine("activeGhostCo", activeGhostCo(ghostTime));

    if (look == 1) {
        medHealth(playerFullHealth);
        medEnergy(playerFullEnergy);
    } else if (look == 2) {
        // A boost bought in the shop keeps its own time: activeMagnet would replace it with the
        // ghost's, which may be shorter. On a revival these are skipped for the same reason, and
        // revivalPlayer starts them itself. Sweet candy below has no such test and takes the
        // ghost's time.
        if (!shopRunManager->magnetFlag) activeMagnet(ghostTime);
        if (!shopRunManager->doublecoinFlag) activeDoublecoin(ghostTime);
    } else if (look == 3) {
        activeSweetcandy(ghostTime);
    }
}

Routine PlayerController::transGhostCo(float t) { return closingBlinkCo(t, ghostTransFlag); }

Routine PlayerController::activeGhostCo(float t) {
    startTimer(ghostUIManager, t);
    co_await waitSeconds(t);
    // From here the routine takes back what activeGhost changed: blink, trigger box, looks,
    // gravity and the two buttons. The ghost animation has to end before beginImmunePeriod and the
    // fading below, so that those act on the normal look.
    ghostTransFlag = false;
    if (box_) box_->setTrigger(false);
    ghostFlag = false;
    if (animationController) animationController->endGhostAnimation();
    if (body_) body_->setGravityScale(orGravary);
    setInteractable(dashBtn, true);
    setInteractable(parachuteBtn, true);
    shopRunManager->ghostFlag = false;
    // The burst, the sound and the immune period of the end of a dash follow.
    beginImmunePeriod();
    // Everything the character carries fades with it, the shield bubble and the staff too.
    for (SpriteRenderer* r : characterRenderers_) r->color = Color::transparent(0.5f);
}

void PlayerController::playerTrans() {
    // While the ghost blinks, the inner aura is invisible and the outer one faint. Only the alpha
    // changes here, and the next activeGhost or resetPowerups restores the stored colours.
    setStartAlpha(innerNomanaPS, 0);
    setStartAlpha(nomanaPS, 0.2f);
    // The same swing as in shieldTrans, but the alpha climbs back to 1 instead of 0.9. Only the
    // ghost body is painted, since activeGhost has made the other parts of the look invisible.
    if (playerTransAvg > 0.1f && playerTransAvgFlag) {
        if (ghostLook_) ghostLook_->color = Color::transparent(playerTransAvg);
        playerTransAvg -= kBlinkStep;
    } else {
        playerTransAvgFlag = false;
        if (ghostLook_) ghostLook_->color = Color::transparent(playerTransAvg);
        playerTransAvg += kBlinkStep;
        if (playerTransAvg >= 1) playerTransAvgFlag = true;
    }
}

void PlayerController::ghostFlight() {
    if (runDustPS && runDustPS->isEmitting()) runDustPS->stop();
    setShown(parachuteObject, false);
    if (!body_) return;
    const Input& in = scene().input();
    const bool up = in.getButton(VirtualButton::Jump) || in.getKey(kKeyJump);
    const bool down = in.getButton(VirtualButton::Drop) || in.getKey(kKeyDrop);
    // The ghost flies a quarter faster than the run, 10 for a moveSpeed of 8. It climbs and sinks
    // at the starting speed, so vertical control feels the same however far moveSpeed has changed.
    const float s = 1.25f * moveSpeed, u = playerMoveSpeedStart;
    const float y = object().position().y;
    // Up wins when both are held, except at the upper limit, where down takes over. At a limit the
    // vertical speed becomes 0 and the ghost glides on. A missing limit object means no limit on
    // that side.
    if (up && (!maxForGhost || y < maxForGhost->position().y))
        body_->setVelocity({s, u});
    else if (down)
        body_->setVelocity({s, (!minForGhost || y > minForGhost->position().y) ? -u : 0.0f});
    else
        body_->setVelocity({s, 0});
}

// ---------------------------------------------------------------- resets

void PlayerController::endPowerupLooks() {
    // Shared by both resets, and limited to particles, buttons, widgets and the staff. The powerup
    // flags and the shield object are left to the callers.
    for (ParticleEmitter* ps : {nomanaPS, innerNomanaPS, magnetPS, powerupExplodePS}) stopAndClear(ps);
    setInteractable(dashBtn, true);
    setButtonColor(dashBtn, Color::transparent(0.549f));
    setInteractable(parachuteBtn, true);
    resetAllTimers();
    setShown(magicstaff, false);
}

void PlayerController::resetPowerups() {
    // For the end of a run: the state is cleared, but the routines are left to stopAllRoutines in
    // resetOnRun, which also restores the gravity. The shop flags are not touched here.
    shieldNumberCode = 0;
    magnetFlag = false;
    setShown(shieldObject, false);
    setShieldAlpha(1);
    ghostFlag = shieldTransFlag = false;
    if (box_) box_->setTrigger(false);
    doublecoinFlag = ghostTransFlag = nomanaFlag = false;
    setShown(infiniteEnergyUI, false);
    if (nomanaPS) nomanaPS->startColor = nomanaColorOrg;
    if (innerNomanaPS) innerNomanaPS->startColor = nomanaInnerColorOrg;
    sweetcandyFlag = false;
    endPowerupLooks();
}

void PlayerController::resetPowerupsOnDie() {
    // Routines are stopped one by one here because others, such as the red flash of the fatal hit,
    // go on after death. A stopped routine does not reach its own ending, so each flag and object
    // is put back by hand beside its stop.
    stopRoutine("activeMagnetCo");
    magnetFlag = false;
    stopRoutine("transShieldCo");
    stopRoutine("activeShieldCo");
    shieldNumberCode = 0;
    setShown(shieldObject, false);
    setShieldAlpha(1);
    shieldTransFlag = false;
    stopRoutine("transGhostCo");
    stopRoutine("activeGhostCo");
    ghostFlag = false;
    if (playerAnimator) playerAnimator->play("dead");
    if (box_) box_->setTrigger(false);
    ghostTransFlag = false;
    stopRoutine("activeDoublecoinCo");
    nomanaFlag = doublecoinFlag = false;
    setShown(infiniteEnergyUI, false);
    stopRoutine("activeNomanaCo");
    sweetcandyFlag = false;
    stopRoutine("activeSweetcandyCo");
    endPowerupLooks();
    // Boosts whose effect the death has just ended, and that the revival does not start again,
    // are over: the course may place their kinds again. A boosted magnet or double coins keeps
    // its flag, so that the revival starts it again. (A ghost cannot die.)
    shopRunManager->shieldFlag = shopRunManager->nomanaFlag = shopRunManager->sweetcandyFlag = false;
}

}  // namespace lm
