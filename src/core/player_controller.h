#pragma once
// The running character: it runs right at the run speed, reads the four actions (jump with one
// double jump, drop, dash, parachute), spends energy on them, keeps the on-screen action buttons
// in step with what is possible, and counts the distance run. It also takes the hits of hazards
// with their lasting drains and flashes, eats cupcakes, dies and is revived (player_damage.cpp),
// and carries the six powerups with their countdown widgets (player_powerups.cpp).
#include <array>
#include <vector>

#include "core/run_animator_params.h"
#include "platform/math.h"
#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class Animator;
class AnimationController;
class AudioManager;
class Body2D;
class BoxCollider2D;
class CameraShaker;
class RunFeedback;
class CandyGenerator;
class Collider2D;
class EnergyManager;
class GameManager;
class HealthManager;
class InGameScoreManager;
class MissionManager;
class ParticleEmitter;
class PauseMenu;
class PhysicsWorld;
class PlatformDestroyer;
class PowerupShopMenu;
class ResumeMenu;
class ShopRunManager;
class SpriteRenderer;
class TimerUIManager;
class UiButton;
class UiImage;
class UiText;

class PlayerController : public Component {
public:
    // ---- tuning (scene data)
    float moveSpeed = 8;
    float jumpForce = 15;
    float dropForce = -20;
    float dashForce = 18;
    float dashTimeSec = 0.35f;
    float dashCDSec = 3;
    float doubleJumpEnergy = 10, dropEnergy = 5, dashEnergy = 15;
    float parachuteEnergy = 10;
    float fallingDeadTime = 2;
    float transPowerupsTimeSec = 2;
    float immuneTimeSec = 1.5f;
    float multiplyMeterBy = 0.5f;
    uint32_t groundLayer = 1;  // layer mask of the ground

    // ---- scene references (wired by scene assembly)
    SceneObject* dustPos = nullptr;
    SceneObject* groundCheck = nullptr;
    SceneObject* immuneFloor = nullptr;
    SceneObject* minimumToPlayDeathAnimation = nullptr;
    SceneObject* playerRevivalPose = nullptr;
    SceneObject* shieldObject = nullptr;
    SceneObject* parachuteObject = nullptr;
    SceneObject* minForGhost = nullptr;
    SceneObject* maxForGhost = nullptr;
    SceneObject* magicstaff = nullptr;
    Animator* healthArrowAnimator = nullptr;
    Animator* energyArrowAnimator = nullptr;
    SceneObject* infiniteEnergyUI = nullptr;
    UiButton* jumpBtn = nullptr;
    UiButton* dropBtn = nullptr;
    UiButton* dashBtn = nullptr;
    UiButton* parachuteBtn = nullptr;
    SpriteId jumpOneSprite = -1, jumpTwoSprite = -1, dropSprite = -1, dropInstSprite = -1;
    SpriteId parachuteSprite = -1, parachuteActiveSprite = -1;
    SceneObject* jumpNoMana = nullptr;
    SceneObject* dropNoMana = nullptr;
    SceneObject* dashNoMana = nullptr;
    SceneObject* parachuteNoMana = nullptr;
    UiText* dashCDSecTimerText = nullptr;
    ParticleEmitter* healPS = nullptr;
    ParticleEmitter* manaPS = nullptr;

    // ---- collaborators, found at scene start by name
    Animator* playerAnimator = nullptr;
    AnimationController* animationController = nullptr;  // on the look: plays the ghost looks
    GameManager* gameManager = nullptr;
    InGameScoreManager* inGameScoreManager = nullptr;
    PauseMenu* pauseMenu = nullptr;
    EnergyManager* energyManager = nullptr;
    HealthManager* healthManager = nullptr;
    AudioManager* audioManager = nullptr;
    MissionManager* missionManager = nullptr;
    ShopRunManager* shopRunManager = nullptr;
    ResumeMenu* resumeMenu = nullptr;
    CandyGenerator* candyGenerator = nullptr;
    PowerupShopMenu* powerupShopMenu = nullptr;
    // The countdown widgets of the four drain effects and the six powerups.
    TimerUIManager* spikeHpUIManager = nullptr;
    TimerUIManager* rockHpUIManager = nullptr;
    TimerUIManager* rockMpUIManager = nullptr;
    TimerUIManager* rottenUIManager = nullptr;
    TimerUIManager* magnetUIManager = nullptr;
    TimerUIManager* shieldUIManager = nullptr;
    TimerUIManager* ghostUIManager = nullptr;
    TimerUIManager* doublecoinUIManager = nullptr;
    TimerUIManager* nomanaUIManager = nullptr;
    TimerUIManager* sweetcandyUIManager = nullptr;
    ParticleEmitter* jumpDustPS = nullptr;
    ParticleEmitter* runDustPS = nullptr;
    ParticleEmitter* fallDustPS = nullptr;
    ParticleEmitter* dropPS = nullptr;
    ParticleEmitter* nomanaPS = nullptr;
    ParticleEmitter* innerNomanaPS = nullptr;
    ParticleEmitter* rockhphitPS = nullptr;
    ParticleEmitter* rockmphitPS = nullptr;
    ParticleEmitter* waterdropPS = nullptr;
    ParticleEmitter* magnetPS = nullptr;
    ParticleEmitter* powerupPS = nullptr;
    ParticleEmitter* powerupExplodePS = nullptr;

