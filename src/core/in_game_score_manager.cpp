/*
 * Feeds the run's HUD and handles its pause button. sceneStart finds the collaborators and ties
 * four counters to their texts, so it must run before the others. From then on each update pushes
 * the player's distance and the three earnings to those counters, while other code changes the
 * earnings through the setters. The pause button works on the resume countdown, the pause screen
 * and the mission panel together.
 */
#include "core/in_game_score_manager.h"

#include "core/player_controller.h"
#include "platform/ui_text.h"
#include "progression/mission_manager.h"
#include "screens/pause_menu.h"
#include "screens/resume_menu.h"

namespace lm {

namespace {
void setShown(SceneObject* o, bool shown) {
    if (o) o->setShown(shown);
}
}  // namespace

void InGameScoreManager::sceneStart() {
    Scene& s = scene();
    playerController = s.require("PlayerController").get<PlayerController>();
    pauseMenu = s.require("PauseMenu").get<PauseMenu>();
    resumeMenu = s.require("ResumeMenu").get<ResumeMenu>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    // The slot order here must match showCounters, which writes by index: distance, coins, taffy,
    // candy.
    shown_[0].bind(meterText);
    shown_[1].bind(coinText);
    shown_[2].bind(taffyText);
    shown_[3].bind(candyText);
}

void InGameScoreManager::update(float) { showCounters(); }

void InGameScoreManager::showCounters() {
    shown_[0].show(playerController ? playerController->meterCountSG() : 0.0f);
    shown_[1].show(coinCount_);
    shown_[2].show(taffyCount_);
    shown_[3].show(candyCount_);
}

// Zeroes the earnings only; the distance belongs to the player, so the next update shows whatever
// meterCountSG returns then.
void InGameScoreManager::resetOnRun() {
    coinCount_ = candyCount_ = taffyCount_ = 0;
    for (CounterText& c : shown_) c.show(0);
}

void InGameScoreManager::pauseButton() {
    SceneObject* countdown = resumeMenu->resumeUI;
    // With a counterNumber of 3 the countdown must have fallen below 2.5; before that the press
    // falls through to pauseRun.
    if (countdown && countdown->active() && resumeMenu->counterNumberCode < resumeMenu->counterNumber - 0.5f) {
        setShown(countdown, false);
        setShown(pauseMenu->pauseUI, true);
        setShown(missionManager->missionUI, true);
        for (SceneObject* b : {missionManager->getMissionsBtn, missionManager->getDailyMissionBtn,
                               missionManager->oneSkipBtn, missionManager->twoSkipBtn, missionManager->threeSkipBtn,
                               missionManager->dailySkipBtn})
            setShown(b, false);
        setShown(pauseBtn, false);
        return;
    }
    playerController->pauseRun();
}

void InGameScoreManager::fields(Fields& f) {
    f("coinCountSG", coinCount_);
    f("candyCountSg", candyCount_);
    f("taffyCountSG", taffyCount_);
    f("meterText", meterText);
    f("coinText", coinText);
    f("candyText", candyText);
    f("taffyText", taffyText);
    f("pauseBtn", pauseBtn);
    f("playerController", playerController);
    f("pauseMenu", pauseMenu);
    f("resumeMenu", resumeMenu);
    f("missionManager", missionManager);
}

}  // namespace lm
