/*
 * Sets the running character's speed each frame and turns button taps into jumps, drops, dashes
 * and parachute flights. The handlers leave state behind, such as dashFlag, parachuteFlag and the
 * gravity scale, which the next update builds on. A handler also closes the lesson dialog that is
 * up for its action, restarting time where the lesson had stopped it. sceneStart must run first,
 * since the handlers use the managers it finds without checking them.
 */
#include "tutorial/player_controller_tut.h"

#include "platform/animator.h"
#include "platform/body2d.h"
#include "platform/character_rig.h"
#include "platform/collider2d.h"
#include "platform/particle_emitter.h"
#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "screens/audio_manager.h"
#include "screens/screen_kit.h"
#include "tutorial/game_manager_tut.h"
#include "tutorial/tutorial_menu.h"

namespace lm {

namespace {
constexpr float kGroundProbeRadius = 0.1f;
// The keys that work the four buttons, as on the run's controls.
constexpr int kKeyJump = 99, kKeyDrop = 120, kKeyDash = 100, kKeyParachute = 102;
// The floor lane holds the character up: the only lane it cannot drop through.
constexpr const char* kFloorTag = "Floor";

float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }

void setShown(SceneObject* o, bool shown) {
    if (o && o->shownSelf() != shown) o->setShown(shown);
}

void stopAndClear(ParticleEmitter* ps) {
    if (!ps) return;
    ps->stop();
    ps->clear();
}
}  // namespace

void PlayerControllerTut::setTouchable(UiButton* b, bool on) {
    if (b && b->interactable() != on) b->setInteractable(on);
}

bool PlayerControllerTut::touchable(const UiButton* b) { return b && b->interactable(); }

bool PlayerControllerTut::shown(const SceneObject* o) const { return o && o->active(); }

// ---------------------------------------------------------------- set-up

void PlayerControllerTut::sceneStart() {
    Scene& s = scene();
    gameManagerTut = s.require("GameManagerTut").get<GameManagerTut>();
    tutorialPauseMenu = s.require("TutorialPauseMenu").get<TutorialPauseMenu>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    body_ = object().get<Body2D>();
    box_ = object().get<BoxCollider2D>();
    physics_ = s.service<PhysicsWorld>();
    lookRenderers_.clear();
    if (playerAnimatorTut) playerAnimatorTut->object().getAllInChildren(lookRenderers_);
    dashFlag = running = parachuteFlag = false;
    // The normal gravity is read here, before a dash or the parachute sets it to 0; closing the
    // parachute, the end of a dash and a reset all restore this value.
    orGravary = body_ ? body_->gravityScale() : 1;
    playerControllerStart = object().position();
    stopAndClear(powerupExplodeTutPS);
}

// ---------------------------------------------------------------- per frame

void PlayerControllerTut::update(float dt) {
    if (running) {
        // A dash holds the character level at dashForce. Otherwise only the sideways speed is
        // forced and y is kept, so jumps and falls carry on.
        if (body_) body_->setVelocity(dashFlag ? Vec2{dashForce, 0} : Vec2{moveSpeed, body_->velocity().y});
        if (parachuteFlag && body_) {
            const float v = body_->velocity().y, F = parachuteForce;
            // Braking a fast fall is five times as quick as easing down from a rise. With F at 1.6
            // and dt at 0.02, a fall of -10 gets a blend of 0.5 and becomes -5.8, while a rise of
            // 16 gets 0.1 and becomes 14.24.
            const float k = v > -F ? 5.0f : 25.0f;
            body_->setVelocity({moveSpeed, lerpClamped(v, -F, dt * k)});
        }
        // grounded still holds the previous frame's probe here, because the new probe runs further
        // down, after the taps.
        if (grounded && parachuteFlag) closeParachute();
        if (ScreenKit::takeBackPress(scene().input(), this)) {
            audioManager->playBtnClick();
            running = false;
            scene().time().timeScale = 0;
            setShown(tutorialPauseMenu->tutorialPauseUI, true);
        } else {
            keyTaps();
        }
    } else if (body_ && body_->velocity().x != 0) {
        body_->setVelocity({0, body_->velocity().y});
    }

    if (physics_ && groundCheck)
        grounded = physics_->overlapCircle(groundCheck->position().xy(), kGroundProbeRadius, groundLayer);

    showAirPictures();

    if (playerAnimatorTut && body_)
        animatorParams_.apply(*playerAnimatorTut, body_->velocity(), grounded, scene().time().timeScale > 0);
}

void PlayerControllerTut::keyTaps() {
    const Input& in = scene().input();
    struct Tap {
        int key;
        UiButton* button;
        void (PlayerControllerTut::*click)();
    };
    const Tap taps[4] = {{kKeyJump, jumpBtn, &PlayerControllerTut::jumpBtnClick},
                         {kKeyDrop, dropBtn, &PlayerControllerTut::dropBtnClick},
                         {kKeyDash, dashBtn, &PlayerControllerTut::dashBtnClick},
                         {kKeyParachute, parachuteBtn, &PlayerControllerTut::parachuteBtnClick}};
    for (const Tap& t : taps)
        if (in.getKeyDown(t.key) && t.button && t.button->object().active() && touchable(t.button)) (this->*t.click)();
}

