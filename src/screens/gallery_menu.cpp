/*
 * Runs the gallery panel, which the back key or exitMenu() closes in favour of the title screen.
 */
#include "screens/gallery_menu.h"

#include "screens/screen_kit.h"

namespace lm {

void GalleryMenu::sceneStart() {
    ScreenKit::findSideScreenCollaborators(scene(), audioManager, mainMenu, missionManager);
}

void GalleryMenu::update(float) {
    if (ScreenKit::backKeyCloses(*this, galleryUI, *audioManager)) exitMenu();
}

void GalleryMenu::exitMenu() {
    ScreenKit::setShown(galleryUI, false);
    ScreenKit::showMainScreen(*mainMenu, *missionManager);
}

void GalleryMenu::getBtn(int btnNumber) {
    // A number outside the list is ignored; no method here shows a hidden button again.
    if (btnNumber >= 0 && size_t(btnNumber) < getBtns.size()) ScreenKit::setShown(getBtns[size_t(btnNumber)], false);
}

}  // namespace lm
