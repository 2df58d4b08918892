#pragma once
// The make-candy screen opened from the title screen. Its add-item and cook buttons are on show
// but offer nothing yet: recipes are not part of the game so far.
#include "platform/scene.h"

namespace lm {

class AudioManager;
class MainMenu;
class MissionManager;

class MakeCandyMenu : public Component {
public:
    SceneObject* makeCandyUI = nullptr;

    AudioManager* audioManager = nullptr;
    MainMenu* mainMenu = nullptr;
    MissionManager* missionManager = nullptr;

    // Closes the screen and shows the main screen and the mission panel again.
    void exitMenu();
    // No effect.
    void addItem() {}
    // No effect.
    void cookBtn() {}

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "MakeCandyMenu"; }
    void fields(Fields& f) override { f("makeCandyUI", makeCandyUI); }
};

}  // namespace lm
