/*
 * Finds the side screens' collaborators by object name, brings the main screen back, and claims a
 * back key press for one owner, which is how backKeyCloses() keeps other screens from answering
 * it.
 */
#include "screens/screen_kit.h"

#include "progression/mission_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"

namespace lm {

void ScreenKit::findSideScreenCollaborators(Scene& s, AudioManager*& audio, MainMenu*& mainMenu,
                                            MissionManager*& missions) {
    audio = s.require("AudioManager").get<AudioManager>();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    missions = s.require("MissionManager").get<MissionManager>();
}

void ScreenKit::showMainScreen(MainMenu& mainMenu, MissionManager& missions) {
    setShown(mainMenu.mainUI, true);
    setShown(missions.missionUI, true);
}

bool ScreenKit::takeBackPress(Input& in, const void* owner) {
    bool taken = false;
    // The loop goes on after a successful claim, so with both keys down in one frame neither is
    // left over.
    for (int key : {kEscape, kV})
        if (in.getKeyDown(key) && in.claimKeyPress(key, owner)) taken = true;
    return taken;
}

bool ScreenKit::backKeyCloses(Component& owner, const SceneObject* screen, AudioManager& audio) {
    // Visibility is tested first, so a hidden screen claims no press.
    if (!screen || !screen->active() || !takeBackPress(owner.scene().input(), &owner)) return false;
    audio.playBtnClick();
    return true;
}

}  // namespace lm
