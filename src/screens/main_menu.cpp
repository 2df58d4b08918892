/*
 * Drives the title screen by showing and hiding panels that belong to other menus, which
 * sceneStart() finds by name before any button handler may run. Opening a side screen shows its
 * panel and hides the main one; those screens undo this themselves when they close. The world
 * selector keeps its position in worldSelectedSG, separate from the world in play, and update()
 * sets the arrows from it each frame. The copied-link note is a small timer: showLinkCopied()
 * starts it and update() runs it down.
 */
#include "screens/main_menu.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/saved_keys.h"
#include "course/world_manager.h"
#include "platform/camera.h"
#include "platform/particle_emitter.h"
#include "platform/prefs_store.h"
#include "platform/system.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/customize_menu.h"
#include "progression/mission_manager.h"
#include "progression/shop_menu.h"
#include "screens/audio_manager.h"
#include "screens/exit_menu.h"
#include "screens/gallery_menu.h"
#include "screens/make_candy_menu.h"
#include "screens/screen_kit.h"
#include "tutorial/game_manager_tut.h"
#include "tutorial/player_controller_tut.h"
#include "tutorial/tutorial_menu.h"

namespace lm {

namespace {
constexpr auto setShown = ScreenKit::setShown;

// Finds an object by name and returns its T component. It serves the collaborators that the
// handlers use without a null check.
template <class T>
T* need(Scene& s, const char* name) {
    return s.require(name).get<T>();
}
}  // namespace

void MainMenu::sceneStart() {
    Scene& s = scene();
    makeCandyMenu = need<MakeCandyMenu>(s, "MakeCandyMenu");
    audioManager = need<AudioManager>(s, "AudioManager");
    worldManager = need<WorldManager>(s, "WorldManager");
    galleryMenu = need<GalleryMenu>(s, "GalleryMenu");
    gameManager = need<GameManager>(s, "GameManager");
    missionManager = need<MissionManager>(s, "MissionManager");
    exitMenu = need<ExitMenu>(s, "ExitMenu");
    customizeMenu = need<CustomizeMenu>(s, "CustomizeMenu");
    shopMenu = need<ShopMenu>(s, "ShopMenu");
    // The tutorial is looked up with find() because a scene may lack it; LateStart() and
    // tutorialBtn() test the pointer before using it.
    if (SceneObject* o = s.find("TutorialMenu")) tutorialMenu = o->get<TutorialMenu>();

    const PrefsStore* store = s.service<PrefsStore>();
    worldSelectedSG = WorldManager::savedWorld(store);
    for (auto* w : worldsObjs) w->hide();
    // Without a store the launch counts as the first one. This class only reads the flag.
    firstTimeAppOpen = store ? saved::getFlag(*store, keys::firstTimeAppOpen, true) : true;
    if (linkCopiedUI) {
        linkCopiedPill_ = linkCopiedUI->get<UiImage>();
        linkCopiedText_ = linkCopiedUI->getInChildren<UiText>();
        // The alphas set in the scene are kept as full strength, because the fade overwrites
        // color.a with a fraction of them.
        if (linkCopiedPill_) pillAlpha_ = linkCopiedPill_->color.a;
        if (linkCopiedText_) textAlpha_ = linkCopiedText_->color.a;
    }
    startRoutine("LateStart", LateStart());
}

Routine MainMenu::LateStart() {
    co_await waitSeconds(1.0);
    // The first launch goes through the same door as the tutorial button and then presses start.
    // The loading cover is still up at this point and goes 0.1 s later, so the change of camera
    // and course happens behind it.
    if (firstTimeAppOpen && tutorialMenu) {
        tutorialBtn();
        tutorialMenu->startBtn();
    } else {
        setShown(tutorialAll, false);
    }
    co_await waitSeconds(0.1);
    setShown(loadingUI, false);
}

void MainMenu::update(float) {
    // Unscaled time lets the note fade even while the game time stands still.
    fadeLinkCopied(scene().time().unscaledDeltaTime);
    const int last = int(worldsObjs.size()) - 1;
    // Each arrow disappears at its end of the list: with four pictures, up is hidden at 0 and down
    // at 3.
    if (upBtn) setShown(&upBtn->object(), worldSelectedSG != 0);
    if (downBtn) setShown(&downBtn->object(), worldSelectedSG != last);

    ScreenKit::backKeyExitsLater(*this, mainUI, *audioManager, "exitBtn", [this] { exitBtn(); });
}

// The counter panel stays up here; handlers that want it gone hide scoreUI themselves.
void MainMenu::hideMainScreen() {
    setShown(mainUI, false);
    setShown(missionManager->missionUI, false);
}

void MainMenu::runButton() {
    setShown(mainUI, false);
    setShown(scoreUI, false);
    setShown(missionManager->missionUI, false);
    gameManager->justBeforeRun();
}

void MainMenu::showPicture(int index, bool shown) {
    if (index >= 0 && size_t(index) < worldsObjs.size()) setShown(worldsObjs[size_t(index)], shown);
}

// A locked world changes nothing in play, though its picture is already on show, so the selector
// can point at a world other than the current one. The range check must come first, as it guards
// the index into worldFlags.
void MainMenu::chooseWorld(int index) {
    if (index < 0 || index >= WorldManager::kWorlds) return;
    if (worldManager->worldFlags[size_t(index)] && index != worldManager->worldNumber) worldManager->changeWorld(index);
}

void MainMenu::UpBtn() {
    if (worldSelectedSG < 1) return;
    showPicture(worldSelectedSG, false);
    worldSelectedSG -= 1;
    showPicture(worldSelectedSG, true);
    chooseWorld(worldSelectedSG);
}

void MainMenu::DownBtn() {
    const int last = int(worldsObjs.size()) - 1;
    if (worldSelectedSG >= last) return;
    showPicture(worldSelectedSG, false);
    worldSelectedSG += 1;
    showPicture(worldSelectedSG, true);
    // The last picture is only a preview: with four pictures, stepping from 2 to 3 shows it and
    // leaves the world in play alone.
    if (worldSelectedSG != last) chooseWorld(worldSelectedSG);
}

void MainMenu::shopBtn() {
    setShown(shopMenu->shopUI, true);
    shopMenu->clothesBtnClick();
    hideMainScreen();
}

void MainMenu::makeCandyBtn() {
    setShown(makeCandyMenu->makeCandyUI, true);
    hideMainScreen();
}

void MainMenu::customizeBtn() {
    setShown(customizeMenu->customizeUI, true);
    hideMainScreen();
}

void MainMenu::galleryBtn() {
    setShown(galleryMenu->galleryUI, true);
    hideMainScreen();
}

void MainMenu::tutorialBtn() {
    // Leaving before the cameras are touched keeps the game's own camera on in a scene without a
    // tutorial.
    if (!tutorialMenu) return;
    if (mainCamera) mainCamera->enabled = false;
    if (mainCameraTut) mainCameraTut->enabled = true;
    setShown(tutorialAll, true);
    // The effect is stopped and emptied before the tutorial screen shows, so no particles from
    // earlier are left in view.
    if (playerControllerTut && playerControllerTut->powerupExplodeTutPS) {
        playerControllerTut->powerupExplodeTutPS->stop();
        playerControllerTut->powerupExplodeTutPS->clear();
    }
    setShown(tutorialMenu->tutorialUI, true);
    setShown(mainUI, false);
    setShown(missionManager->missionUI, false);
    setShown(scoreUI, false);
}

void MainMenu::exitBtn() {
    setShown(exitMenu->exitUI, true);
    hideMainScreen();
    setShown(scoreUI, false);
}

void MainMenu::shareApp() {
    System* system = scene().service<System>();
    if (!system) return;
    if (system->isPhone()) {
        // A phone layout that is not running on a device shares nothing, and does not fall back to
        // the clipboard either.
        if (system->onDevice()) system->share("Lollimere", shareAppLink, "Share Lollimere via");
        return;
    }
    // The note appears only when the copy succeeded.
    if (system->copyToClipboard(shareAppLink)) showLinkCopied();
}

void MainMenu::rateApp() {
    System* system = scene().service<System>();
    if (system) system->openLink(system->isPhone() ? rateAppLink : shareAppLink);
}

void MainMenu::showLinkCopied() {
    if (!linkCopiedUI) return;
    // Copying again while the note is up restarts its full time and brings it back to full
    // strength, even in the middle of a fade.
    linkCopiedLeft = linkCopiedSec;
    setLinkCopiedAlpha(1);
    setShown(linkCopiedUI, true);
}

// The note stands for two thirds of its time, then fades out.
void MainMenu::fadeLinkCopied(float unscaledDt) {
    if (!(linkCopiedLeft > 0)) return;
    linkCopiedLeft -= unscaledDt;
    if (linkCopiedLeft <= 0) {
        linkCopiedLeft = 0;
        setShown(linkCopiedUI, false);
        return;
    }
    const float fade = linkCopiedSec / 3;
    // With 1.8 s in all, the fade takes 0.6 s: the factor stays at 1 until 0.6 s are left and is
    // 0.5 at 0.3 s. The test on fade avoids dividing by zero.
    setLinkCopiedAlpha(fade > 0 ? std::min(1.0f, linkCopiedLeft / fade) : 1.0f);
}

void MainMenu::setLinkCopiedAlpha(float a) {
    if (linkCopiedPill_) linkCopiedPill_->color.a = pillAlpha_ * a;
    if (linkCopiedText_) linkCopiedText_->color.a = textAlpha_ * a;
}

void MainMenu::showFps() {
    if (fpsText) fpsText->setShown(!fpsText->shownSelf());
}

// The collaborators are not listed, since sceneStart() looks them up by name.
void MainMenu::fields(Fields& f) {
    f("mainUI", mainUI);
    f("scoreUI", scoreUI);
    f("loadingUI", loadingUI);
    f("worldsObjs", worldsObjs);
    f("upBtn", upBtn);
    f("downBtn", downBtn);
    f("fpsText", fpsText);
    f("mainCamera", mainCamera);
    f("mainCameraTut", mainCameraTut);
    f("tutorialAll", tutorialAll);
    f("playerControllerTut", playerControllerTut);
    f("gameManagerTut", gameManagerTut);
    f("rateAppLink", rateAppLink, Data);
    f("shareAppLink", shareAppLink, Data);
    f("linkCopiedUI", linkCopiedUI);
    f("linkCopiedSec", linkCopiedSec, Data);
    f("linkCopiedLeft", linkCopiedLeft);
    f("worldSelectedSG", worldSelectedSG);
    f("firstTimeAppOpen", firstTimeAppOpen);
}

}  // namespace lm
