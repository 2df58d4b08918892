/*
 * Counts down in update() while resumeUI is shown, then restores the time scale and sets the
 * player running. No call starts the count: showing the panel is enough, because update() rewinds
 * the counter whenever the panel is hidden. Going back swaps the panel for the pause screen and
 * leaves the rewinding to the next update().
 */
#include "screens/resume_menu.h"

#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "platform/ui_text.h"
#include "progression/mission_manager.h"
#include "screens/pause_menu.h"
#include "screens/screen_kit.h"

namespace lm {

namespace {
void showDigit(UiText* t, const char* digit) {
    if (t) t->setText(digit);
}
}  // namespace

void ResumeMenu::sceneStart() {
    Scene& s = scene();
    playerController = s.require("PlayerController").get<PlayerController>();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    pauseMenu = s.require("PauseMenu").get<PauseMenu>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    counterNumber = 3;
    counterNumberCode = counterNumber;
}

// With a start of 3 the count must be below 2.5, which takes a third of a second at 1.5 per
// second.
bool ResumeMenu::mayGoBack() const { return counterNumberCode < counterNumber - 0.5f; }

void ResumeMenu::update(float) {
    const bool shown = resumeUI && resumeUI->active();
    if (shown && mayGoBack() && ScreenKit::takeBackPress(scene().input(), this)) {
        audioManager->playBtnClick();
        backToPause();
        // Without this return the same frame could still end the countdown and start the run
        // behind the pause screen.
        return;
    }
    if (!shown) {
        // The comparison limits the rewind to one frame after hiding, so the text is not set again
        // every frame.
        if (counterNumberCode != counterNumber) {
            counterNumberCode = counterNumber;
            showDigit(counterDown, "3");
        }
        return;
    }
    // Each digit stands for one unit, about 0.67 s: "3" above 2, "2" above 1, "1" above 0.
    if (counterNumberCode > 2)
        showDigit(counterDown, "3");
    else if (counterNumberCode > 1)
        showDigit(counterDown, "2");
    else if (counterNumberCode > 0)
        showDigit(counterDown, "1");

    // The frame that takes the count below zero only subtracts; the run starts on the next
    // update().
    if (counterNumberCode < 0) {
        ScreenKit::setShown(resumeUI, false);
        scene().time().timeScale = 1;
        playerController->runningSG(true);
    } else {
        counterNumberCode -= 1.5f * scene().time().unscaledDeltaTime;
    }
}

void ResumeMenu::pauseBtn() {
    if (resumeUI && resumeUI->active() && mayGoBack()) backToPause();
}

void ResumeMenu::backToPause() {
    ScreenKit::setShown(resumeUI, false);
    ScreenKit::setShown(pauseMenu->pauseUI, true);
    ScreenKit::setShown(missionManager->missionUI, true);
    for (SceneObject* b : {missionManager->getMissionsBtn, missionManager->getDailyMissionBtn, missionManager->oneSkipBtn,
                           missionManager->twoSkipBtn, missionManager->threeSkipBtn, missionManager->dailySkipBtn})
        ScreenKit::setShown(b, false);
    ScreenKit::setShown(inGameScoreManager->pauseBtn, false);
}

void ResumeMenu::fields(Fields& f) {
    f("resumeUI", resumeUI);
    f("counterDown", counterDown);
    f("counterNumber", counterNumber);
    f("counterNumberCode", counterNumberCode);
}

}  // namespace lm
