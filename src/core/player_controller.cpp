/*
 * Drives the player character through a run: each frame it turns presses into jumps, drops, dashes
 * and parachute glides, charges energy for the costly ones and reports distance and actions to the
 * missions. sceneStart gathers collaborators and records starting values; readyGameCo later sets
 * running_, which gates the running part of update, and pauseRun clears it. A running step
 * rewrites the body's velocity first, so that the moves after it can override it. Timed endings,
 * such as that of a dash, are left to named routines that flip the flags the steps read.
 */
#include "core/player_controller.h"


#include <algorithm>
#include <cmath>
#include <string>

#include "core/energy_manager.h"
#include "core/game_manager.h"
#include "core/health_manager.h"
#include "core/in_game_score_manager.h"
#include "core/timer_ui_manager.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/particle_emitter.h"
#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/animation_controller.h"
#include "progression/mission_manager.h"
#include "progression/shop_run_manager.h"
#include "screens/audio_manager.h"
#include "screens/run_feedback.h"
#include "screens/pause_menu.h"
#include "screens/resume_menu.h"
#include "screens/screen_kit.h"

namespace lm {

namespace {
constexpr int kKeyJump = 99, kKeyDrop = 120, kKeyDash = 100, kKeyParachute = 102;
// Cast straight to VirtualButton in pressed and released, so these values must stay in step with
// that type.
constexpr int kButtonJump = 0, kButtonDrop = 1, kButtonDash = 2, kButtonParachute = 3;
constexpr float kGroundProbeRadius = 0.1f;

// The clamp keeps a long frame from overshooting: a t of 1.25 lands exactly on b.
float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// Gives null when the object or its emitter is absent, so effects are optional and each use has to
// test the pointer.
ParticleEmitter* findPs(Scene& s, const char* name) {
    SceneObject* o = s.find(name);
    return o ? o->get<ParticleEmitter>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- helpers

void PlayerController::stopAndClear(ParticleEmitter* ps) {
    // Stopping ends new particles and clearing removes those still in flight, so nothing lingers
    // on screen.
    if (!ps) return;
    ps->stop();
    ps->clear();
}

void PlayerController::setInteractable(UiButton* b, bool on) {
    if (b && b->interactable() != on) b->setInteractable(on);
}

void PlayerController::setButtonColor(UiButton* b, Color c) {
    if (!b) return;
    if (auto* img = b->object().get<UiImage>()) img->color = c;
}

// A null button counts as not interactable, so an action gated by this is unavailable without its
// button.
bool PlayerController::isInteractable(const UiButton* b) { return b && b->interactable(); }

bool PlayerController::inState(const char* name) const { return playerAnimator && playerAnimator->isInState(name); }

bool PlayerController::pressed(int key, int button) const {
    const Input& in = scene().input();
    return in.getKeyDown(key) || in.getButtonDown(VirtualButton(button));
}

bool PlayerController::released(int key, int button) const {
    const Input& in = scene().input();
    return in.getKeyUp(key) || in.getButtonUp(VirtualButton(button));
}

void PlayerController::setShown(SceneObject* o, bool shown) {
    if (o && o->shownSelf() != shown) o->setShown(shown);
}

void PlayerController::setButtonSprite(UiButton* b, SpriteId sprite) {
    if (!b) return;
    if (auto* img = b->object().get<UiImage>())
        if (img->sprite != sprite) img->sprite = sprite;
}

void PlayerController::setLookColor(Color c) {
    for (auto* r : lookRenderers_) r->color = c;
}

// Moves the emitter to dustPos before playing, so the puff appears at the character's current
// place; without dustPos it plays wherever it stands.
void PlayerController::playDust(ParticleEmitter* ps) {
    if (!ps) return;
    if (dustPos) ps->object().setPosition(dustPos->position());
    ps->play();
}

void PlayerController::shakeCamera(float fadeIn, float fadeOut) {
    if (shaker_) shaker_->shakeOnce(4, 4, fadeIn, fadeOut);
}

// ---------------------------------------------------------------- set-up

void PlayerController::sceneStart() {
    // Collaborators come through require and are used later without null checks, whereas effects,
    // body and camera parts are optional and tested at each use. playerAnimator has to be found
    // first, because the animation controller and the look renderers are taken from its object.
    Scene& s = scene();
    objsActivited.reserve(512);  // the sweep's list of what is on the course, filled in play
    playerAnimator = s.require("PlayerAnimator").get<Animator>();
    animationController = playerAnimator->object().get<AnimationController>();
    gameManager = s.require("GameManager").get<GameManager>();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    pauseMenu = s.require("PauseMenu").get<PauseMenu>();
    energyManager = s.require("EnergyManager").get<EnergyManager>();
    healthManager = s.require("HealthManager").get<HealthManager>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    shopRunManager = s.require("ShopRunManager").get<ShopRunManager>();
    resumeMenu = s.require("ResumeMenu").get<ResumeMenu>();
    findPowerupParts();
    jumpDustPS = findPs(s, "jumpDustPS");
    runDustPS = findPs(s, "runDustPS");
    fallDustPS = findPs(s, "fallDustPS");
    dropPS = findPs(s, "dropPS");
    // The scene names of these two emitters end in SP, unlike the members, and the lookup needs
    // that exact spelling.
    nomanaPS = findPs(s, "nomanaSP");
    innerNomanaPS = findPs(s, "innerNomanaSP");
    rockhphitPS = findPs(s, "rockhphitPS");
    rockmphitPS = findPs(s, "rockmphitPS");
    waterdropPS = findPs(s, "waterdropPS");
    magnetPS = findPs(s, "magnetPS");
    powerupPS = findPs(s, "powerupPS");
    powerupExplodePS = findPs(s, "powerupExplodePS");
    // The original colours are kept because beginImmunePeriod lowers the alpha of both emitters
    // and activeImmuneFloorCo puts these back.
    if (nomanaPS) nomanaColorOrg = nomanaPS->startColor;
    if (innerNomanaPS) nomanaInnerColorOrg = innerNomanaPS->startColor;

    body_ = object().get<Body2D>();
    box_ = object().get<BoxCollider2D>();
    physics_ = s.service<PhysicsWorld>();
    if (SceneObject* cam = s.find("MainCamera")) shaker_ = cam->get<CameraShaker>();
    if (SceneObject* fb = s.find("RunFeedback")) runFeedback_ = fb->get<RunFeedback>();
    lookRenderers_.clear();
    playerAnimator->object().getAllInChildren(lookRenderers_);
    characterRenderers_.clear();
    object().getAllInChildren(characterRenderers_);
    ghostLook_ = playerAnimator->object().get<SpriteRenderer>();
    // The tint list is the look without its hat and mask, so a tint applied through it leaves
    // those two unchanged.
    tintRenderers_.clear();
    for (SpriteRenderer* r : lookRenderers_) {
        const std::string& n = r->object().name();
        if (n != "hat" && n != "mask") tintRenderers_.push_back(r);
    }

    if (dashCDSecTimerText) setShown(&dashCDSecTimerText->object(), false);

    dustFlag = dashCDFlag = false;
    running_ = false;
    spikeDeath = dashFlag = playerTransFlag = barsFillFlag = nomanaFlag = false;
    shieldTransFlag = parachuteFlag = ghostTransFlag = sweetcandyFlag = magnetFlag = false;
    doublecoinFlag = ghostFlag = false;
    canDoubleJump = 0;
    playerTransAvgFlag = shieldTransAvgFlag = true;
    animUpSpeedCode = playerTransAvg = shieldTransAvg = 1;

    // Remembers the real cost of the parachute, since parachuteStep sets parachuteEnergy to 0
    // after the first opening in the air.
    parachuteEnergyCode = parachuteEnergy;
    // Normal gravity is recorded once here; the dash and the parachute both set it to 0 and return
    // to this value.
    orGravary = body_ ? body_->gravityScale() : 1;

    playerFullHealth = currentHealth = playerFullEnergy = currentEnergy = 100;

    const Vec3 p = object().position();
    // The lowest height at which a dash may begin lies just under the starting height: a start at
    // y = 2 gives 1.9, so a character that has fallen below the course cannot dash.
    maxToDash = p.y - 0.1f;
    playerControllerStart = p;
    playerMoveSpeedStart = moveSpeed;
    playerRunSpeedStart = animUpSpeedCode;

    healthManager->onStart();
    energyManager->onStart();
    startRoutine("LateStart", LateStart());
}

// Shows the staff and shakes the camera for the first second, then silences the effects so that
// none is left playing from scene start.
Routine PlayerController::LateStart() {
    setShown(magicstaff, true);
    if (shaker_) shaker_->shakeOnce(4, 4, 0.5f, 0.5f);
    co_await waitSeconds(1.0);
    for (ParticleEmitter* ps : {nomanaPS, innerNomanaPS, fallDustPS, runDustPS, jumpDustPS, dropPS, healPS, manaPS,
                                rockhphitPS, rockmphitPS, waterdropPS, powerupPS, magnetPS, powerupExplodePS})
        stopAndClear(ps);
    setShown(magicstaff, false);
}

// ---------------------------------------------------------------- per frame

void PlayerController::update(float dt) {
    const bool running = inState("run");
    if (playerAnimator) {
        // Only the run animation follows the run's speed-up; the other states play at normal
        // speed.
        const float want = running ? animUpSpeedCode : 1.0f;
        if (playerAnimator->speed != want) playerAnimator->speed = want;
    }
    // Both tests are needed: the animator can still be in its run state after running_ has been
    // cleared, for instance by a pause.
    if (running && running_)
        audioManager->playFootstepSound();
    else
        audioManager->stopFootstepSound();

    // These two fades sit outside the running check, so they go on advancing while the run is
    // stopped.
    if (ghostTransFlag) playerTrans();
    if (shieldTransFlag) shieldTrans();

    if (running_) {
        // Distance comes from the world x position, not from a running sum: x = 50 with a
        // multiplier of 0.5 gives 25.
        meterCount = object().position().x * multiplyMeterBy;
        missionManager->doSameMission(46, meterCount);
        missionManager->doSameMission(17, meterCount);
        if (sweetcandyFlag) sweetCandySweep();
        // Ghost flight replaces the whole running step, so the button moves, the death check and
        // the ground speed are all skipped while it lasts.
        if (ghostFlag)
            ghostFlight();
        else
            runningStep(dt);
        if (ScreenKit::takeBackPress(scene().input(), this)) {
            audioManager->playBtnClick();
            pauseRun();
        }
        // This timer serves only the text and counts down while running; dashCDCo is what really
        // ends the cooldown. The number is rounded down, so 2.7 reads "2", and the max stops a
        // last small overshoot below zero from reading "-1".
        if (dashCDFlag && dashCDSecTimer > 0) {
            dashCDSecTimer -= dt;
            if (dashCDSecTimerText)
                dashCDSecTimerText->setText(std::to_string(int(std::floor(std::max(0.0f, dashCDSecTimer)))));
        }
    } else if (spikeDeath) {
        if (playerAnimator && playerAnimator->speed != 1) playerAnimator->speed = 1;
        if (body_) {
            Vec2 v = body_->velocity();
            // Sideways speed fades by a share of itself each frame while the fall keeps its own
            // speed: with fallingDeadTime 4 and a frame of 0.02 s, 8 percent goes per frame.
            body_->setVelocity({lerpClamped(v.x, 0, fallingDeadTime * dt), v.y});
        }
        setShown(parachuteObject, false);
    } else if (body_ && body_->velocity().x != 0) {
        // Once the run is stopped only sideways movement is cancelled; the vertical speed is kept,
        // so a character in the air can still land.
        body_->setVelocity({0, body_->velocity().y});
    }

    // Probed after the steps above, so they work with the grounded value of the previous frame,
    // while the animator below gets the new one.
    if (physics_ && groundCheck) grounded = physics_->overlapCircle(groundCheck->position().xy(), kGroundProbeRadius, groundLayer);

    if (playerAnimator && body_)
        animatorParams_.apply(*playerAnimator, body_->velocity(), grounded, scene().time().timeScale > 0);
}

// One frame of ordinary running. The order matters: the base velocity is set before the moves that
// change it, and buttonStates follows them so that landing resets what they used up.
void PlayerController::runningStep(float dt) {
    const bool running = inState("run");
    if (running && grounded) {
        if (runDustPS) {
            if (dustPos) runDustPS->object().setPosition(dustPos->position());
            if (!runDustPS->isEmitting()) runDustPS->play();
        }
    } else if (runDustPS && runDustPS->isEmitting()) {
        runDustPS->stop();
    }
    // dustFlag is raised during the fall state and spent on the first running frame after it,
    // giving one puff and one sound per fall.
    if (running && dustFlag) {
        dustFlag = false;
        playDust(fallDustPS);
        audioManager->playSound("grounded");
    }
    if (inState("fall")) dustFlag = true;
    if (grounded && dropPS && dropPS->isEmitting()) dropPS->stop();
    // Health below 1 counts as dead, so 0.5 is not enough to go on. The rest of this step still
    // runs in the same frame.
    if (currentHealth < 1) playerDeath();

    // A dash holds a flat course by zeroing the vertical speed; otherwise only the sideways speed
    // is imposed and gravity keeps the vertical one.
    if (body_) body_->setVelocity(dashFlag ? Vec2{dashForce, 0} : Vec2{moveSpeed, body_->velocity().y});

    jumpStep();
    dropStep();
    dashStep();
    parachuteStep(dt);
    buttonStates();
    noEnergyIndicators();
}

// canDoubleJump counts releases of the jump control since landing. The first press finds 0 and
// jumps for free, and its release makes it 1; the second press pays for the double jump, and its
// release makes it 2, which matches neither branch until buttonStates sets it back to 0 on the
// ground.
void PlayerController::jumpStep() {
    if (pressed(kKeyJump, kButtonJump) && running_ && !dashFlag && body_) {
        if (canDoubleJump <= 0) {
            audioManager->playSound("jump");
            playDust(jumpDustPS);
            body_->setVelocity({body_->velocity().x, jumpForce});
            missionManager->doOneMission(37);
            missionManager->doOneMission(8);
        } else if (canDoubleJump == 1 && (currentEnergy > doubleJumpEnergy || nomanaFlag)) {
            // Closing first restores gravity and stops parachuteStep from pulling the new upward
            // speed back towards its sinking speed.
            if (parachuteFlag) closeParachute();
            audioManager->playSound("jump");
            playDust(jumpDustPS);
            if (playerAnimator) playerAnimator->play("jump");
            exhaustPlayer(doubleJumpEnergy);
            body_->setVelocity({body_->velocity().x, jumpForce});
            missionManager->doubleJumpNoFlag = false;
            setInteractable(jumpBtn, false);
            missionManager->doOneMission(38);
            missionManager->doOneMission(9);
        }
    }
    if (released(kKeyJump, kButtonJump) && running_) {
        canDoubleJump += 1;
        setButtonSprite(jumpBtn, jumpTwoSprite);
    }
}

// One control has two meanings: on a platform tagged First or Second it lets the character
// through, and in the air it forces a fast fall for energy. The grounded tests exclude each other,
// so a press does one or the other.
void PlayerController::dropStep() {
    const bool drop = pressed(kKeyDrop, kButtonDrop);
    if (drop && platformDropCollider && running_ && grounded && !dashFlag &&
        (platformDropCollider->tag() == "First" || platformDropCollider->tag() == "Second")) {
        audioManager->playSound("drop");
        platformDropCollider->setEnabled(false);
        // The collider is handed to the routine, so the same one is switched back on after half a
        // second even if platformDropCollider points to another by then.
        startRoutine("dropPlayerCo", dropPlayerCo(platformDropCollider));
        missionManager->doOneMission(39);
        missionManager->doOneMission(10);
    }
    if (drop && !grounded && !dashFlag && (currentEnergy > dropEnergy || nomanaFlag) && isInteractable(dropBtn) &&
        body_) {
        if (parachuteFlag) closeParachute();
        audioManager->playSound("insdrop");
        exhaustPlayer(dropEnergy);
        if (dropPS && !dropPS->isEmitting()) dropPS->play();
        body_->setVelocity({body_->velocity().x, dropForce});
        missionManager->insDropNoFlag = false;
        // Disabling the button limits the fast fall to one per airtime, for the key too, because
        // the condition above asks whether the button is interactable. Landing enables it again.
        setInteractable(dropBtn, false);
        missionManager->doOneMission(40);
        missionManager->doOneMission(11);
    }
}

Routine PlayerController::dropPlayerCo(Collider2D* floorCollider) {
    co_await waitSeconds(0.5);
    if (floorCollider) floorCollider->setEnabled(true);
}

// Starts a dash if the height, energy and cooldown allow it. Energy must exceed the cost, so a
// cost of 20 needs more than 20 unless nomanaFlag is set. The dash and its cooldown are timed by
// separate routines started together, so dashCDSec counts from the start of the dash, not from its
// end.
void PlayerController::dashStep() {
    if (!pressed(kKeyDash, kButtonDash) || inState("dash") || !(object().position().y > maxToDash) ||
        !(currentEnergy > dashEnergy || nomanaFlag) || ghostFlag || dashCDFlag)
        return;
    // Must come before gravity is set to 0 below, because closing the parachute puts normal
    // gravity back.
    if (parachuteFlag) closeParachute();
    audioManager->playSound("dash");
    exhaustPlayer(dashEnergy);

    dashCDFlag = dashFlag = true;
    dashCDSecTimer = dashCDSec;
    if (dashCDSecTimerText) setShown(&dashCDSecTimerText->object(), true);

    // With the box off and gravity at 0 the character flies straight ahead; dashForceCo undoes
    // both.
    if (box_) box_->setEnabled(false);
    if (playerAnimator) playerAnimator->play("dash");
    if (body_) body_->setGravityScale(0);

    // Ends any protection left from an earlier dash and resets its blink state, as a new period
    // begins when this dash is over.
    endImmunePeriod();
    stopRoutine("bloodOutPlayerCo");
    stopRoutine("manaOutPlayerCo");

    if (powerupExplodePS) powerupExplodePS->play();
    // The look is invisible for the length of the dash; beginImmunePeriod brings it back at half
    // strength.
    setLookColor(Color::transparent(0));

    // A routine left from the previous immune period would otherwise wake during this dash and
    // turn the look white again.
    stopRoutine("activeImmuneFloorCo");
    stopRoutine("dashCDCo");
    startRoutine("dashCDCo", dashCDCo());
    stopRoutine("dashForceCo");
    startRoutine("dashForceCo", dashForceCo());

    setInteractable(dashBtn, false);
    setButtonColor(dashBtn, Color::transparent(0.1f));
    missionManager->dashNoFlag = false;
    missionManager->doOneMission(41);
    missionManager->doOneMission(12);
}

// Collision and gravity are restored before the immune period begins, so its floor meets a
// character that can stand on it.
Routine PlayerController::dashForceCo() {
    co_await waitSeconds(dashTimeSec);
    dashFlag = false;
    if (box_) box_->setEnabled(true);
    if (playerAnimator) playerAnimator->play("fall");
    if (body_) body_->setGravityScale(orGravary);
    beginImmunePeriod();
}

// Protection after a dash: the look turns half transparent, the immune floor appears, and the
// routine started last undoes it all after immuneTimeSec.
void PlayerController::beginImmunePeriod() {
    playerTransFlag = true;
    if (powerupExplodePS) powerupExplodePS->play();
    audioManager->playSound("powerupend");
    setLookColor(Color::transparent(0.5f));
    if (innerNomanaPS) innerNomanaPS->startColor.a = 0.05f;
    if (nomanaPS) nomanaPS->startColor.a = 0.5f;
    setShown(immuneFloor, true);
    startRoutine("activeImmuneFloorCo", activeImmuneFloorCo());
}

// Clears only the flag, the floor and the blink state. Colours are left to the caller, since a new
// dash wants the look hidden and the timed end wants it white.
void PlayerController::endImmunePeriod() {
    playerTransFlag = false;
    setShown(immuneFloor, false);
    playerTransAvgFlag = true;
    playerTransAvg = 1;
}

Routine PlayerController::dashCDCo() {
    co_await waitSeconds(dashCDSec);
    if (dashCDSecTimerText) setShown(&dashCDSecTimerText->object(), false);
    dashCDFlag = false;
    setInteractable(dashBtn, true);
    setButtonColor(dashBtn, Color::transparent(0.549f));
}

Routine PlayerController::activeImmuneFloorCo() {
    co_await waitSeconds(immuneTimeSec);
    endImmunePeriod();
    setLookColor(Color::white());
    // The end of a ghost faded the shield bubble and the staff too; they come back with the look.
    for (SpriteRenderer* r : characterRenderers_) r->color = Color::white();
    if (nomanaPS) nomanaPS->startColor = nomanaColorOrg;
    if (innerNomanaPS) innerNomanaPS->startColor = nomanaInnerColorOrg;
}

// Leaves parachuteEnergy as it is, so closing in mid-air does not bring the opening cost back.
void PlayerController::closeParachute() {
    if (body_) body_->setGravityScale(orGravary);
    setButtonSprite(parachuteBtn, parachuteSprite);
    setShown(parachuteObject, false);
    parachuteFlag = false;
}

// The control toggles the parachute in the air. Only the first opening of an airtime costs energy:
// with a cost of 10 it takes 10, then the cost stays 0 until buttonStates restores it on landing.
void PlayerController::parachuteStep(float dt) {
    if (pressed(kKeyParachute, kButtonParachute) && !dashFlag && !grounded) {
        if (parachuteFlag) {
            closeParachute();
        } else if (currentEnergy > parachuteEnergy || nomanaFlag) {
            missionManager->doOneMission(42);
            missionManager->doOneMission(13);
            audioManager->playSound("parachute");
            exhaustPlayer(parachuteEnergy);
            parachuteEnergy = 0;
            setShown(parachuteObject, true);
            if (body_) body_->setGravityScale(0);
            setButtonSprite(parachuteBtn, parachuteActiveSprite);
            parachuteFlag = true;
        }
    }
    if (parachuteFlag && body_) {
        const float v = body_->velocity().y, F = parachuteForce_;
        // Moves the vertical speed towards a steady sink of F, braking a faster fall five times as
        // hard as it builds up a slow one. With F = 2 and a frame of 0.02 s, a speed of -10
        // becomes -6, while 0 becomes -0.2.
        const float k = v > -F ? 5.0f : 25.0f;
        body_->setVelocity({moveSpeed, lerpClamped(v, -F, dt * k)});
    }
}

// Landing gives back what the air moves used up: the jump count, the buttons, the parachute's
// price and normal gravity if the parachute is still open. The parachute button works the other
// way round and is enabled only in the air.
void PlayerController::buttonStates() {
    if (grounded && canDoubleJump != 0) {
        canDoubleJump = 0;
        setInteractable(jumpBtn, true);
    }
    if (grounded) {
        setButtonSprite(jumpBtn, jumpOneSprite);
        setButtonSprite(dropBtn, dropSprite);
        setInteractable(parachuteBtn, false);
        setInteractable(dropBtn, true);
        parachuteEnergy = parachuteEnergyCode;
        if (parachuteFlag) closeParachute();
    } else {
        setButtonSprite(dropBtn, dropInstSprite);
        setInteractable(parachuteBtn, true);
    }
}

void PlayerController::noEnergyIndicators() {
    // The jump marker waits for a first release, because the jump before it is free.
    setShown(jumpNoMana, currentEnergy < doubleJumpEnergy && canDoubleJump > 0);
    setShown(dropNoMana, currentEnergy < dropEnergy && !grounded);
    setShown(dashNoMana, currentEnergy < dashEnergy);
    // After the first opening the cost is 0, so this marker stays hidden until landing restores
    // the price.
    setShown(parachuteNoMana, currentEnergy < parachuteEnergy);
}

// ---------------------------------------------------------------- energy, run start, pause

void PlayerController::exhaustPlayer(float exhaustSize) {
    // Under nomanaFlag actions are free, which is why the callers accept that flag in place of
    // enough energy.
    if (nomanaFlag) return;
    currentEnergy = std::clamp(currentEnergy - exhaustSize, 0.0f, playerFullEnergy);
    energyManager->setValues(currentEnergy, 0, playerFullEnergy);
    if (energyArrowAnimator && energyArrowAnimator->object().active()) energyArrowAnimator->play("redMp");
}

// running_ is set before onRunStart, so code called from there already sees a run in progress. The
// pause button appears only after that.
Routine PlayerController::readyGameCo() {
    co_await waitSeconds(0.2);
    audioManager->playSound("run");
    running_ = true;
    gameManager->onRunStart();
    setShown(inGameScoreManager->pauseBtn, true);
}

void PlayerController::pauseRun() {
    // Does nothing outside a run, so a repeated press cannot open the pause screen over another
    // one.
    if (!running_) return;
    // Clearing running_ is needed besides stopping time, as it is what keeps update from reading
    // the controls behind the pause screen.
    running_ = false;
    scene().time().timeScale = 0;
    setShown(pauseMenu->pauseUI, true);
    setShown(resumeMenu->resumeUI, false);
    setShown(missionManager->missionUI, true);
    for (SceneObject* b : {missionManager->getMissionsBtn, missionManager->getDailyMissionBtn, missionManager->oneSkipBtn,
                           missionManager->twoSkipBtn, missionManager->threeSkipBtn, missionManager->dailySkipBtn})
        setShown(b, false);
    setShown(inGameScoreManager->pauseBtn, false);
}

// Puts the buttons back to their look on the ground. The dash alpha equals the one dashCDCo sets
// at the end of a cooldown, so change both together; the cooldown flag and its routines are not
// touched here.
void PlayerController::resetControl() {
    setButtonSprite(jumpBtn, jumpOneSprite);
    setButtonSprite(dropBtn, dropSprite);
    setButtonSprite(parachuteBtn, parachuteSprite);
    for (UiButton* b : {jumpBtn, dropBtn, dashBtn, parachuteBtn}) setInteractable(b, true);
    setButtonColor(dashBtn, Color::transparent(0.549f));
    for (SceneObject* o : {jumpNoMana, dropNoMana, dashNoMana, parachuteNoMana}) setShown(o, false);
}

// ---------------------------------------------------------------- dump

void PlayerController::fields(Fields& f) {
    f("moveSpeed", moveSpeed, Data);
    f("jumpForce", jumpForce, Data);
    f("dropForce", dropForce, Data);
    f("dashForce", dashForce, Data);
    f("dashTimeSec", dashTimeSec, Data);
    f("dashCDSec", dashCDSec, Data);
    f("doubleJumpEnergy", doubleJumpEnergy, Data);
    f("dropEnergy", dropEnergy, Data);
    f("dashEnergy", dashEnergy, Data);
    // This is the current price, which reads 0 after an opening in the air; parachuteEnergyCode
    // below reports the full one.
    f("parachuteEnergy", parachuteEnergy, Data);
    f("parachuteForce", parachuteForce_, Data);
    f("fallingDeadTime", fallingDeadTime, Data);
    f("transPowerupsTimeSec", transPowerupsTimeSec, Data);
    f("immuneTimeSec", immuneTimeSec, Data);
    f("multiplyMeterBy", multiplyMeterBy, Data);
    f("runningSG", running_);
    f("grounded", grounded);
    f("canDoubleJump", canDoubleJump);
    f("dashFlag", dashFlag);
    f("dashCDFlag", dashCDFlag);
    f("dashCDSecTimer", dashCDSecTimer);
    f("parachuteFlag", parachuteFlag);
    f("parachuteEnergyCode", parachuteEnergyCode);
    f("dustFlag", dustFlag);
    f("spikeDeath", spikeDeath);
    f("playerTransFlag", playerTransFlag);
    f("playerTransAvg", playerTransAvg);
    f("playerTransAvgFlag", playerTransAvgFlag);
    f("maxToDash", maxToDash);
    f("meterCount", meterCount);
    f("animUpSpeedCode", animUpSpeedCode);
    f("orGravary", orGravary);
    f("playerControllerStart", playerControllerStart);
    f("playerMoveSpeedStart", playerMoveSpeedStart);
    f("playerRunSpeedStart", playerRunSpeedStart);
    f("barsFillFlag", barsFillFlag);
    f("playerFullHealth", playerFullHealth);
    f("currentHealth", currentHealth);
    f("playerFullEnergy", playerFullEnergy);
    f("currentEnergy", currentEnergy);
    f("nomanaFlag", nomanaFlag);
    f("sweetcandyFlag", sweetcandyFlag);
    f("magnetFlag", magnetFlag);
    f("doublecoinFlag", doublecoinFlag);
    f("ghostFlag", ghostFlag);
    f("ghostTransFlag", ghostTransFlag);
    f("shieldTransFlag", shieldTransFlag);
    f("shieldNumberCode", shieldNumberCode);
    f("shieldTransAvg", shieldTransAvg);
    f("shieldTransAvgFlag", shieldTransAvgFlag);
    f("jumpBtn", jumpBtn);
    f("dropBtn", dropBtn);
    f("dashBtn", dashBtn);
    f("parachuteBtn", parachuteBtn);
    f("jumpNoMana", jumpNoMana);
    f("dropNoMana", dropNoMana);
    f("dashNoMana", dashNoMana);
    f("parachuteNoMana", parachuteNoMana);
    f("dashCDSecTimerText", dashCDSecTimerText);
    f("immuneFloor", immuneFloor);
    f("parachuteObject", parachuteObject);
    f("shieldObject", shieldObject);
    f("magicstaff", magicstaff);
    f("infiniteEnergyUI", infiniteEnergyUI);
}

}  // namespace lm
