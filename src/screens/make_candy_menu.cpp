/*
 * Runs the make-candy panel: the back key or exitMenu() hides it and returns to the title screen
 * through the collaborators sceneStart() found.
 */
#include "screens/make_candy_menu.h"

#include "screens/screen_kit.h"

namespace lm {

void MakeCandyMenu::sceneStart() {
    ScreenKit::findSideScreenCollaborators(scene(), audioManager, mainMenu, missionManager);
}

void MakeCandyMenu::update(float) {
    if (ScreenKit::backKeyCloses(*this, makeCandyUI, *audioManager)) exitMenu();
}

void MakeCandyMenu::exitMenu() {
    ScreenKit::setShown(makeCandyUI, false);
    ScreenKit::showMainScreen(*mainMenu, *missionManager);
}

}  // namespace lm
