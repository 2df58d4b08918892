/*
 * Plays named clips for the sound sources of a scene. Loading turns definition files into clips,
 * with music made on another thread or on first use; a source finds the scene's audio system when
 * first played and enrols with it. The system resolves the clip name, gives the source a mixer
 * channel and then counts playing time itself from the frame clock, so sounds end the same way
 * with or without a device. Input time retires finished sounds, and frame end pumps the mixer and
 * passes on volume changes. Sources and system hold pointers to each other, and whichever dies
 * first clears the link.
 */
#include "platform/audio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>

#include "platform/mixer.h"

namespace lm {

// The size is part of the type: a row too many does not compile, but a row too few leaves an empty
// entry at the end, so change the count along with the rows.
const std::array<SoundSourceEntry, 29> kSoundSources = {{
    {"jumpSound0", "jump0", false},       {"jumpSound1", "jump1", false},
    {"jumpSound2", "jump2", false},       {"runSound0", "run0", false},
    {"runSound1", "run1", false},         {"runSound2", "run2", false},
    {"lostSound0", "lost0", false},       {"lostSound1", "lost1", false},
    {"deathSound", "death", false},       {"dashSound", "dash", false},
    {"parachuteSound", "parachute", false}, {"insdropSound", "insdrop", false},
    {"dropSound", "drop", false},         {"groundedSound", "grounded", false},
    {"damageSound", "damage", false},     {"rockHitSound", "rockhit", false},
    {"magicpoofSound", "magicpoof", false}, {"powerupSound", "powerup", false},
    {"powerupendSound", "powerupend", false}, {"candySound", "candy", false},
    {"taffySound", "taffy", false},       {"medicineSound", "medicine", false},
    {"coinSound", "coin", false},         {"btnSound", "btn", false},
    {"hatSound", "hat", false},           {"maskSound", "mask", false},
    {"rewardSound", "reward", false},     {"footstepSound", "footstep", true},
    {"WorldMusic", "", true},
}};

const std::array<const char*, 5> kWorldMusicClips = {"world0", "world1", "world2", "world3", "world4"};

// ================================================================ AudioClip

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples)
    : name_(std::move(name)), frames_(samples.size() / 2), samples_(std::move(samples)) {}

// The length is given up front, so it can be asked for without rendering anything.
AudioClip::AudioClip(std::string name, size_t frames, std::function<std::vector<int16_t>()> render)
    : name_(std::move(name)), frames_(frames), render_(std::move(render)) {}

AudioClip::AudioClip(std::string name, size_t frames, std::function<std::vector<int16_t>()> render,
                     std::function<bool()> done)
    : name_(std::move(name)), frames_(frames), render_(std::move(render)), done_(std::move(done)) {}

// The first call renders, or waits for the music thread if the track is still being made; later
// calls return the stored samples.
const std::vector<int16_t>& AudioClip::samples() const {
    if (render_) {
        samples_ = render_();
        // Two samples per frame, left and right. Padding with silence or cutting keeps the data in
        // step with the length announced at construction.
        samples_.resize(2 * frames_);
        // Dropping the closures frees the definition or future they hold. It also matters for
        // correctness: a future can be taken only once, and polling it afterwards through done_
        // would be undefined.
        render_ = nullptr;
        done_ = nullptr;
    }
    return samples_;
}

// ================================================================ AudioSource

AudioSource::~AudioSource() {
    // Null if the source never played or the system was destroyed first; otherwise the system must
    // drop its pointers to this source.
    if (system_) system_->forget(*this);
}

AudioSystem* AudioSource::system() {
    if (!system_) {
        // Looked up on first use, so a source may be created before the audio system. While there
        // is none, every play tries again.
        system_ = scene().service<AudioSystem>();
        if (system_) system_->enrol(*this);
    }
    return system_;
}

