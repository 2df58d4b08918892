/*
 * Plays sound effects by name and runs the music and the footstep loop, all subject to two saved
 * settings. sceneStart finds the audio sources by the names of their scene objects and loads the
 * settings; playSound then maps a short name to one of those sources or draws a random variant.
 * soundFlag decides whether effects and footsteps may start, worldMusicFlag whether music may. The
 * mute methods flip a setting, redraw its icons and save it. A source that was not found stays
 * null and is passed over in silence.
 */
#include "screens/audio_manager.h"

#include <string>

#include "core/saved_keys.h"
#include "platform/audio.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

namespace {
// A negative sprite id means none was assigned, and the icon then keeps the picture it has.
void setIcon(UiImage* img, SpriteId sprite) {
    if (img && sprite >= 0) img->sprite = sprite;
}
}  // namespace

AudioSource* AudioManager::source(const char* objectName) const {
    SceneObject* o = scene().find(objectName);
    return o ? o->get<AudioSource>() : nullptr;
}

void AudioManager::sceneStart() {
    // Jump, lost and run have several variants; number 0 is only a first value that playSound
    // replaces whenever it plays one of them.
    jumpSound = source("jumpSound0");
    dashSound = source("dashSound");
    parachuteSound = source("parachuteSound");
    insdropSound = source("insdropSound");
    deathSound = source("deathSound");
    lostSound = source("lostSound0");
    coinSound = source("coinSound");
    taffySound = source("taffySound");
    candySound = source("candySound");
    powerupSound = source("powerupSound");
    medicineSound = source("medicineSound");
    rockHitSound = source("rockHitSound");
    damageSound = source("damageSound");
    btnSound = source("btnSound");
    hatSound = source("hatSound");
    maskSound = source("maskSound");
    rewardSound = source("rewardSound");
    runSound = source("runSound0");
    groundedSound = source("groundedSound");
    dropSound = source("dropSound");
    powerupendSound = source("powerupendSound");
    magicpoofSound = source("magicpoofSound");
    worldMusic = source("WorldMusic");
    footstepSound = source("footstepSound");

    PrefsStore* store = scene().service<PrefsStore>();
    // Without a store both settings are on.
    worldMusicFlag = store ? saved::getFlag(*store, keys::worldMusicFlag, true) : true;
    // The icons are touched only when the setting is off, so the pictures placed in the scene must
    // be those of the on state.
    if (!worldMusicFlag) showMusicIcons();
    soundFlag = store ? saved::getFlag(*store, keys::soundFlag, true) : true;
    if (!soundFlag) showSoundIcons();
}

void AudioManager::play(AudioSource* s) {
    if (s) s->play();
}

// The variants of a sound ("jumpSound0".."jumpSound2") are looked up when they are chosen.
AudioSource* AudioManager::variant(const char* prefix, int count) {
    // The upper bound is exclusive: a count of 3 draws 0, 1 or 2. A count above the number of
    // sources in the scene would sometimes pick a missing one and play nothing.
    int i = scene().random().rangeInt(0, count);
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", prefix, i);
    return source(name);
}

