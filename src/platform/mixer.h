#pragma once
// Where the audio system's sounds go: a sound device through SDL2_mixer, or nowhere (headless).
// The audio system keeps what is playing itself, so both backends show the same state; a mixer
// only turns its commands into sound.
#include <memory>
#include <string>

namespace lm {

struct AudioClip;

class Mixer {
public:
    virtual ~Mixer() = default;
    virtual bool hasDevice() const = 0;
    // Each sound source has a channel of its own, numbered from 0 by the audio system. Playing on
    // a channel that is still sounding starts it again from the beginning.
    virtual void play(int channel, const AudioClip& clip, bool loop, float volume) = 0;
    virtual void stop(int channel) = 0;
    virtual void setVolume(int channel, float volume) = 0;
    // Once a frame: starts what was played before its clip's samples were there.
    virtual void pump() {}
};

std::unique_ptr<Mixer> createSilentMixer();
// Opens the sound device for 44.1 kHz 16-bit stereo. Returns nullptr with the reason in `error`
// when there is none to open. Clips must outlive the mixer (it plays from their samples).
std::unique_ptr<Mixer> openDeviceMixer(std::string& error);

}  // namespace lm
