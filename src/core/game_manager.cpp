/*
 * Ties the run together: it finds the other managers by name, steers which lanes are active,
 * raises the difficulty with distance, and starts, stops and resets the generators' routines.
 * sceneStart has to come first, since the other methods use its pointers without checking them.
 * After that update works from a marker that leapfrogs along the course, while the run methods
 * switch the generators on and off. resetOnRunAll returns the whole scene to its starting state.
 */
#include "core/game_manager.h"

#include "core/clock_helpers.h"
#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "course/candy_controller.h"
#include "course/coin_controller.h"
#include "course/env_controller.h"
#include "course/medicine_generator.h"
#include "course/platform_destroyer.h"
#include "course/platform_detector_manager.h"
#include "course/platform_generator.h"
#include "course/powerup_generator.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_generator.h"
#include "course/taffy_generator.h"
#include "course/water_controller.h"
#include "course/world_manager.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/crash_reporting.h"
#include "platform/prefs_store.h"
#include "platform/system.h"
#include "platform/ui_widgets.h"
#include "progression/animation_controller.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "progression/shop_run_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/revival_menu.h"

namespace lm {

namespace {
constexpr float kCourseStep = 35.0f;
// The position in this table is the slot in envControllers, which therefore must not have more
// than six entries.
constexpr const char* kEnvNames[6] = {"OneController", "TwoController", "ThreeController",
                                      "FourController", "FiveController", "SixController"};

template <class T>
T* need(Scene& s, const char* name) {
    return s.require(name).get<T>();
}

int savedWorld(const Scene& s) { return WorldManager::savedWorld(s.service<PrefsStore>()); }

// A null object is skipped, so references left unset in the scene do no harm here.
void setShown(SceneObject* o, bool shown) {
    if (o) o->setShown(shown);
}
}  // namespace

void GameManager::wake() { scene().time().targetFrameRate = 60; }

void GameManager::sceneStart() {
    Scene& s = scene();
    playerController = need<PlayerController>(s, "PlayerController");
    inGameScoreManager = need<InGameScoreManager>(s, "InGameScoreManager");
    rockGenerator = need<RockGenerator>(s, "RockGenerator");
    waterController = need<WaterController>(s, "WaterController");
    powerupGenerator = need<PowerupGenerator>(s, "PowerupGenerator");
    rottenCandyGenerator = need<RottenCandyGenerator>(s, "RottenCandyGenerator");
    taffyGenerator = need<TaffyGenerator>(s, "TaffyGenerator");
    medicineGenerator = need<MedicineGenerator>(s, "MedicineGenerator");
    platformDetectorController = need<PlatformDetectorController>(s, "PlatformDetectorController");
    playerAnimator = need<Animator>(s, "PlayerAnimator");
    for (size_t i = 0; i < envControllers.size(); ++i) envControllers[i] = need<EnvController>(s, kEnvNames[i]);
    mainMenu = need<MainMenu>(s, "MainMenu");
    energyManager = need<EnergyManager>(s, "EnergyManager");
    healthManager = need<HealthManager>(s, "HealthManager");
    revivalMenu = need<RevivalMenu>(s, "RevivalMenu");
    shopRunManager = need<ShopRunManager>(s, "ShopRunManager");
    firstDetectorGenerator = need<PlatformDetectorManager>(s, "FirstDetectorGenerator");
    floorPlatformGenerator = need<PlatformGenerator>(s, "floorPlatformGenerator");
    firstPlatformGenerator = need<PlatformGenerator>(s, "firstPlatformGenerator");
    secondPlatformGenerator = need<PlatformGenerator>(s, "secondPlatformGenerator");
    missionManager = need<MissionManager>(s, "MissionManager");
    worldManager = need<WorldManager>(s, "WorldManager");
    platformCountDetector = &s.require("PlatformCountDetector");
    platformGenerationPoint = &s.require("PlatformGenerationPoint");
    audioManager = need<AudioManager>(s, "AudioManager");
    scoreManager = need<ScoreManager>(s, "ScoreManager");

    // Start positions are kept by index beside platformGeneratorPos, for resetOnRunAll to put
    // back. Clearing first keeps the two lists matched if this runs again.
    platformGeneratorPosStart.clear();
    for (auto* o : platformGeneratorPos) platformGeneratorPosStart.push_back(o->position());
    platformFlagPassive = {true, false, false};

    setShown(mainMenu->mainUI, true);
    setShown(mainMenu->scoreUI, true);
    setShown(mainMenu->loadingUI, true);
    setShown(missionManager->missionUI, true);
    const int world = savedWorld(s);
    // The sign is tested before the cast, because -1 as a size_t would become a huge index. A
    // saved world outside the list shows nothing.
    if (world >= 0 && size_t(world) < mainMenu->worldsObjs.size()) mainMenu->worldsObjs[size_t(world)]->show();

    // These starting values match the ones resetOnRun and resetOnRunAll set again, so a change
    // here belongs there too.
    stuffOnPlatNum = -3;
    activeCount = 0;
    prerandomRange = 0;
    freeReviveStillFlag = true;
    metersToHarderCode = metersToHarder;
    platformCountDetectorStart = platformCountDetector->position();

    const System* system = s.service<System>();
    CrashReporting* crash = s.service<CrashReporting>();
    // Crash reporting is skipped only where a System service says this is not a device; with no
    // such service the check goes ahead.
    if (crash && !(system && !system->onDevice())) {
        // The callback holds this and crash as plain pointers, so both must still exist when the
        // answer comes.
        crash->checkDependenciesAsync([this, crash](DependencyStatus status) {
            if (status != DependencyStatus::Available) return;
            crash->defaultInstance();
            crashReportingUp = true;
        });
    }
    startRoutine("LateStart", LateStart());
}

Routine GameManager::LateStart() {
    // The world is applied after a short wait, and the saved number is read again then rather than
    // carried over from sceneStart.
    co_await waitSeconds(0.1);
    worldManager->changeWorld(savedWorld(scene()));
    worldManager->UnlockWorlds();
}

void GameManager::update(float) {
    Vec3 marker = platformCountDetector->position();
    // When the generation point passes the marker, the marker jumps ahead: at 100 with the point
    // at 101 it moves to 135 and one step is counted. It makes at most one jump per frame.
    if (marker.x < platformGenerationPoint->position().x) {
        platformCountDetector->setPosition({marker.x + kCourseStep, marker.y, marker.z});
        activeCount += 1;
    }
    // After platformFlagNumbersCount steps the lanes are chosen anew and counting restarts.
    if (activeCount >= platformFlagNumbersCount) {
        activeCount = 0;
        activeRandomPlatform();
    }
    makeHarder();
}

// Draws patterns until one is allowed, then copies its row into platformFlagPassive, one flag per
// lane. The draw has to stay within 0 to 4, the rows of the table.
void GameManager::activeRandomPlatform() {
    static constexpr bool kPatterns[5][3] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}, {false, true, true}};
    for (;;) {
        int p = scene().random().rangeInt(0, 5);
        // No pattern comes twice in a row. As prerandomRange starts at 0, the first choice always
        // differs from the starting lanes, which equal row 0.
        if (p == prerandomRange) continue;
        if (p == 0 && waterController->riseWaterFlagSG()) continue;
        // Rows 2 and 4 are the ones that use the third lane. Rows 1 and 3 carry no condition apart
        // from not repeating, so at least one row is always allowed and the loop can end.
        if ((p == 2 || p == 4) && !firstDetectorGenerator->platformVisibleFlag) continue;
        for (size_t lane = 0; lane < 3; ++lane) platformFlagPassive[lane] = kPatterns[p][lane];
        prerandomRange = p;
        return;
    }
}