void AudioManager::playSound(std::string_view name) {
    // With effects off nothing below happens, not even the stopping of the damage sound.
    if (!soundFlag) return;
    if (name == "jump") {
        // The choice is kept in the member, which therefore points to the variant played last.
        jumpSound = variant("jumpSound", 3);
        play(jumpSound);
    } else if (name == "run") {
        runSound = variant("runSound", 3);
        play(runSound);
    } else if (name == "lost") {
        lostSound = variant("lostSound", 2);
        play(lostSound);
    } else if (name == "death") {
        // A hit that kills may have just started the damage sound; it is cut so that the death
        // sound is heard alone.
        if (damageSound && damageSound->isPlaying()) damageSound->stop();
        play(deathSound);
    } else {
        // Each row pairs a name with a member rather than with a source, so the table can be
        // constant while the pointer is read at the moment of playing. A new plain effect needs a
        // member, a lookup in sceneStart and a row here.
        struct Entry {
            const char* name;
            AudioSource* AudioManager::*source;
        };
        static constexpr Entry kTable[] = {
            {"dash", &AudioManager::dashSound},         {"parachute", &AudioManager::parachuteSound},
            {"insdrop", &AudioManager::insdropSound},   {"drop", &AudioManager::dropSound},
            {"grounded", &AudioManager::groundedSound}, {"damage", &AudioManager::damageSound},
            {"rockhit", &AudioManager::rockHitSound},   {"magicpoof", &AudioManager::magicpoofSound},
            {"powerup", &AudioManager::powerupSound},   {"powerupend", &AudioManager::powerupendSound},
            {"candy", &AudioManager::candySound},       {"taffy", &AudioManager::taffySound},
            {"medicine", &AudioManager::medicineSound}, {"coin", &AudioManager::coinSound},
            {"btn", &AudioManager::btnSound},           {"hat", &AudioManager::hatSound},
            {"mask", &AudioManager::maskSound},         {"reward", &AudioManager::rewardSound},
        };
        // A name that matches no row ends the loop without a sound or an error.
        for (const auto& e : kTable)
            if (name == e.name) {
                play(this->*e.source);
                return;
            }
    }
}

void AudioManager::playBtnClick() {
    if (!soundFlag || !btnSound) return;
    // Stopping first makes quick clicks each start the sound from its beginning.
    if (btnSound->isPlaying()) btnSound->stop();
    btnSound->play();
}

void AudioManager::playWorldMusic(int i) {
    if (!worldMusic) return;
    if (worldMusic->isPlaying()) worldMusic->stop();
    // The clip is changed even while music is off, so that muteWorldMusic later starts the right
    // track. An index outside the list keeps the current clip: with three clips, 3 changes
    // nothing.
    if (i >= 0 && size_t(i) < worldMusicClips.size()) worldMusic->clip = worldMusicClips[size_t(i)];
    if (worldMusicFlag) worldMusic->play();
}

// Can be called on every frame of a run, since a loop already playing is left alone.
void AudioManager::playFootstepSound() {
    if (soundFlag && footstepSound && !footstepSound->isPlaying()) footstepSound->play();
}

void AudioManager::stopFootstepSound() {
    // Does not look at soundFlag, so the loop can still be stopped after effects were turned off.
    if (footstepSound && footstepSound->isPlaying()) footstepSound->stop();
}

void AudioManager::showMusicIcons() {
    // The same sprite goes to two images, so both places that show the setting agree.
    SpriteId s = worldMusicFlag ? musiconImageSprite : musicoffImageSprite;
    setIcon(musicImage, s);
    setIcon(musicPauseImage, s);
}

void AudioManager::showSoundIcons() {
    SpriteId s = soundFlag ? soundonImageSprite : soundoffImageSprite;
    setIcon(soundImage, s);
    setIcon(soundPauseImage, s);
}

void AudioManager::muteWorldMusic() {
    if (worldMusicFlag) {
        if (worldMusic) worldMusic->stop();
        worldMusicFlag = false;
    } else {
        if (worldMusic) worldMusic->play();
        worldMusicFlag = true;
    }
    // Comes after the flag has changed, because the icons are chosen from it; the saved value is
    // the new one as well.
    showMusicIcons();
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        saved::setFlag(*store, keys::worldMusicFlag, worldMusicFlag);
        store->flush();
    }
}

void AudioManager::muteSound() {
    soundFlag = !soundFlag;
    showSoundIcons();
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        saved::setFlag(*store, keys::soundFlag, soundFlag);
        store->flush();
    }
}

void AudioManager::fields(Fields& f) {
    f("worldMusicClips", worldMusicClips, Data);
    f("worldMusicFlag", worldMusicFlag);
    f("soundFlag", soundFlag);
    f("jumpSound", jumpSound);
    f("runSound", runSound);
    f("lostSound", lostSound);
    f("worldMusic", worldMusic);
    f("footstepSound", footstepSound);
    f("musicImage", musicImage);
    f("soundImage", soundImage);
    f("musicPauseImage", musicPauseImage);
    f("soundPauseImage", soundPauseImage);
}

}  // namespace lm
