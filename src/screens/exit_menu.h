#pragma once
// The quit question opened from the title screen: yes quits the game, no goes back to the
// title screen.
#include "platform/scene.h"

namespace lm {

class AudioManager;
class MainMenu;
class MissionManager;

class ExitMenu : public Component {
public:
    SceneObject* exitUI = nullptr;

    AudioManager* audioManager = nullptr;
    MainMenu* mainMenu = nullptr;
    MissionManager* missionManager = nullptr;

    void yesBtn();
    void noBtn();

    void sceneStart() override;
    const char* typeName() const override { return "ExitMenu"; }
    void fields(Fields& f) override { f("exitUI", exitUI); }
};

}  // namespace lm
