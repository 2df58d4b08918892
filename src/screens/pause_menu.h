#pragma once
// The pause screen over a paused run: resume into the 3-2-1 countdown, or give the run up and
// go to the end-of-run screen. The mission panel shows over it with its buttons hidden.
#include "platform/scene.h"

namespace lm {

class AudioManager;
class DeathMenu;
class InGameScoreManager;
class MissionManager;
class PlayerController;
class ResumeMenu;

class PauseMenu : public Component {
public:
    SceneObject* pauseUI = nullptr;

    PlayerController* playerController = nullptr;
    ResumeMenu* resumeMenu = nullptr;
    AudioManager* audioManager = nullptr;
    DeathMenu* deathMenu = nullptr;
    MissionManager* missionManager = nullptr;
    InGameScoreManager* inGameScoreManager = nullptr;

    // Leaves the pause screen into the countdown.
    void resumeGame();
    // Closes the run and shows the end-of-run screen.
    void tomenuGame();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PauseMenu"; }
    void fields(Fields& f) override { f("pauseUI", pauseUI); }

private:
    // The mission panel's six buttons come back when the pause screen is left; the daily
    // mission's two only while that mission is open.
    void showMissionButtons();
};

}  // namespace lm
