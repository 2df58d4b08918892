#pragma once
// The title screen shown between runs: the run button, the world selector (one picture per
// world, stepped with the up and down arrows), the doors to the shop, the customisation screen,
// the gallery, the make-candy screen and the exit question, sharing and rating the game (a
// phone's share sheet and store app; on the desktop the store's web page, and the link copied
// with a short note), and the frame-rate readout. It hides the loading cover shortly after launch
// and answers the back key with the exit question.
//
// Its tutorial door switches to the tutorial's own course and camera; at the first launch the
// tutorial opens and starts by itself.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

class AudioManager;
class Camera;
class GameManagerTut;
class PlayerControllerTut;
class TutorialMenu;
class CustomizeMenu;
class ExitMenu;
class GalleryMenu;
class GameManager;
class MakeCandyMenu;
class MissionManager;
class ShopMenu;
class UiButton;
class UiImage;
class UiText;
class WorldManager;

class MainMenu : public Component {
public:
    // ---- scene data
    SceneObject* mainUI = nullptr;
    SceneObject* scoreUI = nullptr;
    SceneObject* loadingUI = nullptr;
    // The world selector's pictures in world order; the last one is a preview of worlds to come
    // and is never applied as a world.
    std::vector<SceneObject*> worldsObjs;
    UiButton* upBtn = nullptr;
    UiButton* downBtn = nullptr;
    SceneObject* fpsText = nullptr;
    // The game's camera and the tutorial's, everything that belongs to the tutorial, and its
    // player and manager.
    Camera* mainCamera = nullptr;
    Camera* mainCameraTut = nullptr;
    SceneObject* tutorialAll = nullptr;
    PlayerControllerTut* playerControllerTut = nullptr;
    GameManagerTut* gameManagerTut = nullptr;
    // Configuration: the store app's page opened by the rate button on a phone, and the store's
    // web page, shared from a phone and opened or copied on the desktop.
    std::string rateAppLink;
    std::string shareAppLink;
    // The short note that the link was copied, and how long it shows (it fades out over the last
    // third).
    SceneObject* linkCopiedUI = nullptr;
    float linkCopiedSec = 1.8f;

    // ---- state
    int worldSelectedSG = 0;
    bool firstTimeAppOpen = true;
    float linkCopiedLeft = 0;  // seconds the note has left to show

    // ---- collaborators
    GameManager* gameManager = nullptr;
    MissionManager* missionManager = nullptr;
    AudioManager* audioManager = nullptr;
    WorldManager* worldManager = nullptr;
    ExitMenu* exitMenu = nullptr;
    GalleryMenu* galleryMenu = nullptr;
    MakeCandyMenu* makeCandyMenu = nullptr;
    CustomizeMenu* customizeMenu = nullptr;
    ShopMenu* shopMenu = nullptr;
    TutorialMenu* tutorialMenu = nullptr;  // none in a scene without the tutorial

    // ---- button handlers
    // Hides the main screen, the counter panel and the mission panel, then prepares the run
    // (the boost screen opens).
    void runButton();
    void UpBtn();
    void DownBtn();
    // Opens the shop on its clothing screen.
    void shopBtn();
    void makeCandyBtn();
    // Opens the customisation screen over the world (the first launch's tutorial leads here too).
    void customizeBtn();
    void galleryBtn();
    // Switches to the tutorial: its camera, its course and its start screen.
    void tutorialBtn();
    void exitBtn();
    void shareApp();
    void rateApp();
    void showFps();

    Routine LateStart();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "MainMenu"; }
    void fields(Fields& f) override;

private:
    void hideMainScreen();
    void showPicture(int index, bool shown);
    // Applies the picture's world when it is unlocked and not the world in play.
    void chooseWorld(int index);
    void showLinkCopied();
    void fadeLinkCopied(float unscaledDt);
    void setLinkCopiedAlpha(float a);

    UiImage* linkCopiedPill_ = nullptr;
    UiText* linkCopiedText_ = nullptr;
    float pillAlpha_ = 1, textAlpha_ = 1;
};

}  // namespace lm