void AudioSource::play() {
    if (!active()) return;
    if (AudioSystem* s = system()) {
        s->play(*this);
    } else if (!warned_) {
        warned_ = true;
        std::fprintf(stderr, "lollimere: sound source \"%s\" played without an audio system\n",
                     object().name().c_str());
    }
}

void AudioSource::stop() {
    // Reads system_ directly instead of calling system(): a source that is playing already has
    // one, and stopping should not enrol anybody.
    if (playing_ && system_) system_->stop(*this);
}

// Becoming active again does not resume the sound; it has to be played anew.
void AudioSource::activeChanged(bool nowActive) {
    if (!nowActive) stop();
}

// ================================================================ AudioSystem

AudioSystem::AudioSystem(Scene& scene, Output output) : scene_(scene) {
    if (output == Output::Device) {
        std::string error;
        mixer_ = openDeviceMixer(error);
        if (!mixer_) std::fprintf(stderr, "lollimere: no sound device (%s); playing silently\n", error.c_str());
    }
    // From here on mixer_ is never null, which the other methods rely on when they call it
    // unchecked.
    if (!mixer_) mixer_ = createSilentMixer();
    sources_.reserve(64);
    playing_.reserve(64);
    played_.reserve(1024);
    scene_.addSubsystem(this);
    scene_.provide<AudioSystem>(this);
    scene_.provide<SoundJournal>(this);
}

AudioSystem::~AudioSystem() {
    // Sources can outlive the system. Clearing the link keeps their destructors from calling back
    // into it, and current_ points at a clip that is about to be destroyed with the system.
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->playing_ = false;
        s->current_ = nullptr;
    }
    // The mixer was handed clips by reference, so it goes while they still exist; the members,
    // clips_ among them, are destroyed only after this body.
    mixer_.reset();
    scene_.removeSubsystem(this);
    // Withdrawn only if still ours, so a system provided later in its place stays registered.
    if (scene_.service<AudioSystem>() == this) scene_.provide<AudioSystem>(nullptr);
    if (scene_.service<SoundJournal>() == this) scene_.provide<SoundJournal>(nullptr);
}

bool AudioSystem::hasDevice() const { return mixer_->hasDevice(); }

const AudioClip& AudioSystem::addClip(AudioClip clip) {
    if (clips_.count(clip.name())) throw std::invalid_argument("audio clip \"" + clip.name() + "\" is already loaded");
    // Copied out first, because the clip that owns the name is moved from in the same call. Each
    // clip lives in its own allocation, so pointers held by sources stay valid as more are added.
    std::string name = clip.name();
    return *clips_.emplace(std::move(name), std::make_unique<AudioClip>(std::move(clip))).first->second;
}

const AudioClip* AudioSystem::clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

std::vector<std::string> AudioSystem::clipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, c] : clips_) names.push_back(name);
    return names;
}

