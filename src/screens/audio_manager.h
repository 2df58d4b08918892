/*
 * Declares the audio component that other components find in the scene and ask for sounds by name.
 * Its source pointers are null until sceneStart looks them up, so a request made earlier plays
 * nothing. The two flags are consulted when a sound or track is to start, and the mute methods are
 * the way to change them, since these also update the icons and the saved settings.
 */
#pragma once
// Every sound effect by name, one music track per world, the footstep loop, and the two user
// settings (sound effects on or off, music on or off) with their toggle icons.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class AudioSource;
class UiImage;

class AudioManager : public Component {
public:
    AudioSource* coinSound = nullptr;
    // Points to the variant chosen last, as lostSound and runSound do.
    AudioSource* jumpSound = nullptr;
    AudioSource* insdropSound = nullptr;
    AudioSource* dashSound = nullptr;
    AudioSource* parachuteSound = nullptr;
    AudioSource* deathSound = nullptr;
    AudioSource* lostSound = nullptr;
    AudioSource* taffySound = nullptr;
    AudioSource* candySound = nullptr;
    AudioSource* powerupSound = nullptr;
    AudioSource* medicineSound = nullptr;
    AudioSource* rockHitSound = nullptr;
    AudioSource* damageSound = nullptr;
    AudioSource* btnSound = nullptr;
    AudioSource* hatSound = nullptr;
    AudioSource* maskSound = nullptr;
    AudioSource* rewardSound = nullptr;
    AudioSource* runSound = nullptr;
    AudioSource* groundedSound = nullptr;
    AudioSource* dropSound = nullptr;
    AudioSource* powerupendSound = nullptr;
    AudioSource* magicpoofSound = nullptr;
    AudioSource* footstepSound = nullptr;
    AudioSource* worldMusic = nullptr;

    // Indexed by the argument of playWorldMusic.
    std::vector<std::string> worldMusicClips;
    UiImage* musicImage = nullptr;
    UiImage* soundImage = nullptr;
    UiImage* musicPauseImage = nullptr;
    UiImage* soundPauseImage = nullptr;
    // -1 stands for no sprite; an icon is then left unchanged.
    SpriteId musiconImageSprite = -1, musicoffImageSprite = -1, soundonImageSprite = -1, soundoffImageSprite = -1;

    // Both are replaced by the saved settings in sceneStart.
    bool worldMusicFlag = true;
    bool soundFlag = true;

    void playSound(std::string_view soundName);
    void playBtnClick();
    void playWorldMusic(int i);
    void playFootstepSound();
    void stopFootstepSound();
    void muteWorldMusic();
    void muteSound();

    void sceneStart() override;
    const char* typeName() const override { return "AudioManager"; }
    void fields(Fields& f) override;

private:
    // Null when the scene has no object of that name.
    AudioSource* source(const char* objectName) const;
    // Picks among the numbers 0 to count - 1 added to the prefix.
    AudioSource* variant(const char* prefix, int count);
    void showMusicIcons();
    void showSoundIcons();
    static void play(AudioSource* s);
};

}  // namespace lm
