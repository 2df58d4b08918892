/*
 * Moves the player between the title screen, the tutorial's start screen, its lessons and its
 * pause screen by showing and hiding UI, and gives the view back to the main camera on the way
 * out. startBtn begins the run, and both ways out, from the start screen and from the pause
 * screen, end in exitTutorial. The pause screen stops time for the whole scene, so its three
 * buttons set the time scale back to 1 before anything else.
 */
#include "tutorial/tutorial_menu.h"

#include "core/saved_keys.h"
#include "platform/camera.h"
#include "platform/prefs_store.h"
#include "platform/system.h"
#include "progression/mission_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_kit.h"
#include "tutorial/game_manager_tut.h"
#include "tutorial/player_controller_tut.h"
#include "tutorial/tutorial_dialog.h"

namespace lm {

namespace {
constexpr auto setShown = ScreenKit::setShown;
}  // namespace

// ---------------------------------------------------------------- start screen and leaving

void TutorialMenu::sceneStart() {
    Scene& s = scene();
    if (SceneObject* cam = s.find("MainCamera")) mainCamera = cam->get<Camera>();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    for (TutorialDialog* d : s.all<TutorialDialog>()) d->fill();
    // A phone has no keys to press: its dialogs show the buttons alone.
    const System* system = s.service<System>();
    // Without a System service the device is taken to have a keyboard, and the hints stay.
    if (system && system->isPhone())
        for (SceneObject* k : keyHints) setShown(k, false);
}

void TutorialMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, tutorialUI, *audioManager, "exitBtn", [this] { exitBtn(); });
}

void TutorialMenu::startBtn() {
    // The look is copied at each start from this screen, so a change to the run's character shows
    // in the next tutorial; without that object the tutorial's character keeps the look it has.
    if (SceneObject* look = scene().find("PlayerAnimator")) playerControllerTut->wearLookOf(*look);
    playerControllerTut->startRoutine("readyGameCo", playerControllerTut->readyGameCo());
    gameManagerTut->startDialog(0);
    setShown(tutorialControlUI, true);
    setShown(tutorialUI, false);
}

void TutorialMenu::exitBtn() {
    setShown(tutorialUI, false);
    exitTutorial();
}

void TutorialMenu::exitTutorial() {
    gameManagerTut->resetAllOnRun();
    if (mainCamera) mainCamera->enabled = true;
    if (mainCameraTut) mainCameraTut->enabled = false;
    setShown(gameManagerTut->tutorialAll, false);
    setShown(mainMenu->mainUI, true);
    setShown(missionManager->missionUI, true);
    setShown(mainMenu->scoreUI, true);
    if (mainMenu->firstTimeAppOpen) {
        mainMenu->customizeBtn();
        // Cleared in memory as well as in the store, so a second exit in this session does not
        // open the screen again, even without a store.
        mainMenu->firstTimeAppOpen = false;
        // Made durable with the game's next flush (at the latest when it closes).
        if (PrefsStore* store = scene().service<PrefsStore>()) saved::setFlag(*store, keys::firstTimeAppOpen, false);
    }
}

void TutorialMenu::fields(Fields& f) {
    f("tutorialUI", tutorialUI);
    f("tutorialControlUI", tutorialControlUI);
    f("mainCameraTut", mainCameraTut);
    f("gameManagerTut", gameManagerTut);
    f("playerControllerTut", playerControllerTut);
    f("mainCamera", mainCamera);
}

// ---------------------------------------------------------------- pause screen

void TutorialPauseMenu::sceneStart() {
    audioManager = scene().require("AudioManager").get<AudioManager>();
    tutorialMenu = scene().require("TutorialMenu").get<TutorialMenu>();
}

void TutorialPauseMenu::update(float) {
    if (tutorialPauseUI && tutorialPauseUI->active() && ScreenKit::takeBackPress(scene().input(), this)) {
        audioManager->playBtnClick();
        resumeFlag = true;
    }
    if (!resumeFlag) return;
    // Counts unscaled time, as scaled time stands still here. At 60 frames a second the frame of
    // the press adds about 0.017 s, short of 0.02, so the resume comes one frame later.
    resumeCounter += scene().time().unscaledDeltaTime;
    if (resumeCounter >= 0.02f) {
        resumeFlag = false;
        resumeCounter = 0;
        resumeBtn();
    }
}

void TutorialPauseMenu::resumeBtn() {
    scene().time().timeScale = 1;
    playerControllerTut->runningSG(true);
    setShown(tutorialPauseUI, false);
}

void TutorialPauseMenu::restartBtn() {
    scene().time().timeScale = 1;
    // The reset goes before the new start: the player's resetOnRun stops its routines and would
    // also stop a readyGameCo begun earlier, leaving the character standing.
    gameManagerTut->resetAllOnRun();
    playerControllerTut->startRoutine("readyGameCo", playerControllerTut->readyGameCo());
    gameManagerTut->startDialog(0);
    setShown(tutorialPauseUI, false);
}

void TutorialPauseMenu::exitBtn() {
    scene().time().timeScale = 1;
    setShown(tutorialPauseUI, false);
    setShown(tutorialControlUI, false);
    tutorialMenu->exitTutorial();
}

void TutorialPauseMenu::fields(Fields& f) {
    f("tutorialPauseUI", tutorialPauseUI);
    f("tutorialControlUI", tutorialControlUI);
    f("mainCameraTut", mainCameraTut);
    f("gameManagerTut", gameManagerTut);
    f("playerControllerTut", playerControllerTut);
    f("resumeFlag", resumeFlag);
    f("resumeCounter", resumeCounter);
}

}  // namespace lm
