#pragma once
// The 3-2-1 countdown between the pause screen and the running game. The game time stands
// still throughout, so it counts on the unscaled frame time: 1.5 per second from 3, two
// seconds in all. After its first third of a second the back key and its pause button go back
// to the pause screen.
#include "platform/scene.h"

namespace lm {

class AudioManager;
class InGameScoreManager;
class MissionManager;
class PauseMenu;
class PlayerController;
class UiText;

class ResumeMenu : public Component {
public:
    SceneObject* resumeUI = nullptr;
    UiText* counterDown = nullptr;
    float counterNumber = 3;
    float counterNumberCode = 3;

    PlayerController* playerController = nullptr;
    InGameScoreManager* inGameScoreManager = nullptr;
    PauseMenu* pauseMenu = nullptr;
    AudioManager* audioManager = nullptr;
    MissionManager* missionManager = nullptr;

    // The countdown screen's pause button: back to the pause screen, once the countdown has
    // run for a third of a second.
    void pauseBtn();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "ResumeMenu"; }
    void fields(Fields& f) override;

private:
    bool mayGoBack() const;
    void backToPause();
};

}  // namespace lm