void AudioSystem::loadAll(const std::filesystem::path& audioDir, const std::function<void(float)>& progress) {
    const auto started = std::chrono::steady_clock::now();
    if (progress) progress(0);

    // Read and check everything before rendering anything, so a bad file loads nothing.
    const std::filesystem::path effectsFile = audioDir / "effects.json";
    std::vector<EffectDefinition> effects = parseEffects(readDefinitionFile(effectsFile), effectsFile.string());
    const std::filesystem::path musicDir = audioDir / "music";
    std::vector<std::filesystem::path> musicFiles;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(musicDir, ec))
        if (entry.path().extension() == ".json") musicFiles.push_back(entry.path());
    if (ec) throw AudioDefinitionError(musicDir.string() + ": cannot be read (" + ec.message() + ")");
    // Directory order is unspecified; sorting fixes the order in which tracks are parsed, checked
    // and rendered. music[i] and musicFiles[i] stay paired by index below.
    std::sort(musicFiles.begin(), musicFiles.end());
    std::vector<MusicDefinition> music;
    for (const auto& file : musicFiles)
        music.push_back(parseMusic(readDefinitionFile(file), file.string(), file.stem().string()));

    std::map<std::string, std::string, std::less<>> origin;  // clip name -> where it is defined
    // Refuses a name that is loaded already, used twice among the effects, or shared by an effect
    // and a music file. Running this before any rendering means addClip finds no clash later.
    auto claim = [&](const std::string& name, const std::string& where) {
        if (clips_.count(name)) throw AudioDefinitionError(where + ": clip \"" + name + "\" is already loaded");
        auto [it, fresh] = origin.emplace(name, where);
        if (!fresh) throw AudioDefinitionError(where + ": clip \"" + name + "\" is also defined in " + it->second);
    };
    for (const auto& e : effects) claim(e.name, effectsFile.string() + ": effect \"" + e.name + "\"");
    for (size_t i = 0; i < music.size(); ++i) claim(music[i].name, musicFiles[i].string());

    // Music takes nearly all of the work. With a device the tracks render one after another on a
    // thread of their own (one track's working buffers at a time), started here and not waited
    // for: the launch goes on, and a track played before it is made starts sounding once it is
    // (the device mixer waits for it). Without a device a track renders when its samples are
    // wanted. Progress counts the effects' sample frames.
    const bool eagerMusic = hasDevice();
    double total = 0, done = 0;
    for (const auto& e : effects) total += double(effectFrames(e));
    // Each track's future is taken once, by the clip's first play: its samples move into the
    // clip (a copy of a whole track, megabytes, would cost that frame milliseconds).
    using Track = std::shared_ptr<std::future<std::vector<int16_t>>>;
    std::vector<Track> tracks;
    if (eagerMusic) {
        auto promises = std::make_shared<std::vector<std::promise<std::vector<int16_t>>>>(music.size());
        for (auto& p : *promises) tracks.push_back(std::make_shared<std::future<std::vector<int16_t>>>(p.get_future()));
        // The thread may outlive this call, so it shares ownership of the promises and works on
        // its own copy of the definitions, which are still read below. A track that fails passes
        // its exception to its own future, to surface when its samples are asked for, and the next
        // track still renders. The future from std::async waits for the thread when destroyed, so
        // shutting down can last until the remaining tracks are done.
        musicThread_ = std::async(std::launch::async, [promises, defs = music] {
            for (size_t i = 0; i < defs.size(); ++i) {
                try {
                    (*promises)[i].set_value(renderMusic(defs[i]));
                } catch (...) {
                    (*promises)[i].set_exception(std::current_exception());
                }
            }
        });
    }

    // Clips are collected here and registered together at the end, so an effect that fails to
    // render leaves clips_ untouched.
    std::vector<AudioClip> made;
    for (const auto& e : effects) {
        made.emplace_back(e.name, renderEffect(e));
        // With effects of 100 and 300 frames the reports are 0, 0.25 and 1, followed by the
        // closing 1.
        done += double(effectFrames(e));
        if (progress) progress(total > 0 ? float(done / total) : 1.0f);
    }
    for (size_t i = 0; i < music.size(); ++i) {
        if (eagerMusic) {
            // Shared because std::function needs copyable closures and a future can only be moved.
            // Both closures refer to the same future.
            Track track = tracks[i];
            made.emplace_back(
                music[i].name, musicFrames(music[i]), [track] { return track->get(); },
                [track] { return track->wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        } else {
            // Name and length are read before the definition moves into the closure; as arguments
            // of one call their order would not be guaranteed.
            std::string name = music[i].name;
            const size_t frames = musicFrames(music[i]);
            made.emplace_back(std::move(name), frames, [def = std::move(music[i])] { return renderMusic(def); });
        }
    }
    for (AudioClip& c : made) addClip(std::move(c));
    loadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (progress) progress(1);
}

void AudioSystem::enrol(AudioSource& source) { sources_.push_back(&source); }

void AudioSystem::forget(AudioSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
    playing_.erase(std::remove(playing_.begin(), playing_.end(), &source), playing_.end());
    // Tests the channel, not playing_: a one-shot already counted as finished may still have a
    // channel in the mixer.
    if (source.channel_ >= 0) mixer_->stop(source.channel_);
}

const AudioClip* AudioSystem::resolve(AudioSource& source) const {
    // Reuses the clip found last time unless the source's clip name has changed since. A failed
    // lookup is not remembered, so a clip added later is found at the next play.
    if (source.current_ && source.resolvedName_ == source.clip) return source.current_;
    const AudioClip* c = clip(source.clip);
    if (c) {
        source.current_ = c;
        source.resolvedName_ = source.clip;
    }
    return c;
}

float AudioSystem::audibleVolume(const AudioSource& source) {
    return source.mute ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f);
}

