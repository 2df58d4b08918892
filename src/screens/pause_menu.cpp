/*
 * Handles the two ways out of a paused run. Resuming does not restart the game time: it only shows
 * the countdown panel, and ResumeMenu sets the run going when the count ends. Giving up passes the
 * run to DeathMenu::closeRun(). Both ways hide the mission panel and restore its buttons.
 */
#include "screens/pause_menu.h"

#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "progression/mission_manager.h"
#include "screens/death_menu.h"
#include "screens/resume_menu.h"
#include "screens/screen_kit.h"

namespace lm {

void PauseMenu::sceneStart() {
    Scene& s = scene();
    playerController = s.require("PlayerController").get<PlayerController>();
    resumeMenu = s.require("ResumeMenu").get<ResumeMenu>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    deathMenu = s.require("DeathMenu").get<DeathMenu>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
}

void PauseMenu::update(float) {
    if (pauseUI && pauseUI->active() && ScreenKit::takeBackPress(scene().input(), this)) {
        audioManager->playBtnClick();
        resumeGame();
    }
}

// Undoes the hiding done by ResumeMenu::backToPause(), so both lists must cover the same six
// buttons. A closed daily mission gets its two hidden instead.
void PauseMenu::showMissionButtons() {
    for (SceneObject* b : {missionManager->getMissionsBtn, missionManager->oneSkipBtn, missionManager->twoSkipBtn,
                           missionManager->threeSkipBtn})
        ScreenKit::setShown(b, true);
    const bool dailyOpen = missionManager->dailyMissionFlag;
    ScreenKit::setShown(missionManager->dailySkipBtn, dailyOpen);
    ScreenKit::setShown(missionManager->getDailyMissionBtn, dailyOpen);
}

void PauseMenu::resumeGame() {
    ScreenKit::setShown(pauseUI, false);
    ScreenKit::setShown(missionManager->missionUI, false);
    showMissionButtons();
    ScreenKit::setShown(resumeMenu->resumeUI, true);
    // The countdown has a use for this button, which leads back here through
    // ResumeMenu::pauseBtn().
    ScreenKit::setShown(inGameScoreManager->pauseBtn, true);
}

void PauseMenu::tomenuGame() {
    deathMenu->closeRun();
    ScreenKit::setShown(pauseUI, false);
    ScreenKit::setShown(missionManager->missionUI, false);
    showMissionButtons();
}

}  // namespace lm