void PlayerControllerTut::showAirPictures() {
    auto show = [](UiButton* b, SpriteId sprite) {
        UiImage* img = b ? b->object().get<UiImage>() : nullptr;
        if (img && sprite >= 0 && img->sprite != sprite) img->sprite = sprite;
    };
    show(jumpBtn, grounded ? jumpOneSprite : jumpTwoSprite);
    show(dropBtn, grounded ? dropSprite : dropInstSprite);
}

void PlayerControllerTut::onContactStay(Collider2D& other) {
    // Only contacts in the run state count, so through a jump this stays on the platform last run
    // on; dropBtnClick switches that one off.
    if (&other != platformDropCollider && playerAnimatorTut && playerAnimatorTut->isInState("run"))
        platformDropCollider = &other;
}

// ---------------------------------------------------------------- lessons

void PlayerControllerTut::closeLesson(SceneObject* hint, UiButton* button, SceneObject* dialog) {
    setShown(hint, false);
    setTouchable(button, false);
    gameManagerTut->closeDialog(dialog);
}

void PlayerControllerTut::jumpBtnClick() {
    GameManagerTut& gm = *gameManagerTut;
    if (grounded) {
        audioManager->playSound("jump");
        if (body_) body_->setVelocity({body_->velocity().x, jumpForce});
        if (shown(singleJumpDialog)) closeLesson(gm.jumpPS, jumpBtn, singleJumpDialog);
        // In the lessons that go on in the air the course freezes at the top of this jump and
        // offers the next button there.
        bool* freeze = shown(doubleJumpDialog) ? &gm.doubleJumpFlag
                       : shown(insDropDialog)  ? &gm.insDropFlag
                       : shown(parachuteDialog) ? &gm.parachuteFlag
                                                : nullptr;
        // Setting the flag only asks for the freeze; time keeps running here. The jump button goes
        // dead meanwhile, so a second tap cannot start an air jump before the course has stopped.
        if (freeze) {
            setTouchable(jumpBtn, false);
            setShown(gm.jumpPS, false);
            *freeze = true;
        }
        return;
    }
    if (shown(doubleJumpDialog)) {
        scene().time().timeScale = 1;
        gm.doubleJumpFlag = false;
        closeLesson(gm.jumpPS, jumpBtn, doubleJumpDialog);
    }
    audioManager->playSound("jump");
    if (playerAnimatorTut) playerAnimatorTut->play("jump");
    // The speed is set, not added: from a fall at -10 or a rise at 5 the jump leaves at the same
    // jumpForce. No air jumps are counted, so each tap gives one while the button is touchable.
    if (body_) body_->setVelocity({body_->velocity().x, jumpForce});
}

void PlayerControllerTut::dropBtnClick() {
    GameManagerTut& gm = *gameManagerTut;
    if (grounded) {
        audioManager->playSound("drop");
        // Switching the collider off lets the character fall through it. On the floor lane a tap
        // just plays the sound and closes the drop lesson if it is up.
        if (platformDropCollider && platformDropCollider->tag() != kFloorTag) {
            platformDropCollider->setEnabled(false);
            startRoutine("dropPlayerCo", dropPlayerCo(platformDropCollider));
        }
        if (shown(dropDialog)) closeLesson(gm.dropPS, dropBtn, dropDialog);
        return;
    }
    audioManager->playSound("insdrop");
    if (body_) body_->setVelocity({body_->velocity().x, dropForce});
    if (shown(insDropDialog)) {
        scene().time().timeScale = 1;
        gm.insDropFlag = false;
        closeLesson(gm.dropPS, dropBtn, insDropDialog);
    }
}

// Works on the collider it was handed, not on platformDropCollider, which may point to another
// platform by the time the half second is over.
Routine PlayerControllerTut::dropPlayerCo(Collider2D* floorCollider) {
    co_await waitSeconds(0.5);
    if (floorCollider) floorCollider->setEnabled(true);
}

void PlayerControllerTut::closeParachute() {
    if (body_) body_->setGravityScale(orGravary);
    setShown(parachuteObject, false);
    parachuteFlag = false;
}

void PlayerControllerTut::parachuteBtnClick() {
    if (parachuteFlag) {
        closeParachute();
        return;
    }
    GameManagerTut& gm = *gameManagerTut;
    // Unlike closeLesson, this does not make the button untouchable, so a second tap can still
    // fold the parachute.
    if (shown(parachuteDialog)) {
        scene().time().timeScale = 1;
        gm.parachuteFlag = false;
        setShown(gm.parachutePS, false);
        gm.closeDialog(parachuteDialog);
    }
    audioManager->playSound("parachute");
    setShown(parachuteObject, true);
    // With gravity off, the vertical speed is left to the blend in update, which settles at
    // -parachuteForce.
    if (body_) body_->setGravityScale(0);
    parachuteFlag = true;
}

