#pragma once
// The title screen. This holds what the run's start and the scene's start-up touch: the panels,
// the world pictures, the run button and the late start that hides the loading cover. The world
// selector, the side screens and the back key come with the title screen itself.
#include <vector>

#include "platform/scene.h"

namespace lm {

class GameManager;
class MissionManager;

class MainMenu : public Component {
public:
    SceneObject* mainUI = nullptr;
    SceneObject* scoreUI = nullptr;
    SceneObject* loadingUI = nullptr;
    std::vector<SceneObject*> worldsObjs;
    int worldSelectedSG = 0;

    GameManager* gameManager = nullptr;
    MissionManager* missionManager = nullptr;

    // Run button: hides the main screen, the counter panel and the mission panel, then prepares
    // the run (the boost screen opens).
    void runButton();
    Routine LateStart();

    void sceneStart() override;
    const char* typeName() const override { return "MainMenu"; }
    void fields(Fields& f) override;
};

}  // namespace lm
