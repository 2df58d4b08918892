#pragma once
// The game's sound synthesiser: effect and music definitions read from JSON text and rendered to
// 44.1 kHz 16-bit stereo PCM. The notation is described in docs/audio.md.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

constexpr int kAudioSampleRate = 44100;

// A definition file that cannot be used. The message names the file and the entry.
class AudioDefinitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level from 0 to 1. The gate is the time the
// note is held; release starts when the gate closes.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

// The sound of one effect layer or one music voice.
struct Tone {
    Waveform wave = Waveform::Sine;
    float duty = 0.5f;  // square: fraction of the period spent high
    Envelope envelope;
    float volume = 1;
    float pan = 0;  // -1 left to 1 right
    // Low-pass amount from 0 (open) to 1 (dark), moving from start to end over the sound.
    float lowpassStart = 0, lowpassEnd = 0;
    float vibratoRate = 0;   // Hz
    float vibratoDepth = 0;  // semitones
    float vibratoDelay = 0;  // seconds before the vibrato sets in
    // Arpeggio: semitone offsets stepped through every arpStepSec; repeat cycles them.
    std::vector<float> arpSteps;
    float arpStepSec = 0;
    bool arpRepeat = false;
};

struct EffectLayer {
    Tone tone;
    float startSec = 0;
    float lengthSec = 0;
    float pitchStart = 440, pitchEnd = 440;  // Hz
    bool exponentialSlide = true;
};

struct Echo {
    float delaySec = 0;
    float feedback = 0;
};

struct EffectDefinition {
    std::string name;
    float durationSec = 0;
    float volume = 1;
    Echo echo;
    std::vector<EffectLayer> layers;
};

struct MusicVoice {
    std::string name;
    Tone tone;
    float gate = 0.9f;        // fraction of each note's length that it is held
    float fixedPitch = 0;     // Hz; when set, "x" plays this pitch (drums)
    int transpose = 0;        // semitones added to every note
    float dropSemitones = 0;  // each note starts this far above its pitch and falls to it ...
    float dropSec = 0;        // ... over this time (kick drums, plucks)
    float echoBeats = 0;      // echo delay in beats; 0: none
    float echoFeedback = 0;
};

struct MusicNote {
    int voice = 0;
    double startBeat = 0;
    double lengthBeats = 0;
    float frequency = 0;
};

struct MusicDefinition {
    std::string name;
    float tempo = 120;  // quarter notes per minute
    float volume = 1;
    std::vector<MusicVoice> voices;
    std::vector<MusicNote> notes;  // the whole sequence, laid out in beats
    double lengthBeats = 0;

    double lengthSec() const { return lengthBeats * 60.0 / tempo; }
};

// Reading. `file` is used in error messages only.
std::vector<EffectDefinition> parseEffects(std::string_view jsonText, const std::string& file);
MusicDefinition parseMusic(std::string_view jsonText, const std::string& file, const std::string& name);
// Reads a whole file; throws AudioDefinitionError naming it when it cannot be read.
std::string readDefinitionFile(const std::filesystem::path& file);

// Frequency of a note name such as "C4", "F#3" or "Bb5" (A4 = 440 Hz); 0 when it is not one.
float noteFrequency(std::string_view name);

// Rendering to interleaved stereo 16-bit samples at kAudioSampleRate.
size_t effectFrames(const EffectDefinition& def);
size_t musicFrames(const MusicDefinition& def);
std::vector<int16_t> renderEffect(const EffectDefinition& def);
// The track loops seamlessly: tails that run past the end come in again at the start.
std::vector<int16_t> renderMusic(const MusicDefinition& def);

}  // namespace lm
