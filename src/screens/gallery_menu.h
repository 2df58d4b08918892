#pragma once
// The gallery opened from the title screen: a row of cards, each with a get button that goes
// away once pressed.
#include <vector>

#include "platform/scene.h"

namespace lm {

class AudioManager;
class MainMenu;
class MissionManager;

class GalleryMenu : public Component {
public:
    SceneObject* galleryUI = nullptr;
    std::vector<SceneObject*> getBtns;

    AudioManager* audioManager = nullptr;
    MainMenu* mainMenu = nullptr;
    MissionManager* missionManager = nullptr;

    // Closes the gallery and shows the main screen and the mission panel again.
    void exitMenu();
    // Hides get button number btnNumber.
    void getBtn(int btnNumber);

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "GalleryMenu"; }
    void fields(Fields& f) override {
        f("galleryUI", galleryUI);
        f("getBtns", getBtns);
    }
};

}  // namespace lm