    // ---- run state
    bool grounded = false;
    int canDoubleJump = 0;
    bool dashFlag = false;
    bool dashCDFlag = false;
    float dashCDSecTimer = 0;
    bool parachuteFlag = false;
    float parachuteEnergyCode = 0;
    bool dustFlag = false;
    bool spikeDeath = false;
    bool playerTransFlag = false;
    float playerTransAvg = 1;
    bool playerTransAvgFlag = true;
    float shieldTransAvg = 1;
    bool shieldTransAvgFlag = true;
    float maxToDash = 0;
    float meterCount = 0;
    float animUpSpeedCode = 1;
    float orGravary = 1;
    Vec3 playerControllerStart;
    float playerMoveSpeedStart = 0;
    float playerRunSpeedStart = 1;
    Collider2D* platformDropCollider = nullptr;
    bool barsFillFlag = false;

    // ---- health and energy
    float playerFullHealth = 100, currentHealth = 100;
    float playerFullEnergy = 100, currentEnergy = 100;

    // ---- powerup state
    bool nomanaFlag = false, sweetcandyFlag = false, magnetFlag = false, doublecoinFlag = false;
    bool ghostFlag = false, ghostTransFlag = false, shieldTransFlag = false;
    float shieldNumberCode = 0;
    Color nomanaColorOrg, nomanaInnerColorOrg;
    std::vector<PlatformDestroyer*> objsActivited;

    // ---- properties
    bool runningSG() const { return running_; }
    void runningSG(bool v) { running_ = v; }
    float parachuteForceSG() const { return parachuteForce_; }
    void parachuteForceSG(float v) { parachuteForce_ = v; }
#define LM_SG(type, name) \
    type name##SG() const { return name; } \
    void name##SG(type v) { name = v; }
    LM_SG(float, animUpSpeedCode)
    LM_SG(bool, dashFlag)
    LM_SG(bool, playerTransFlag)
    LM_SG(bool, spikeDeath)
    LM_SG(float, playerFullHealth)
    LM_SG(float, currentHealth)
    LM_SG(float, playerFullEnergy)
    LM_SG(float, currentEnergy)
    LM_SG(bool, barsFillFlag)
    LM_SG(bool, sweetcandyFlag)
    LM_SG(bool, magnetFlag)
    LM_SG(bool, doublecoinFlag)
    LM_SG(bool, ghostFlag)
    LM_SG(bool, ghostTransFlag)
    LM_SG(float, meterCount)
#undef LM_SG

    // ---- operations
    Routine LateStart();
    Routine readyGameCo();
    void pauseRun();
    void resetControl();
    void exhaustPlayer(float exhaustSize);
    Routine dropPlayerCo(Collider2D* floorCollider);
    Routine dashForceCo();
    Routine dashCDCo();
    Routine activeImmuneFloorCo();

    // Hits, cupcakes, death and revival (player_damage.cpp).
    void rockHit(float rockType, float rockEffectDmg, float rockEffectTimeSec, float damageSize, float exhaustSizeSize);
    void spikeHit(float spikeType, float spikeEffectDmg, float spikeEffectTimeSec, float damageSize);
    void rottenHit(float rottenEffectDmg, float rottenEffectTimeSec, float damageSize, float exhaustSizeSize);
    void killPlayer(float damageSize);
    void damagePlayer(float damageSize);
    void medHealth(float healthSize);
    void medEnergy(float energySize);
    void playerDeath();
    void revivalPlayer();
    void resetOnRun();
    void resetHealthEnergy();
    Routine rockEffectHpCo(float t);
    Routine rockEffectMpCo(float t);
    Routine spikeEffectHpCo(float t);
    Routine rottenEffectCo(float t);
    Routine bloodOutPlayerCo();
    Routine manaOutPlayerCo();

