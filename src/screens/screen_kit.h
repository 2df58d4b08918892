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
    // A back key went down this frame and `owner` is the first to act on it: the press is now
    // the owner's, so no other screen answers it, neither as it goes down nor as it is let go.
    static bool takeBackPress(Input& in, const void* owner);
    // A back key went up this frame and its press was taken by `owner`.
    static bool backReleasedFor(const Input& in, const void* owner) {
        return (in.getKeyUp(kEscape) && in.keyPressOwner(kEscape) == owner) ||
               (in.getKeyUp(kV) && in.keyPressOwner(kV) == owner);
    }

    // While the screen is up, the back key going down plays the button click and its release
    // calls `exit` 0.1 s later as the owner's deferred call `name`, provided the screen is still
    // up then (a button pressed in between has already taken the player elsewhere). Only the
    // release of a press this screen took counts: a press that closed another screen (or went
    // down before this screen came up) ends without effect here.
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
    // While the screen is up, the back key going down plays the click and is taken by `owner`;
    // true when it did (the screen then closes at once).
    static bool backKeyCloses(Component& owner, const SceneObject* screen, AudioManager& audio);
};

template <class Exit>
void ScreenKit::backKeyExitsLater(Component& owner, const SceneObject* screen, AudioManager& audio,
                                  std::string_view name, Exit exit) {
    if (!screen || !screen->active()) return;
    Input& in = owner.scene().input();
    if (takeBackPress(in, &owner)) audio.playBtnClick();
    if (backReleasedFor(in, &owner))
        owner.invokeLater(name, 0.1, [screen, exit] {
            if (screen->active()) exit();
        });
}

}  // namespace lm
