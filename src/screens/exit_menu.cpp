/*
 * Answers the quit question: yes asks the platform's System service to quit, no hides the panel
 * and brings the title screen back.
 */
#include "screens/exit_menu.h"

#include "platform/system.h"
#include "progression/mission_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_kit.h"

namespace lm {

void ExitMenu::sceneStart() {
    ScreenKit::findSideScreenCollaborators(scene(), audioManager, mainMenu, missionManager);
}

void ExitMenu::yesBtn() {
    if (System* system = scene().service<System>()) system->quit();
}

void ExitMenu::noBtn() {
    ScreenKit::setShown(exitUI, false);
    ScreenKit::showMainScreen(*mainMenu, *missionManager);
    // MainMenu::exitBtn() hid this panel too, so it must come back.
    ScreenKit::setShown(mainMenu->scoreUI, true);
}

}  // namespace lm
