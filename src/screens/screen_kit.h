#pragma once
// What the screens share: the back key, showing and hiding screens, and the small side screens'
// collaborators and their way back to the main screen.
#include <string_view>

#include "platform/input.h"
#include "platform/scene.h"
#include "screens/audio_manager.h"

namespace lm {

class MainMenu;
class MissionManager;

struct ScreenKit {
    // Escape (the device's back button arrives as Escape) and V act alike as the back key.
    static constexpr int kEscape = 27;
    static constexpr int kV = 118;
    static bool backWentDown(const Input& in) { return in.getKeyDown(kEscape) || in.getKeyDown(kV); }
    static bool backWentUp(const Input& in) { return in.getKeyUp(kEscape) || in.getKeyUp(kV); }

    // While the screen is up, the back key going down plays the button click and its release
    // calls `exit` 0.1 s later as the owner's deferred call `name`, provided the screen is still
    // up then (a button pressed in between has already taken the player elsewhere).
    template <class Exit>
    static void backKeyExitsLater(Component& owner, const SceneObject* screen, AudioManager& audio,
                                  std::string_view name, Exit exit);

    // Shows or hides the object, touching it only when that changes something.
    static void setShown(SceneObject* o, bool shown) {
        if (o && o->shownSelf() != shown) o->setShown(shown);
    }

    // The side screens of the title screen find the same three collaborators.
    static void findSideScreenCollaborators(Scene& s, AudioManager*& audio, MainMenu*& mainMenu,
                                            MissionManager*& missions);
    // Shows the main screen and the mission panel again.
    static void showMainScreen(MainMenu& mainMenu, MissionManager& missions);
    // While the screen is up, the back key going down plays the click; true when it did (the
    // screen then closes at once).
    static bool backKeyCloses(const SceneObject* screen, Scene& s, AudioManager& audio);
};

template <class Exit>
void ScreenKit::backKeyExitsLater(Component& owner, const SceneObject* screen, AudioManager& audio,
                                  std::string_view name, Exit exit) {
    if (!screen || !screen->active()) return;
    const Input& in = owner.scene().input();
    if (backWentDown(in)) audio.playBtnClick();
    if (backWentUp(in))
        owner.invokeLater(name, 0.1, [screen, exit] {
            if (screen->active()) exit();
        });
}

}  // namespace lm
