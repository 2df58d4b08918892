/*
 * Turns play, stop and volume commands into sound through SDL2_mixer, or into nothing when the
 * silent mixer is used. The device mixer keeps one chunk per clip, pointing into the clip's own
 * samples, and a list of plays whose clips are not ready; pump() hands those back to play() once
 * they are. Both play() and stop() first drop what waits on their channel, so a channel has at
 * most one waiting entry. The device is opened before the mixer object is made, and the object's
 * destructor closes it.
 */
#include "platform/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_map>

#include "platform/audio.h"

namespace lm {

namespace {

class SilentMixer final : public Mixer {
public:
    bool hasDevice() const override { return false; }
    void play(int, const AudioClip&, bool, float) override {}
    void stop(int) override {}
    void setVolume(int, float) override {}
};

// Scales 0..1 to SDL_mixer's 0..128 and rounds to the nearest step: 0.7 gives 89.6, plus 0.5, cut
// to 90.
int mixVolume(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class DeviceMixer final : public Mixer {
public:
    DeviceMixer() { channels_ = Mix_AllocateChannels(kInitialChannels); }
    ~DeviceMixer() override {
        // Channels stop before the chunks they play are freed, and the device closes after that.
        // Freeing a chunk leaves the samples alone, as they belong to the clip.
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool hasDevice() const override { return true; }

    void play(int channel, const AudioClip& clip, bool loop, float volume) override {
        dropWaiting(channel);
        if (!clip.ready()) {
            // Its samples are still being made (music at launch): it starts when they are.
            waiting_.push_back({channel, &clip, loop, volume});
            return;
        }
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return;
        // Channels count from 0, so 48 is the first one past the initial set; playing on it grows
        // the set to 96, leaving room for later ones.
        if (channel >= channels_) channels_ = Mix_AllocateChannels(channel + kInitialChannels);
        Mix_Volume(channel, mixVolume(volume));
        Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    }
    void stop(int channel) override {
        dropWaiting(channel);
        if (channel < channels_) Mix_HaltChannel(channel);
    }
    void setVolume(int channel, float volume) override {
        for (Waiting& w : waiting_)
            if (w.channel == channel) w.volume = volume;
        if (channel < channels_) Mix_Volume(channel, mixVolume(volume));
    }
    void pump() override {
        for (size_t i = 0; i < waiting_.size();) {
            if (!waiting_[i].clip->ready()) {
                ++i;
                continue;
            }
            // Copied and erased before play(), which edits waiting_ itself through dropWaiting().
            // The index stays put because the next entry slides into this place.
            const Waiting w = waiting_[i];
            waiting_.erase(waiting_.begin() + ptrdiff_t(i));
            play(w.channel, *w.clip, w.loop, w.volume);
        }
    }

private:
    static constexpr int kInitialChannels = 48;

    // Chunks play straight from the clip's samples (no copy); made on a clip's first play.
    Mix_Chunk* chunkFor(const AudioClip& clip) {
        auto it = chunks_.find(&clip);
        if (it != chunks_.end()) return it->second;
        const std::vector<int16_t>& samples = clip.samples();
        if (samples.empty()) return nullptr;
        auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples.data()));
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, Uint32(samples.size() * sizeof(int16_t)));
        chunks_.emplace(&clip, chunk);
        return chunk;
    }

    struct Waiting {
        int channel;
        const AudioClip* clip;
        bool loop;
        float volume;
    };
    void dropWaiting(int channel) {
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [channel](const Waiting& w) { return w.channel == channel; }),
                       waiting_.end());
    }

    std::unordered_map<const AudioClip*, Mix_Chunk*> chunks_;
    std::vector<Waiting> waiting_;
    int channels_ = 0;
};

}  // namespace

std::unique_ptr<Mixer> createSilentMixer() { return std::make_unique<SilentMixer>(); }

std::unique_ptr<Mixer> openDeviceMixer(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts to whatever the device wants, so the clips' raw
    // 44.1 kHz 16-bit stereo samples always play at the right speed.
    if (Mix_OpenAudioDevice(kAudioSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        // Read before the subsystem shuts down, since later SDL calls may replace the message.
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<DeviceMixer>();
}

}  // namespace lm