    // Powerups (player_powerups.cpp). Each start replaces the time left of a running one.
    void activeMagnet(float magnetTime);
    void activeShield(float shieldTime);
    void activeGhost(float ghostTime);
    void activeDoublecoin(float doublecoinTime);
    void activeNomana(float nomanaTime);
    void activeSweetcandy(float sweetcandyTime);
    void checkShield();
    void playerTrans();
    void shieldTrans();
    void resetPowerups();
    void resetPowerupsOnDie();
    Routine activeMagnetCo(float t);
    Routine activeShieldCo(float t);
    Routine transShieldCo(float t);
    Routine activeGhostCo(float t);
    Routine transGhostCo(float t);
    Routine activeDoublecoinCo(float t);
    Routine activeNomanaCo(float t);
    Routine activeSweetcandyCo(float t);

    // The character's body and box, for the components that push or test it.
    Body2D* body() const { return body_; }
    BoxCollider2D* box() const { return box_; }
    // Every sprite renderer of the character's look (the animator's object and its children).
    void setLookColor(Color c);

    // ---- component hooks
    void sceneStart() override;
    void update(float dt) override;
    void onTriggerEnter(Collider2D& other) override;
    void onContactEnter(Collider2D& other) override;
    void onContactStay(Collider2D& other) override;
    const char* typeName() const override { return "PlayerController"; }
    void fields(Fields& f) override;

private:
    bool inState(const char* name) const;
    bool pressed(int key, int button) const;
    bool released(int key, int button) const;
    void runningStep(float dt);
    void jumpStep();
    void dropStep();
    void dashStep();
    void parachuteStep(float dt);
    void buttonStates();
    void noEnergyIndicators();
    void closeParachute();
    void playDust(ParticleEmitter* ps);
    void shakeCamera(float fadeIn, float fadeOut);
    void setShown(SceneObject* o, bool shown);
    void setButtonSprite(UiButton* b, SpriteId sprite);
    static void stopAndClear(ParticleEmitter* ps);
    static void setInteractable(UiButton* b, bool on);
    static void setButtonColor(UiButton* b, Color c);
    static bool isInteractable(const UiButton* b);
    // The immune period after a dash or a ghost: half-transparent over the safety floor.
    void beginImmunePeriod();
    void endImmunePeriod();
    // Damage side (player_damage.cpp).
    bool shieldAbsorbs();
    void deathFloorContact(const Collider2D& other);
    Routine flashCo(Color flash, bool tintAura);
    // Powerup side (player_powerups.cpp).
    void findPowerupParts();
    Routine closingBlinkCo(float t, bool& blinkFlag);
    void ghostFlight();
    void sweetCandySweep();
    void turnIntoCandy(SceneObject& o);
    void setShieldAlpha(float a);
    void endPowerupLooks();
    void resetAllTimers();
    int shieldCharges() const;
    int selectedGhostLook() const;
    std::array<TimerUIManager*, 10> timers() const;

    bool running_ = false;
    float parachuteForce_ = 1.5f;
    Body2D* body_ = nullptr;
    BoxCollider2D* box_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    CameraShaker* shaker_ = nullptr;
    RunFeedback* runFeedback_ = nullptr;  // the flash and knock of a hit, the beat of a death
    void hitFeedback(bool energy);
    std::vector<SpriteRenderer*> lookRenderers_;
    // Every sprite renderer on the character's object and below it: the look, the shield
    // bubble and whatever else it carries.
    std::vector<SpriteRenderer*> characterRenderers_;
    // The ghost look (the renderer on the animator's own object) and the parts a rotten tint
    // colours (all but the clothing objects "hat" and "mask").
    SpriteRenderer* ghostLook_ = nullptr;
    std::vector<SpriteRenderer*> tintRenderers_;
    SpriteRenderer* shieldRenderer_ = nullptr;
    ParticleEmitter* staffPS_ = nullptr;
    // Animator parameter values last written, so each is written only when it changes.
    RunAnimatorParams animatorParams_;
};

}  // namespace lm