void GameManager::makeHarder() {
    if (playerController->meterCount > metersToHarderCode) {
        // The threshold moves on by a fixed distance: with metersToHarder at 100, passing 100
        // raises it to 200. One frame takes at most one step.
        metersToHarderCode += metersToHarder;
        playerController->moveSpeed += 0.05f;
        playerController->animUpSpeedCode += 0.005f;
        // The limits are tested before the change, so the last step may cross them: 3.2 becomes
        // 2.7, and 78 double rocks become 83.
        if (rockGenerator->rockCheckTimeSec > 3) rockGenerator->rockCheckTimeSec -= 0.5f;
        if (rockGenerator->doubleRocks < 80) rockGenerator->doubleRocks += 5;
    }
    // These calls are outside the distance check and happen every frame.
    floorPlatformGenerator->makePlatHarder();
    firstPlatformGenerator->makePlatHarder();
    secondPlatformGenerator->makePlatHarder();
}

void GameManager::justBeforeRun() {
    setShown(shopRunManager->ShopRunUI, true);
    showRunUi();
    inGameScoreManager->resetOnRun();
    shopRunManager->UnlockPowerupsBtns();
}

void GameManager::onRunStart() {
    shopRunManager->activeShopRun();
    setShown(missionManager->missionUI, false);
    // Each routine is started on its own generator, not on this manager, so that onDeath can end
    // it through that generator's stopAllRoutines.
    rockGenerator->startRoutine("startRateRockCo", rockGenerator->startRateRockCo());
    powerupGenerator->startRoutine("PowerupTimerCo", powerupGenerator->PowerupTimerCo());
    taffyGenerator->startRoutine("TaffyTimerCo", taffyGenerator->TaffyTimerCo());
    medicineGenerator->startRoutine("MedicineTimerCo", medicineGenerator->MedicineTimerCo());
    rottenCandyGenerator->startRoutine("RottenTimerCo", rottenCandyGenerator->RottenTimerCo());
}

