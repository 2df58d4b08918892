#pragma once
// The spine of a run: it knows every run component, advances the course's lane pattern, raises
// the difficulty with distance, and supplies the steps at the seams of a run (before it, at its
// start, at death, at revival, at reset) and the road from death to the revival offer.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class Animator;
class AudioManager;
class EnergyManager;
class EnvController;
class HealthManager;
class InGameScoreManager;
class MainMenu;
class MedicineGenerator;
class MissionManager;
class PlatformDetectorController;
class PlatformDetectorManager;
class PlatformGenerator;
class PlayerController;
class PowerupGenerator;
class RevivalMenu;
class RockGenerator;
class RottenCandyGenerator;
class ScoreManager;
class ShopRunManager;
class TaffyGenerator;
class WaterController;
class WorldManager;

class GameManager : public Component {
public:
    // ---- run state and scene data
    int platformFlagNumbersCount = 4;
    int activeCount = 0;
    int prerandomRange = 0;
    std::vector<SceneObject*> platformGeneratorPos;
    std::vector<Vec3> platformGeneratorPosStart;
    SceneObject* scoreInGame = nullptr;
    SceneObject* controlUI = nullptr;
    SceneObject* playerBars = nullptr;
    SceneObject* platformCountDetector = nullptr;
    Vec3 platformCountDetectorStart;
    SceneObject* platformGenerationPoint = nullptr;
    std::array<bool, 3> platformFlagPassive{true, false, false};
    float metersToHarder = 100;
    float metersToHarderCode = 0;
    bool freeReviveStillFlag = true;
    int stuffOnPlatNum = -3;

    // ---- collaborators
    PlayerController* playerController = nullptr;
    InGameScoreManager* inGameScoreManager = nullptr;
    RockGenerator* rockGenerator = nullptr;
    WaterController* waterController = nullptr;
    PowerupGenerator* powerupGenerator = nullptr;
    RottenCandyGenerator* rottenCandyGenerator = nullptr;
    TaffyGenerator* taffyGenerator = nullptr;
    MedicineGenerator* medicineGenerator = nullptr;
    PlatformDetectorController* platformDetectorController = nullptr;
    Animator* playerAnimator = nullptr;
    std::array<EnvController*, 6> envControllers{};
    MainMenu* mainMenu = nullptr;
    EnergyManager* energyManager = nullptr;
    HealthManager* healthManager = nullptr;
    RevivalMenu* revivalMenu = nullptr;
    ShopRunManager* shopRunManager = nullptr;
    PlatformDetectorManager* firstDetectorGenerator = nullptr;
    PlatformGenerator* floorPlatformGenerator = nullptr;
    PlatformGenerator* firstPlatformGenerator = nullptr;
    PlatformGenerator* secondPlatformGenerator = nullptr;
    MissionManager* missionManager = nullptr;
    WorldManager* worldManager = nullptr;
    AudioManager* audioManager = nullptr;
    ScoreManager* scoreManager = nullptr;

    // ---- the seams of a run
    void justBeforeRun();
    void onRunStart();
    void onDeath();
    Routine RestartGameCo(int i);
    void onRevival();
    void resetOnRunAll();
    void resetOnRun();
    void showRunUi();
    void hideRunUi();
    void makeHarder();
    void activeRandomPlatform();
    Routine LateStart();

    // True when the object's position projects into the main camera's view.
    static bool IsVisibleToCamera(const SceneObject& tran);

    // Clock helpers for the daily features, in milliseconds.
    int64_t getTimeBoot() const;
    int64_t getTimeSystem() const;
    int64_t getTillNextDay() const;

    // Set when the crash reporter's dependency check answered "available" and its default
    // instance was fetched.
    bool crashReportingUp = false;

    void wake() override;
    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "GameManager"; }
    void fields(Fields& f) override;

private:
    std::vector<SceneObject*> resetScratch_;
};

}  // namespace lm