void AudioSystem::play(AudioSource& source) {
    const AudioClip* c = resolve(source);
    if (!c) {
        if (!source.warned_) {
            source.warned_ = true;
            std::fprintf(stderr, "lollimere: sound source \"%s\" has no clip named \"%s\"\n",
                         source.object().name().c_str(), source.clip.c_str());
        }
        // A missing clip also silences whatever the source was playing before.
        stop(source);
        return;
    }
    // Playing again restarts the sound from zero on the same channel; this check keeps the source
    // from being listed twice.
    if (!source.playing_) playing_.push_back(&source);
    source.playing_ = true;
    // Taken at the start, so changing loop on the source has no effect until it is played again.
    source.looping_ = source.loop;
    source.elapsed_ = 0;
    source.startFrame_ = scene_.time().frameCount;
    if (source.channel_ < 0) source.channel_ = nextChannel_++;
    source.appliedVolume_ = audibleVolume(source);
    mixer_->play(source.channel_, *c, source.looping_, source.appliedVolume_);
    if (keepJournal_) played_.push_back(&source.object().name());
}

void AudioSystem::stop(AudioSource& source) {
    if (!source.playing_) return;
    source.playing_ = false;
    playing_.erase(std::remove(playing_.begin(), playing_.end(), &source), playing_.end());
    mixer_->stop(source.channel_);
}

void AudioSystem::onInput(Scene& scene) {
    const Time& t = scene.time();
    // Absorbs rounding in the summed frame times: ten steps of 0.1 add up to slightly less than 1,
    // and without it a one-second sound would last an extra frame.
    constexpr double kEps = 1e-9;
    for (AudioSource* s : playing_) {
        // The time step of the current frame had passed before the sound began; counting starts
        // with the next frame.
        if (s->startFrame_ == t.frameCount) continue;  // started during this frame's input
        // Unscaled time, so slowing or pausing the game's clock does not stretch the sounds.
        s->elapsed_ += t.unscaledDeltaTime;
        // The device's channel ends by itself at the same point; it is not cut here.
        if (!s->looping_ && s->elapsed_ + kEps >= s->current_->lengthSec()) s->playing_ = false;
    }
    // Finished sources are only marked in the loop and removed here, since erasing there would
    // invalidate the iteration. Looping ones stay until stopped.
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(), [](AudioSource* s) { return !s->playing_; }),
                   playing_.end());
}

void AudioSystem::onFrameEnd(Scene&) {
    mixer_->pump();
    for (AudioSource* s : playing_) {
        // Compared every frame, so game code can simply set volume or mute on a playing source,
        // and the mixer is called only when the audible result differs.
        float v = audibleVolume(*s);
        if (v != s->appliedVolume_) {
            s->appliedVolume_ = v;
            mixer_->setVolume(s->channel_, v);
        }
    }
}

void AudioSystem::keepJournal(bool keep) {
    keepJournal_ = keep;
    // Turning the journal off discards the names not yet taken.
    if (!keep) played_.clear();
}

// Appends to out in the order played, without clearing what it already holds, and empties the
// journal so that each play is handed over once.
void AudioSystem::takePlayed(std::vector<std::string>& out) {
    for (const std::string* name : played_) out.push_back(*name);
    played_.clear();
}

}  // namespace lm