void GameManager::onDeath() {
    rockGenerator->stopAllRoutines();
    powerupGenerator->stopAllRoutines();
    taffyGenerator->stopAllRoutines();
    medicineGenerator->stopAllRoutines();
    rottenCandyGenerator->stopAllRoutines();
    waterController->stopAllRoutines();
    // This also ends the manager's own routines, so a RestartGameCo started on this object before
    // the call would be cancelled with them.
    stopAllRoutines();
}

void GameManager::onRevival() {
    // Rocks resume with rateRockCo, where a new run begins with startRateRockCo. The other four
    // use the same routines in both cases, and the water controller gets no routine here.
    rockGenerator->startRoutine("rateRockCo", rockGenerator->rateRockCo());
    powerupGenerator->startRoutine("PowerupTimerCo", powerupGenerator->PowerupTimerCo());
    taffyGenerator->startRoutine("TaffyTimerCo", taffyGenerator->TaffyTimerCo());
    medicineGenerator->startRoutine("MedicineTimerCo", medicineGenerator->MedicineTimerCo());
    rottenCandyGenerator->startRoutine("RottenTimerCo", rottenCandyGenerator->RottenTimerCo());
}

Routine GameManager::RestartGameCo(int i) {
    // The button is set before the wait, so it is already right when the panel appears. Having
    // exactly the price in gems is enough.
    if (revivalMenu->payGemRevive)
        if (auto* b = revivalMenu->payGemRevive->get<UiButton>())
            b->setInteractable(scoreManager->totalGemCountSG() >= float(revivalMenu->gemToRevive));
    // The argument selects the delay before the revival panel: 2 waits 2 seconds, 1 waits 1.2, and
    // other values do not wait.
    if (i == 2)
        co_await waitSeconds(2.0);
    else if (i == 1)
        co_await waitSeconds(1.2);
    audioManager->playSound("lost");
    playerController->resetControl();
    // With this flag off, idleStep empties the bars at once instead of easing them down.
    playerController->barsFillFlagSG(false);
    setShown(revivalMenu->revivalUI, true);
    if (freeReviveStillFlag) {
        // The free offer is used up by being shown, whether or not the player takes it, and
        // returns only when resetOnRun sets the flag again.
        freeReviveStillFlag = false;
        setShown(revivalMenu->payGemRevive, false);
        setShown(revivalMenu->videoAdRevive, false);
        setShown(revivalMenu->freeRevive, true);
    }
}