// Parts are paired by object name, so both characters must name them alike. The first match wins,
// and a part without a match keeps its sprite. The sprites are copied once: a later change of look
// needs another call.
void PlayerControllerTut::wearLookOf(const SceneObject& runLook) {
    std::vector<SpriteRenderer*> theirs;
    runLook.getAllInChildren(theirs);
    for (SpriteRenderer* mine : lookRenderers_) {
        const std::string& part = mine->object().name();
        if (part != rig::kBody && part != rig::kArmBack && part != rig::kArmFront && part != rig::kHair &&
            part != rig::kEyes)
            continue;
        for (const SpriteRenderer* r : theirs)
            if (r->object().name() == part) {
                mine->sprite = r->sprite;
                break;
            }
    }
}

void PlayerControllerTut::setLookAlpha(float a) {
    for (SpriteRenderer* r : lookRenderers_) r->color = Color::transparent(a);
}

void PlayerControllerTut::dashBtnClick() {
    audioManager->playSound("dash");
    dashFlag = true;
    // For the length of the dash the character is hidden, its box is out of the collisions and
    // gravity is off; dashForceCo or resetOnRun puts all of it back.
    if (box_) box_->setEnabled(false);
    if (playerAnimatorTut) playerAnimatorTut->play("dash");
    if (body_) body_->setGravityScale(0);
    if (powerupExplodeTutPS) powerupExplodeTutPS->play();
    setLookAlpha(0);
    // The old timer is dropped first, or it would end the new dash early: a second tap 0.2 s into
    // a 0.35 s dash would get only 0.15 s.
    stopRoutine("dashForceCo");
    startRoutine("dashForceCo", dashForceCo());
    if (shown(dashDialog)) closeLesson(gameManagerTut->dashPS, dashBtn, dashDialog);
}

Routine PlayerControllerTut::dashForceCo() {
    co_await waitSeconds(dashTimeSec);
    if (body_) body_->setGravityScale(orGravary);
    dashFlag = false;
    if (box_) box_->setEnabled(true);
    if (playerAnimatorTut) playerAnimatorTut->play("fall");
    if (powerupExplodeTutPS) powerupExplodeTutPS->play();
    audioManager->playSound("powerupend");
    setLookAlpha(1);
}

// ---------------------------------------------------------------- run, pause, reset

Routine PlayerControllerTut::readyGameCo() {
    // resetOnRun stops all routines, so this one must be started after a reset, or the run never
    // begins.
    co_await waitSeconds(0.5);
    running = true;
}

void PlayerControllerTut::pauseRun() {
    // Does nothing before readyGameCo has finished or while already paused, so the pause screen
    // cannot come up over a run that has not begun.
    if (!running) return;
    running = false;
    scene().time().timeScale = 0;
    setShown(tutorialPauseMenu->tutorialPauseUI, true);
}

void PlayerControllerTut::resetOnRun() {
    object().setPosition(playerControllerStart);
    if (body_) {
        // Only y is cleared; x drops to 0 at the next update, since running is false by then.
        body_->setVelocity({body_->velocity().x, 0});
        body_->setGravityScale(orGravary);
    }
    // A dash may be cut off here, and its own ending never runs once the routines are stopped
    // below, so gravity, box and look are restored by hand.
    dashFlag = running = parachuteFlag = false;
    if (box_) box_->setEnabled(true);
    setShown(parachuteObject, false);
    if (playerAnimatorTut) playerAnimatorTut->play("idle");
    setLookAlpha(1);
    for (UiButton* b : {jumpBtn, dropBtn, dashBtn, parachuteBtn}) {
        if (b) setShown(&b->object(), false);
        setTouchable(b, false);
    }
    stopAndClear(powerupExplodeTutPS);
    stopAllRoutines();
}

void PlayerControllerTut::fields(Fields& f) {
    f("moveSpeed", moveSpeed, Data);
    f("jumpForce", jumpForce, Data);
    f("dropForce", dropForce, Data);
    f("dashForce", dashForce, Data);
    f("dashTimeSec", dashTimeSec, Data);
    f("dashCDSec", dashCDSec, Data);
    f("parachuteForce", parachuteForce, Data);
    f("dashFlag", dashFlag);
    f("runningSG", running);
    f("parachuteFlag", parachuteFlag);
    f("grounded", grounded);
    f("orGravary", orGravary);
    f("playerControllerStart", playerControllerStart);
    f("platformDropCollider", platformDropCollider);
    f("parachuteObject", parachuteObject);
    f("singleJumpDialog", singleJumpDialog);
    f("doubleJumpDialog", doubleJumpDialog);
    f("dropDialog", dropDialog);
    f("insDropDialog", insDropDialog);
    f("dashDialog", dashDialog);
    f("parachuteDialog", parachuteDialog);
    f("jumpBtn", jumpBtn);
    f("dropBtn", dropBtn);
    f("dashBtn", dashBtn);
    f("parachuteBtn", parachuteBtn);
}

}  // namespace lm
