#pragma once
// Sound: clips made by the synthesiser at launch, sound sources on scene objects, and the audio
// system that plays them through the sound device or, headless, through a silent mixer that
// keeps exactly the same state (a source plays for its clip's length, or until stopped when
// looping), so tests and the driver can tell what sounded.
//
//   Scene scene;
//   AudioSystem audio(scene, AudioSystem::Output::Device);  // after the scene, destroyed before it
//   audio.loadAll(assetDir / "audio", [](float done) { /* loading cover */ });
//   auto* jump = scene.create("jumpSound0").add<AudioSource>("jump0");
//   jump->play();
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/sound_journal.h"
#include "platform/sound_synth.h"

namespace lm {

class Mixer;
class AudioSystem;

// A named sound: interleaved stereo 16-bit samples at kAudioSampleRate. A clip can be made with
// its length known and its samples rendered on first use (music without a sound device).
class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples);
    AudioClip(std::string name, size_t frames, std::function<std::vector<int16_t>()> render);
    // A clip whose samples are being made elsewhere (a thread of its own): `done` tells whether
    // they are there, `render` takes them.
    AudioClip(std::string name, size_t frames, std::function<std::vector<int16_t>()> render,
              std::function<bool()> done);

    const std::string& name() const { return name_; }
    size_t frames() const { return frames_; }
    double lengthSec() const { return double(frames_) / kAudioSampleRate; }
    bool rendered() const { return !render_; }
    // Whether samples() can answer without waiting for its samples to be made.
    bool ready() const { return !render_ || !done_ || done_(); }
    const std::vector<int16_t>& samples() const;  // renders now if it has not been yet

private:
    std::string name_;
    size_t frames_;
    mutable std::vector<int16_t> samples_;
    mutable std::function<std::vector<int16_t>()> render_;
    mutable std::function<bool()> done_;
};

// A sound source on a scene object ("jumpSound0", "WorldMusic"). `clip` names the clip to play;
// a change takes effect at the next play(). `loop` is read when play() starts the sound; `volume`
// and `mute` apply at once, also to a sound already playing. Every play records the object's
// name in the sound journal. Hiding the object stops the sound; a hidden source does not play.
class AudioSource final : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName, bool looping = false) : clip(std::move(clipName)), loop(looping) {}
    ~AudioSource() override;

    std::string clip;
    bool loop = false;
    float volume = 1;
    bool mute = false;

    void play();  // starts the clip from the beginning, also when it is already playing
    void stop();
    bool isPlaying() const { return playing_; }
    // The clip that is playing (or played last), and for how long it has played.
    const AudioClip* playingClip() const { return current_; }
    double playedSec() const { return elapsed_; }

    void activeChanged(bool nowActive) override;

private:
    friend class AudioSystem;
    AudioSystem* system();

    AudioSystem* system_ = nullptr;
    const AudioClip* current_ = nullptr;
    std::string resolvedName_;  // the name `current_` was found under
    bool playing_ = false;
    bool looping_ = false;
    bool warned_ = false;
    double elapsed_ = 0;  // unscaled seconds played
    int64_t startFrame_ = 0;
    int channel_ = -1;
    float appliedVolume_ = -1;
};

class AudioSystem final : public Subsystem, public SoundJournal {
public:
    enum class Output {
        Silent,  // headless: no device, same state
        Device,  // the sound device; without one, falls back to Silent with one message on stderr
    };

    // Adds itself to the scene's frame loop and provides itself as the scene's AudioSystem and
    // SoundJournal services. Create it after the scene and destroy it before the scene.
    AudioSystem(Scene& scene, Output output);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Reads audioDir/effects.json (one clip per entry) and every audioDir/music/*.json (one clip
    // per file, named after the file: "world0") and renders them: effects always, music on worker
    // threads when there is a sound device, otherwise when its samples are first asked for (the
    // silent mixer only needs lengths). `progress` is called on this thread with the fraction
    // done, from 0 to 1. A bad definition throws AudioDefinitionError naming the file and the
    // entry, and loads nothing.
    void loadAll(const std::filesystem::path& audioDir, const std::function<void(float)>& progress = {});
    // Adds a clip made elsewhere. Throws std::invalid_argument when the name is taken.
    const AudioClip& addClip(AudioClip clip);
    const AudioClip* clip(std::string_view name) const;
    std::vector<std::string> clipNames() const;
    // Seconds the last loadAll took.
    double loadSeconds() const { return loadSeconds_; }

    bool hasDevice() const;
    size_t playingCount() const { return playing_.size(); }

    // The journal is kept by default; a windowed session that never takes it may switch it off.
    void keepJournal(bool keep);
    void takePlayed(std::vector<std::string>& out) override;

    // Frame hooks: playing time advances at the start of each frame by the unscaled frame time;
    // volume and mute changes reach the device at the end of the frame.
    void onInput(Scene& scene) override;
    void onFrameEnd(Scene& scene) override;

private:
    friend class AudioSource;
    void enrol(AudioSource& source);
    void forget(AudioSource& source);
    void play(AudioSource& source);
    void stop(AudioSource& source);
    const AudioClip* resolve(AudioSource& source) const;
    static float audibleVolume(const AudioSource& source);

    Scene& scene_;
    // The thread making the music tracks (with a device); waited for when the system goes.
    std::future<void> musicThread_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;  // outlives mixer_
    std::unique_ptr<Mixer> mixer_;
    std::vector<AudioSource*> sources_;  // every source that has asked for this system
    std::vector<AudioSource*> playing_;
    std::vector<const std::string*> played_;  // object names; objects live as long as the scene
    bool keepJournal_ = true;
    int nextChannel_ = 0;
    double loadSeconds_ = 0;
};

// The sound sources of the game's scene: scene-object name, clip, looping. The music source
// "WorldMusic" starts without a clip; it gets one of kWorldMusicClips per world.
struct SoundSourceEntry {
    const char* object;
    const char* clip;
    bool loop;
};
extern const std::array<SoundSourceEntry, 29> kSoundSources;
extern const std::array<const char*, 5> kWorldMusicClips;

}  // namespace lm