void GameManager::resetOnRunAll() {
    stopAllRoutines();
    resetScratch_.clear();
    // Active platforms are gathered first and hidden in a second loop, so nothing changes state
    // while the scene is still being walked.
    for (PlatformDestroyer* d : scene().all<PlatformDestroyer>())
        if (d->active()) resetScratch_.push_back(&d->object());
    for (SceneObject* o : resetScratch_) {
        o->hide();
        o->get<PlatformDestroyer>()->clearPickupMarks();
    }
    // Both sizes are checked because a generator point added after sceneStart would have no stored
    // position.
    for (size_t i = 0; i < platformGeneratorPos.size() && i < platformGeneratorPosStart.size(); ++i)
        platformGeneratorPos[i]->setPosition(platformGeneratorPosStart[i]);
    platformFlagPassive = {true, false, false};
    // This manager's own counters and the course marker go back before the other objects are
    // reset.
    resetOnRun();
    for (auto* env : envControllers) env->resetOnRun();
    platformDetectorController->resetOnRun();
    playerController->resetOnRun();
    playerController->resetHealthEnergy();
    rockGenerator->resetOnRun();
    waterController->resetOnRun();
    powerupGenerator->resetOnRun();
    taffyGenerator->resetOnRun();
    medicineGenerator->medicineTimerFlagSG(false);
    // The medicine generator is reset in two steps here, its flag first and then its routines,
    // where the other generators get one resetOnRun call.
    medicineGenerator->stopAllRoutines();
    rottenCandyGenerator->resetOnRun();
    // This comes after the player's own reset, because it paints the player's look white again.
    healthManager->resetOnRun();
    energyManager->resetOnRun();
    floorPlatformGenerator->resetOnRun();
    firstPlatformGenerator->resetOnRun();
    secondPlatformGenerator->resetOnRun();
    missionManager->resetOnRun();
    worldManager->resetOnRun();
    shopRunManager->resetOnRun();
    revivalMenu->resetOnRun();
    // The step count is cleared here and not in resetOnRun, so calling that method alone keeps a
    // half-finished count.
    activeCount = 0;
    playerAnimator->setBool("dead", false);
    // The dead flag is lowered before the animation restarts. The AnimationController is optional
    // and sits on the same object as the animator.
    if (AnimationController* look = playerAnimator->object().get<AnimationController>()) look->startAnimation();
}

void GameManager::resetOnRun() {
    freeReviveStillFlag = true;
    stuffOnPlatNum = -3;
    prerandomRange = 0;
    // The difficulty threshold starts over, but the speed and rock settings makeHarder changed
    // belong to other objects and are not restored here.
    metersToHarderCode = metersToHarder;
    platformCountDetector->setPosition(platformCountDetectorStart);
}

void GameManager::showRunUi() {
    setShown(controlUI, true);
    setShown(playerBars, true);
    setShown(scoreInGame, true);
}

void GameManager::hideRunUi() {
    setShown(controlUI, false);
    setShown(playerBars, false);
    setShown(scoreInGame, false);
}

bool GameManager::IsVisibleToCamera(const SceneObject& tran) {
    SceneObject* camObj = tran.scene().find("MainCamera");
    const Camera* cam = camObj ? camObj->get<Camera>() : nullptr;
    if (!cam) return false;
    Vec3 v = cam->worldToViewport(tran.position());
    // Only the object's position is tested, not its size, so something whose centre is just off
    // screen counts as not visible. The edges 0 and 1 count as inside. The z test rejects points
    // behind the camera, which could otherwise project into the same range.
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0;
}

int64_t GameManager::getTimeBoot() const {
    const Clock* c = scene().service<Clock>();
    // 0 means either no clock service or a clock without a boot reading; callers cannot tell the
    // two apart.
    return c ? timeBootMillis(*c) : 0;
}
int64_t GameManager::getTimeSystem() const {
    const Clock* c = scene().service<Clock>();
    return c ? timeSystemMillis(*c) : 0;
}
int64_t GameManager::getTillNextDay() const {
    const Clock* c = scene().service<Clock>();
    // A real answer is at least 1, so 0 here means there is no clock service.
    return c ? tillNextDayMillis(*c) : 0;
}

// The saved generator start positions are not listed; sceneStart rebuilds them from the scene.
void GameManager::fields(Fields& f) {
    f("platformFlagNumbersCount", platformFlagNumbersCount);
    f("activeCount", activeCount);
    f("prerandomRange", prerandomRange);
    f("platformGeneratorPos", platformGeneratorPos);
    f("scoreInGame", scoreInGame);
    f("controlUI", controlUI);
    f("playerBars", playerBars);
    f("platformCountDetector", platformCountDetector);
    f("platformCountDetectorStart", platformCountDetectorStart);
    f("platformGenerationPoint", platformGenerationPoint);
    f("platformFlagPassive", platformFlagPassive);
    f("metersToHarder", metersToHarder, Data);
    f("metersToHarderCode", metersToHarderCode);
    f("freeReviveStillFlag", freeReviveStillFlag);
    f("stuffOnPlatNum", stuffOnPlatNum);
    f("crashReportingUp", crashReportingUp);
}

}  // namespace lm
