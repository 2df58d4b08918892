#pragma once
// Opening and leaving the tutorial: its start screen (opened from the title screen's door), the
// start of the tutorial run, and the way back to the title screen. The first time the tutorial
// is left, the game marks its first launch as done and opens the customisation screen once.
#include <vector>

#include "platform/scene.h"

namespace lm {

class AudioManager;
class Camera;
class GameManagerTut;
class MainMenu;
class MissionManager;
class PlayerControllerTut;

class TutorialMenu : public Component {
public:
    // ---- scene references (wired by scene assembly)
    SceneObject* tutorialUI = nullptr;         // the start screen
    SceneObject* tutorialControlUI = nullptr;  // the tutorial's action buttons
    Camera* mainCameraTut = nullptr;
    GameManagerTut* gameManagerTut = nullptr;
    PlayerControllerTut* playerControllerTut = nullptr;
    // What tells a keyboard player which key does what; hidden on a phone.
    std::vector<SceneObject*> keyHints;

    // ---- collaborators, found at scene start by name
    Camera* mainCamera = nullptr;
    MainMenu* mainMenu = nullptr;
    AudioManager* audioManager = nullptr;
    MissionManager* missionManager = nullptr;

    void startBtn();
    void exitBtn();
    void exitTutorial();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "TutorialMenu"; }
    void fields(Fields& f) override;
};

// The tutorial's pause screen: resume, start the lessons again, or leave. It runs on unscaled
// time, since the game stands still under it.
class TutorialPauseMenu : public Component {
public:
    SceneObject* tutorialPauseUI = nullptr;
    SceneObject* tutorialControlUI = nullptr;
    Camera* mainCameraTut = nullptr;
    GameManagerTut* gameManagerTut = nullptr;
    PlayerControllerTut* playerControllerTut = nullptr;

    bool resumeFlag = false;
    float resumeCounter = 0;  // seconds, unscaled

    AudioManager* audioManager = nullptr;
    TutorialMenu* tutorialMenu = nullptr;

    void resumeBtn();
    void restartBtn();
    void exitBtn();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "TutorialPauseMenu"; }
    void fields(Fields& f) override;
};

}  // namespace lm
