#pragma once
// The tutorial's own character. It runs like the run's character but keeps none of its rules:
// no health or energy, no costs or cooldowns, no death, no powerups and no distance. Its four
// actions are taps on the tutorial's on-screen buttons (and, on a keyboard, the keys the buttons
// show); each tap also closes the dialog that taught it, and the back key pauses the tutorial.
#include <vector>

#include "core/run_animator_params.h"
#include "platform/math.h"
#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class Animator;
class AudioManager;
class Body2D;
class BoxCollider2D;
class Collider2D;
class GameManagerTut;
class ParticleEmitter;
class PhysicsWorld;
class SpriteRenderer;
class TutorialPauseMenu;
class UiButton;

class PlayerControllerTut : public Component {
public:
    // ---- tuning (scene data)
    float moveSpeed = 8;
    float jumpForce = 16;
    float dropForce = -24;
    float dashForce = 20;
    float dashTimeSec = 0.35f;
    float dashCDSec = 3;  // kept with the others; the tutorial has no cooldown
    float parachuteForce = 1.6f;

    // ---- state
    bool dashFlag = false;
    bool running = false;
    bool parachuteFlag = false;
    bool grounded = false;
    float orGravary = 1;
    Vec3 playerControllerStart;
    Collider2D* platformDropCollider = nullptr;

    // ---- collaborators, found at scene start by name
    GameManagerTut* gameManagerTut = nullptr;
    TutorialPauseMenu* tutorialPauseMenu = nullptr;
    AudioManager* audioManager = nullptr;

    // ---- scene references (wired by scene assembly)
    Animator* playerAnimatorTut = nullptr;
    SceneObject* groundCheck = nullptr;
    uint32_t groundLayer = 1;
    SceneObject* parachuteObject = nullptr;
    SceneObject* singleJumpDialog = nullptr;
    SceneObject* doubleJumpDialog = nullptr;
    SceneObject* dropDialog = nullptr;
    SceneObject* insDropDialog = nullptr;
    SceneObject* dashDialog = nullptr;
    SceneObject* parachuteDialog = nullptr;
    UiButton* jumpBtn = nullptr;
    UiButton* dropBtn = nullptr;
    UiButton* dashBtn = nullptr;
    UiButton* parachuteBtn = nullptr;
    // The jump and drop buttons' pictures on the ground and in the air (the double jump and the
    // instant drop), as on the run's buttons.
    SpriteId jumpOneSprite = -1, jumpTwoSprite = -1, dropSprite = -1, dropInstSprite = -1;
    ParticleEmitter* powerupExplodeTutPS = nullptr;

    bool dashFlagSG() const { return dashFlag; }
    void dashFlagSG(bool v) { dashFlag = v; }
    bool runningSG() const { return running; }
    void runningSG(bool v) { running = v; }

    // ---- the on-screen buttons
    void jumpBtnClick();
    void dropBtnClick();
    void dashBtnClick();
    void parachuteBtnClick();

    Routine readyGameCo();
    void pauseRun();
    void resetOnRun();
    Routine dropPlayerCo(Collider2D* floorCollider);
    Routine dashForceCo();

    // A button takes taps only while it is touchable; the lessons switch that on and off.
    static void setTouchable(UiButton* b, bool on);
    static bool touchable(const UiButton* b);

    // Puts on the look the player chose for the run's character (its skin, hair and face), taken
    // from that character's parts.
    void wearLookOf(const SceneObject& runLook);

    Body2D* body() const { return body_; }
    BoxCollider2D* box() const { return box_; }

    void sceneStart() override;
    void update(float dt) override;
    void onContactStay(Collider2D& other) override;
    const char* typeName() const override { return "PlayerControllerTut"; }
    void fields(Fields& f) override;

private:
    bool shown(const SceneObject* o) const;
    void closeLesson(SceneObject* hint, UiButton* button, SceneObject* dialog);
    void closeParachute();
    void setLookAlpha(float a);
    // The keyboard's way of tapping a button: the key a button shows works while the button
    // could be tapped.
    void keyTaps();
    void showAirPictures();

    Body2D* body_ = nullptr;
    BoxCollider2D* box_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    std::vector<SpriteRenderer*> lookRenderers_;
    RunAnimatorParams animatorParams_;
};

}  // namespace lm
