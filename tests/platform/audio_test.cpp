// Sound: synthesis from definitions, definition errors, the silent and device mixers' playing
// state, the sound journal, and the game's clips.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_synth.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

// Tests that read from here check the game's own definitions, so a change to those files can make
// them fail.
const fs::path kAudioDir = fs::path(LOLLIMERE_ASSET_DIR) / "audio";
constexpr float kFrame = 1.0f / 60;

// Zero crossings of the left channel between two times, per second.
double crossingRate(const std::vector<int16_t>& pcm, double fromSec, double toSec) {
    // Times become frame numbers. The samples are interleaved stereo, so there are half as many
    // frames as samples, and the left sample of frame i is pcm[2 * i]. The end is held to the
    // length of the clip.
    size_t a = size_t(fromSec * kAudioSampleRate), b = std::min(pcm.size() / 2, size_t(toSec * kAudioSampleRate));
    int n = 0;
    // Counts each change of sign from the frame before, which is why the loop starts one frame
    // late. Zero counts as positive, so silence gives no crossings.
    for (size_t i = a + 1; i < b; ++i) n += (pcm[2 * i - 2] < 0) != (pcm[2 * i] < 0);
    return n / (toSec - fromSec);
}

double rms(const std::vector<int16_t>& pcm, double fromSec, double toSec) {
    size_t a = size_t(fromSec * kAudioSampleRate), b = std::min(pcm.size() / 2, size_t(toSec * kAudioSampleRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(pcm[2 * i]) * pcm[2 * i];
    // The level is relative to full scale, where 32768 is 1. An empty window gives 0 instead of a
    // division by zero, so a check for silence means something only if its window lies inside the
    // clip.
    return b > a ? std::sqrt(sum / double(b - a)) / 32768.0 : 0;
}

int peak(const std::vector<int16_t>& pcm) {
    int p = 0;
    // Widened to int first, since the size of -32768 does not fit in 16 bits.
    for (int16_t s : pcm) p = std::max(p, std::abs(int(s)));
    return p;
}

// A one-layer effect with the given layer fields.
EffectDefinition oneLayer(const std::string& layer, const std::string& clip = "\"duration\": 0.5") {
    // The default clip lasts half a second, and callers that need an echo or another length pass
    // their own clip fields. A mistake in the fields surfaces as an AudioDefinitionError from
    // parseEffects.
    auto defs = parseEffects("{\"t\": {" + clip + ", \"layers\": [{" + layer + "}]}}", "test.json");
    return defs.at(0);
}

// Runs `load` and expects it to refuse with a message holding every one of `parts`.
template <class Fn>
void expectDefinitionError(Fn&& load, const std::vector<const char*>& parts) {
    try {
        load();
        ADD_FAILURE() << "accepted";
    } catch (const AudioDefinitionError& e) {
        // Each part is searched for by itself, so their order in the message is not checked. An
        // exception of another type is not caught here and fails the test.
        for (const char* part : parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

// A clip of 0.25 s: 15 frames at 60 a second.
AudioClip quarterClip() { return AudioClip("quarter", std::vector<int16_t>(2 * kAudioSampleRate / 4, 100)); }

// ---------------------------------------------------------------- synthesis

TEST(SoundSynth, NoteNames) {
    EXPECT_FLOAT_EQ(noteFrequency("A4"), 440.0f);
    // C4 lies nine semitones below A4, and 440 / 2^(9/12) is 261.63.
    EXPECT_NEAR(noteFrequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(noteFrequency("A5"), 880.0f, 0.01f);
    EXPECT_FLOAT_EQ(noteFrequency("Bb3"), noteFrequency("A#3"));
    EXPECT_NEAR(noteFrequency("C#0"), 17.32f, 0.01f);
    // A name needs a capital letter from A to G, an optional sharp or flat, and one octave digit.
    // Anything else gives 0 rather than an exception, so callers have to check for it.
    for (const char* bad : {"H4", "C", "c4", "C10", "C#", "Cb", ""}) EXPECT_EQ(noteFrequency(bad), 0.0f) << bad;
}

TEST(SoundSynth, PitchMovesTheWayTheDefinitionSays) {
    // Pitches expected around 0.035 s and 0.465 s into a 0.5 s slide.
    struct Case {
        const char* layer;
        double startHz, endHz;
    };
    // The two measuring points are 7% and 93% into the slide. By default the pitch moves by equal
    // ratios: 200 * 8^0.07 is 231 and 200 * 8^0.93 is 1383. A linear slide moves by equal steps
    // instead: 200 + 1400 * 0.07 is 298. The arp rows jump twelve semitones after 0.25 s, which
    // doubles or halves the pitch.
    const Case cases[] = {
        {R"("wave": "sine", "pitch": 200, "pitchEnd": 1600)", 231, 1383},
        {R"("wave": "sine", "pitch": 1600, "pitchEnd": 200)", 1383, 231},
        {R"("wave": "square", "pitch": 200, "pitchEnd": 1600, "slide": "linear")", 298, 1502},
        {R"("wave": "triangle", "pitch": "C6", "pitchEnd": "C4")", 950, 288},
        {R"("wave": "saw", "pitch": 300, "pitchEnd": 1200)", 330, 1089},
        {R"("wave": "sine", "pitch": 300, "arp": {"steps": [0, 12], "step": 0.25})", 300, 600},
        {R"("wave": "sine", "pitch": 600, "arp": {"steps": [0, -12], "step": 0.25})", 600, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // A flat level with a very short attack and release keeps the wave strong at both ends,
        // where the crossings are counted.
        std::string layer = std::string(c.layer) + R"(, "attack": 0.001, "sustain": 1, "release": 0.01)";
        auto pcm = renderEffect(oneLayer(layer));
        // Two zero crossings a period.
        EXPECT_NEAR(crossingRate(pcm, 0.01, 0.06) / 2, c.startHz, c.startHz * 0.08);
        // In a window of 0.05 s one crossing more or less moves the result by 10 Hz, over 4% at
        // 231 Hz, so the tolerance has to be as wide as 8%.
        EXPECT_NEAR(crossingRate(pcm, 0.44, 0.49) / 2, c.endHz, c.endHz * 0.08);
    }
}

TEST(SoundSynth, EnvelopeShapesTheLevel) {
    // Loud attack, decay to a quiet sustain, silent after the release.
    auto pcm = renderEffect(oneLayer(
        R"("wave": "sine", "pitch": 440, "attack": 0.01, "decay": 0.05, "sustain": 0.2, "release": 0.1, "length": 0.4)"));
    // The windows keep clear of the changes in level. The first starts as the 0.01 s attack ends,
    // the second lies after the decay is over at 0.06 s and before the release, and the third
    // comes after the layer's 0.4 s but still inside the half-second clip.
    double early = rms(pcm, 0.01, 0.02), held = rms(pcm, 0.1, 0.25), tail = rms(pcm, 0.41, 0.5);
    EXPECT_GT(early, 0.5);
    EXPECT_NEAR(held / early, 0.2, 0.05);
    EXPECT_EQ(tail, 0);
}

TEST(SoundSynth, EchoRepeatsTheSoundQuieter) {
    auto pcm = renderEffect(oneLayer(R"("wave": "sine", "pitch": 880, "attack": 0.001, "sustain": 1, "release": 0.01,
                                         "length": 0.05)",
                                     R"("duration": 0.6, "echo": {"delay": 0.2, "feedback": 0.5})"));
    // The three windows are the same stretch of the 0.05 s sound, moved by the echo delay of 0.2 s
    // each time. Each repeat is fed back at half strength, so the levels are 1, 0.5 and 0.25 of
    // the dry sound.
    double dry = rms(pcm, 0.005, 0.045), first = rms(pcm, 0.205, 0.245), second = rms(pcm, 0.405, 0.445);
    EXPECT_NEAR(first / dry, 0.5, 0.05);
    EXPECT_NEAR(second / dry, 0.25, 0.05);
    EXPECT_LT(rms(pcm, 0.1, 0.19), dry * 0.01);  // silence between the repeats
}

TEST(SoundSynth, NoiseIsBroadAndSeededTheSame) {
    auto def = oneLayer(R"("wave": "noise", "pitch": 22050, "attack": 0.001, "sustain": 1, "release": 0.01)");
    // The same definition must give the same samples each time, so the noise cannot depend on the
    // clock or on generator state left over from an earlier render.
    auto a = renderEffect(def), b = renderEffect(def);
    EXPECT_EQ(a, b);
    EXPECT_GT(crossingRate(a, 0.05, 0.45), 10000);
}

// Every clip of the game: the right length, audible, and not clipped.
TEST(SoundSynth, EveryDefinedClipIsAudibleAndBounded) {
    auto effects = parseEffects(readDefinitionFile(kAudioDir / "effects.json"), "effects.json");
    ASSERT_FALSE(effects.empty());
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        auto pcm = renderEffect(e);
        // Two samples a frame. This is an ASSERT because the checks below index from the end of
        // the samples.
        ASSERT_EQ(pcm.size(), 2 * size_t(std::lround(e.durationSec * kAudioSampleRate)));
        EXPECT_GT(rms(pcm, 0, e.durationSec), 0.02);
        EXPECT_GT(peak(pcm), 32768 / 4);
        // The limit works out at 31784, which leaves about 3% below full scale.
        EXPECT_LE(peak(pcm), 32767 * 97 / 100 + 1);
        // Clips end in silence, so stopping or looping them does not click.
        EXPECT_LT(std::abs(pcm[pcm.size() - 2]), 200);
    }
    for (const auto& entry : fs::directory_iterator(kAudioDir / "music")) {
        SCOPED_TRACE(entry.path().string());
        // The file name without its extension becomes the name of the track.
        auto def = parseMusic(readDefinitionFile(entry.path()), entry.path().string(), entry.path().stem().string());
        auto pcm = renderMusic(def);
        // The length must be exact, because a tail left after the last beat would be heard as a
        // gap each time the track loops.
        ASSERT_EQ(pcm.size(), 2 * musicFrames(def));
        EXPECT_GT(rms(pcm, 0, def.lengthSec()), 0.05);
        EXPECT_LE(peak(pcm), 32767 * 97 / 100 + 1);
        // The track loops: from its last sample to its first is an ordinary step, not a click.
        EXPECT_LT(std::abs(pcm[0] - pcm[pcm.size() - 2]), 32768 / 16);
    }
}

// ---------------------------------------------------------------- music notation

const char* kTinyMusic = R"({
  "tempo": 120,
  "voices": {
    "lead": {"wave": "square", "release": 0.01},
    "drum": {"wave": "noise", "pitch": 8000, "release": 0.01}
  },
  "patterns": {"A": {"lead": "LINE", "drum": "x 4"}},
  "sequence": ["A", "A"]
})";

MusicDefinition tinyMusic(const std::string& line) {
    // Puts the given line in the lead voice. The sequence plays pattern A twice, so the whole
    // track is double the length of the line when that line is the pattern's longest.
    std::string text = kTinyMusic;
    text.replace(text.find("LINE"), 4, line);
    return parseMusic(text, "tiny.json", "tiny");
}

TEST(SoundSynth, NoteLinesLayOutNotesInBeats) {
    struct Case {
        const char* line;
        double patternBeats;
        std::vector<double> leadStarts;  // beats, in the first pattern
    };
    // A length is a fraction of a whole note, and a quarter is one beat. In the second row the
    // dotted quarter takes 1.5 beats and the eighth 0.5, so E4 starts at 2. In the triplet row 2/3
    // + 1/3 brings E4 to beat 1, and its tied 2+4 lasts three beats. Bars take no time, brackets
    // repeat and can nest, and notes joined before the length start together.
    const Case cases[] = {
        {"C4 4, r 4, E4 8, E4 8, G4 4", 4, {0, 2, 2.5, 3}},
        {"C4 4. | D4 8 | E4 2", 4, {0, 1.5, 2}},
        {"[C4 8, D4 8]x2, r 2", 4, {0, 0.5, 1, 1.5}},
        {"[[C4 16]x2, r 8]x2", 2, {0, 0.25, 1, 1.25}},
        {"C4 4t, D4 8t, E4 2+4", 4, {0, 2.0 / 3, 1}},
        {"C4+E4+G4 2, r 2", 4, {0, 0, 0}},
        {"C4 1+1", 8, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MusicDefinition m = tinyMusic(c.line);
        EXPECT_DOUBLE_EQ(m.lengthBeats, 2 * c.patternBeats);
        std::vector<double> starts;
        int drums = 0;
        for (const MusicNote& n : m.notes) {
            // Voice 0 is the lead and voice 1 the drum. Lead starts are taken from the first
            // pattern only, while the drum hits of both patterns are counted.
            if (n.voice == 0 && n.startBeat < c.patternBeats) starts.push_back(n.startBeat);
            if (n.voice == 1) ++drums;
        }
        // The drum line of one beat repeats to fill each pattern.
        EXPECT_EQ(drums, int(2 * c.patternBeats));
        // Must stop here on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(starts.size(), c.leadStarts.size());
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.leadStarts[i], 1e-9);
    }
    // The line is 1 + 1 + 2 beats and is played twice. At 120 beats a minute each beat takes half
    // a second.
    EXPECT_DOUBLE_EQ(tinyMusic("C4 4, r 4, r 2").lengthSec(), 4.0);  // 8 beats at 120
}

TEST(SoundSynth, MusicTailsWrapAroundTheLoop) {
    // One long note near the end whose release runs past the end of the track.
    std::string text = kTinyMusic;
    // The note starts on beat 3 of 4, which is 1.5 s into a track of 2 s. Its release of 0.5 s can
    // run at most 0.5 s into the next round, hence the silence expected from 0.6 s on.
    text.replace(text.find("LINE"), 4, "r 2, r 4, A4 4");
    // find stops at the first match, which is the lead's release. The replaced counts here and
    // below are the exact lengths of the searched text, so a change to kTinyMusic has to be
    // followed in these lines.
    text.replace(text.find("\"release\": 0.01}"), 16, "\"release\": 0.5, \"sustain\": 1}");
    // The drum has to rest, or its noise would fill the windows measured below.
    text.replace(text.find("\"drum\": \"x 4\""), 13, "\"drum\": \"r 1\"");
    text.replace(text.find("[\"A\", \"A\"]"), 10, "[\"A\"]");
    MusicDefinition m = parseMusic(text, "tiny.json", "tiny");
    auto pcm = renderMusic(m);
    EXPECT_GT(rms(pcm, 0.0, 0.1), 0.05);   // the tail is heard at the start again
    EXPECT_EQ(rms(pcm, 0.6, 1.4), 0);      // and is over before the track's own silence ends
}

// ---------------------------------------------------------------- bad definitions

TEST(SoundSynth, BadEffectDefinitionsNameFileAndEntry) {
    struct Case {
        const char* json;
        std::vector<const char*> expected;
    };
    // Each row names the place as well as the fault, and layers are counted from 1. In the first
    // "drop" row the layer starts at 0.1 s and lasts 0.2 s, so it would end at 0.3 s in a clip of
    // 0.2 s. The next has a release of 0.5 s in a layer that can last no more than 0.2 s.
    const Case cases[] = {
        {R"({"jump0": {"duration": 0.2, "layers": [{"wave": "sqare", "pitch": 440}]}})",
         {"fx.json", "effect \"jump0\"", "layer 1", "unknown wave \"sqare\""}},
        {R"({"coin": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 440}, {"wave": "sine", "pitch": 440, "atack": 0.1}]}})",
         {"fx.json", "effect \"coin\"", "layer 2", "unknown field \"atack\""}},
        {R"({"dash": {"layers": [{"wave": "sine", "pitch": 440}]}})",
         {"effect \"dash\"", "missing field \"duration\""}},
        {R"({"dash": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": "H4"}]}})",
         {"effect \"dash\"", "layer 1", "unknown note name \"H4\""}},
        {R"({"dash": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 440, "duty": 3}]}})",
         {"effect \"dash\"", "\"duty\" must be from 0.01 to 0.99, got 3"}},
        {R"({"drop": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 440, "start": 0.1, "length": 0.2}]}})",
         {"effect \"drop\"", "past the clip's duration"}},
        {R"({"drop": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 440, "release": 0.5}]}})",
         {"effect \"drop\"", "release of 0.5 s is longer than the layer"}},
        {R"({"drop": {"duration": 0.2, "layers": []}})", {"effect \"drop\"", "at least one layer"}},
        {R"({"drop": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 440, "arp": {"steps": [0, 4]}}]}})",
         {"effect \"drop\"", "layer 1, arp", "missing field \"step\""}},
        {R"({"drop": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 440, "lowpass": [0.1]}]}})",
         {"effect \"drop\"", "\"lowpass\" must be an amount or [start, end]"}},
        {R"({"drop": {"duration": 0.2, )", {"fx.json", "not valid JSON"}},
        {R"({})", {"fx.json", "defines no effect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        expectDefinitionError([&] { parseEffects(c.json, "fx.json"); }, c.expected);
    }
}

TEST(SoundSynth, BadMusicDefinitionsNameFileAndEntry) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<const char*> expected;
    };
    // Each row swaps one piece of the tiny track for a bad one. The dotted eighth lasts 0.75 beats
    // beside a drum line of 1 beat, so repeating it cannot fill the pattern. The "x" row fails
    // because the lead voice has no pitch of its own for "x" to use.
    const Case cases[] = {
        {"LINE", "C4 4, H4 4", {"tiny.json", "pattern \"A\"", "voice \"lead\"", "note 2", "unknown note name \"H4\""}},
        {"LINE", "C4 3", {"voice \"lead\"", "note 1", "length \"3\""}},
        {"LINE", "C4", {"note 1", "needs a pitch and a length"}},
        {"LINE", "x 4", {"voice \"lead\"", "\"x\" needs a \"pitch\""}},
        {"LINE", "[C4 4", {"voice \"lead\"", "unmatched"}},
        {"LINE", "[C4 4]", {"voice \"lead\"", "repeat count"}},
        {"LINE", "C4 8.", {"voice \"lead\"", "lasts 0.75 beats, which does not fill the pattern's 1 beats"}},
        {"\"drum\": \"x 4\"", "\"drums\": \"x 4\"", {"pattern \"A\"", "voice \"drums\"", "no such voice"}},
        {"[\"A\", \"A\"]", "[\"A\", \"B\"]", {"music \"tiny\"", "unknown pattern \"B\""}},
        {"\"tempo\": 120", "\"tempo\": 0", {"music \"tiny\"", "\"tempo\" must be from 30 to 300"}},
        {"\"wave\": \"square\"", "\"wave\": \"square\", \"gate\": 2", {"voice \"lead\"", "\"gate\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = kTinyMusic;
        // Rows that change another part first need a valid lead line. Otherwise the leftover
        // placeholder would be an error of its own and could be reported in place of the expected
        // one.
        if (std::string(c.from) != "LINE") text.replace(text.find("LINE"), 4, "C4 4");
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        expectDefinitionError([&] { parseMusic(text, "tiny.json", "tiny"); }, c.expected);
    }
}

// ---------------------------------------------------------------- the audio system

// A scene with the audio system and two clips of known length.
class AudioSystemTest : public ::testing::Test {
protected:
    Scene scene;
    // Declared after the scene it refers to, so it is built after the scene and destroyed before
    // it.
    AudioSystem audio{scene, AudioSystem::Output::Silent};

    void SetUp() override {
        // At 60 frames a second "quarter" plays for 15 frames and "second" for 60. The frame
        // counts in the tests below rest on these two lengths.
        audio.addClip(quarterClip());
        audio.addClip(AudioClip("second", std::vector<int16_t>(2 * kAudioSampleRate, 100)));
    }
    AudioSource& source(const std::string& name, const std::string& clip, SceneObject* parent = nullptr) {
        auto* s = scene.create(name, parent).add<AudioSource>(clip);
        // Wakes the new source at once, so a test can play it without running a frame first.
        scene.wakePending();
        return *s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }
    std::vector<std::string> journal() {
        std::vector<std::string> out;
        // Taking the played names also empties the journal, so each call returns just the plays
        // since the last one.
        scene.service<SoundJournal>()->takePlayed(out);
        return out;
    }
};

TEST_F(AudioSystemTest, PlaysForTheClipsLengthInFrames) {
    AudioSource& s = source("coinSound", "quarter");
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // 14 frames are 0.233 s of the clip's 0.25 s. The fifteenth reaches the end, and the source
    // must stop in that frame and not in the one after.
    frames(14);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.playedSec(), 14.0 / 60, 1e-6);
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.playingCount(), 0u);
}

TEST_F(AudioSystemTest, PlayRestartsAPlayingSource) {
    AudioSource& s = source("btnSound", "quarter");
    s.play();
    frames(10);
    // Ten frames in, the clip starts over. The 14 frames that follow make 24 since the first play,
    // which is past the clip's length, so the source is still playing only because of the restart.
    s.play();
    EXPECT_DOUBLE_EQ(s.playedSec(), 0);
    frames(14);
    EXPECT_TRUE(s.isPlaying());
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    // A restart is written to the journal like any other play.
    EXPECT_EQ(journal(), (std::vector<std::string>{"btnSound", "btnSound"}));
}

TEST_F(AudioSystemTest, StopEndsAtOnceAndIsHarmlessWhenSilent) {
    AudioSource& s = source("damageSound", "second");
    s.stop();
    s.play();
    frames(3);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    s.stop();
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.playingCount(), 0u);
}

TEST_F(AudioSystemTest, LoopKeepsPlayingUntilStopped) {
    AudioSource& s = source("footstepSound", "quarter");
    s.loop = true;
    s.play();
    s.loop = false;  // read when the sound starts
    // 600 frames are ten seconds, or forty rounds of the clip.
    frames(600);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSystemTest, HidingStopsAndAHiddenSourceDoesNotPlay) {
    SceneObject& group = scene.create("Sounds");
    AudioSource& child = source("jumpSound0", "second", &group);
    AudioSource& own = source("dashSound", "second");
    child.play();
    own.play();
    // Throws away the two starts above, so the last check sees only what is journaled after the
    // hiding.
    journal();
    group.hide();  // a parent
    own.object().hide();
    EXPECT_FALSE(child.isPlaying());
    EXPECT_FALSE(own.isPlaying());
    // A play on a hidden source is dropped. It is not kept for when the source is shown, and it
    // leaves no journal entry.
    own.play();
    EXPECT_FALSE(own.isPlaying());
    own.object().show();
    group.show();
    frames(1);
    EXPECT_FALSE(own.isPlaying());  // showing again does not resume
    EXPECT_TRUE(journal().empty());
}

TEST_F(AudioSystemTest, PausedGameTimeDoesNotHoldSoundsBack) {
    AudioSource& s = source("rewardSound", "quarter");
    // Stops game time. The sound must still end after the same 15 frames, so its position has to
    // follow the frames' unscaled time.
    scene.time().timeScale = 0;
    s.play();
    frames(14);
    EXPECT_TRUE(s.isPlaying());
    frames(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSystemTest, MutedAndQuietSourcesKeepTheSameState) {
    AudioSource& s = source("WorldMusic", "quarter");
    // Neither setting may shorten the sound or keep it out of the journal, because game code can
    // read isPlaying whatever the volume is.
    s.mute = true;
    s.volume = 0;
    s.play();
    frames(14);
    EXPECT_TRUE(s.isPlaying());
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(journal(), std::vector<std::string>{"WorldMusic"});
}

TEST_F(AudioSystemTest, ClipChangeTakesEffectAtTheNextPlay) {
    AudioSource& s = source("WorldMusic", "quarter");
    s.play();
    // Only the name changes here. The running sound ends at frame 15 as "quarter", where "second"
    // would have gone on to frame 60.
    s.clip = "second";
    frames(15);
    EXPECT_FALSE(s.isPlaying());  // the quarter played out
    s.play();
    frames(59);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playingClip()->name(), "second");
    frames(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSystemTest, UnknownClipPlaysNothingAndSaysSo) {
    AudioSource& s = source("hatSound", "nope");
    ::testing::internal::CaptureStderr();
    // Two plays of a missing clip, to show that the message comes once per source and not once per
    // call.
    s.play();
    s.play();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_NE(err.find("\"hatSound\" has no clip named \"nope\""), std::string::npos) << err;
    // Looks for the name again from just past its first place, and finding nothing means it was
    // printed a single time.
    EXPECT_EQ(err.find("hatSound", err.find("hatSound") + 1), std::string::npos) << "said once";
    EXPECT_TRUE(journal().empty());
}

// A subsystem that plays a sound while the frame's input is handled, as a button click does.
struct ClickDuringInput : Subsystem {
    AudioSource* source = nullptr;
    void onInput(Scene&) override {
        if (source) source->play();
        // Cleared after the first call, so the sound is not restarted in every later frame.
        source = nullptr;
    }
};

TEST(AudioSystemOrder, ASoundStartedDuringInputStillPlaysItsWholeLength) {
    Scene scene;
    ClickDuringInput click;
    // Subsystems are called in the order they were added, so this line has to stay above the
    // construction of the audio system for the test to mean anything.
    scene.addSubsystem(&click);  // its input step runs before the audio system's
    AudioSystem audio(scene, AudioSystem::Output::Silent);
    audio.addClip(quarterClip());
    auto* s = scene.create("btnSound").add<AudioSource>("quarter");
    scene.wakePending();
    click.source = s;
    scene.frame(kFrame);  // played during this frame's input
    // The frame in which the click happens does not count towards the length. The sound is still
    // on after 1 + 14 frames and ends with the sixteenth, whereas a play between two frames ends
    // with the fifteenth.
    for (int i = 0; i < 14; ++i) scene.frame(kFrame);
    EXPECT_TRUE(s->isPlaying());
    scene.frame(kFrame);
    EXPECT_FALSE(s->isPlaying());
    // click was declared after the scene and is destroyed before it, so the scene has to let go of
    // the pointer first.
    scene.removeSubsystem(&click);
}

TEST_F(AudioSystemTest, JournalKeepsTheOrderOfPlays) {
    AudioSource& a = source("jumpSound1", "quarter");
    AudioSource& b = source("coinSound", "quarter");
    // One object answers under both types. The cast gives the address of its SoundJournal part,
    // which need not equal the address of the whole object.
    EXPECT_EQ(scene.service<SoundJournal>(), static_cast<SoundJournal*>(&audio));
    EXPECT_EQ(scene.service<AudioSystem>(), &audio);
    a.play();
    b.play();
    frames(2);
    a.play();
    // Shows that takePlayed appends to the list it is given and keeps what was there.
    std::vector<std::string> out{"earlier"};
    scene.service<SoundJournal>()->takePlayed(out);
    EXPECT_EQ(out, (std::vector<std::string>{"earlier", "jumpSound1", "coinSound", "jumpSound1"}));
    EXPECT_TRUE(journal().empty());
    // Only the record is switched off, and the sound itself still plays.
    audio.keepJournal(false);
    a.play();
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(a.isPlaying());
}

TEST(AudioSystemLife, SourcesOutlivingTheSystemGoQuiet) {
    Scene scene;
    auto* s = scene.create("deathSound").add<AudioSource>("quarter");
    {
        // The inner block ends the audio system while the scene and the source live on. After that
        // the source must report silence, and the scene must no longer offer either service.
        AudioSystem audio(scene, AudioSystem::Output::Silent);
        audio.addClip(quarterClip());
        s->play();
        EXPECT_TRUE(s->isPlaying());
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(scene.service<AudioSystem>(), nullptr);
    EXPECT_EQ(scene.service<SoundJournal>(), nullptr);
    ::testing::internal::CaptureStderr();
    // The output is captured just to keep it out of the test log, and its text is not checked.
    s->play();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s->isPlaying());
    // A frame must run without calling into the destroyed system.
    scene.frame(kFrame);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, because setenv may overwrite or free the memory that getenv
        // points to. The name is kept only as a pointer, so it has to outlive the object, as a
        // string literal does.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // The flag tells a variable that was not set from one that was set to an empty text, which
        // has to be put back as empty.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The same story on the silent mixer and through SDL's dummy sound device: the same state.
TEST(AudioSystemBackends, DeviceAndSilentMixerShowTheSameState) {
    // Must be set before an audio system opens the device. Being declared first, it is also undone
    // last, after both systems are gone.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::vector<std::vector<int>> states;
    for (auto output : {AudioSystem::Output::Silent, AudioSystem::Output::Device}) {
        // Both runs start from a new scene and a new audio system, so nothing carries over from
        // the first mixer to the second.
        Scene scene;
        AudioSystem audio(scene, output);
        EXPECT_EQ(audio.hasDevice(), output == AudioSystem::Output::Device);
        audio.addClip(quarterClip());
        auto* a = scene.create("jumpSound0").add<AudioSource>("quarter");
        auto* b = scene.create("footstepSound").add<AudioSource>("quarter", true);
        scene.wakePending();
        std::vector<int> seen;
        for (int f = 0; f < 60; ++f) {
            // The second play comes five frames after the first 15-frame run is over. The looping
            // source starts at frame 5 and lasts until the stop at frame 50, with the volume and
            // mute changes falling while sounds are on.
            if (f == 0 || f == 20) a->play();
            if (f == 5) b->play();
            if (f == 30) a->volume = 0.3f;
            if (f == 40) b->mute = true;
            if (f == 50) b->stop();
            scene.frame(kFrame);
            // Packs both states into one number: 1 for the first source, 2 for the second, 3 for
            // both. Comparing the lists then compares the mixers frame by frame.
            seen.push_back(a->isPlaying() * 1 + b->isPlaying() * 2);
        }
        states.push_back(seen);
    }
    EXPECT_EQ(states[0], states[1]);
}

TEST(AudioSystemBackends, MissingDeviceFallsBackToSilenceWithOneMessage) {
    // No driver has this name, so opening the device fails even on a machine with sound.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ::testing::internal::CaptureStderr();
    Scene scene;
    AudioSystem audio(scene, AudioSystem::Output::Device);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_NE(err.find("no sound device"), std::string::npos) << err;
    // One line break means one message, and the failed opening must not add further lines.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    audio.addClip(quarterClip());
    auto* s = scene.create("coinSound").add<AudioSource>("quarter");
    s->play();
    // Without a device the system keeps its playing state just like the silent mixer, so the game
    // need not check for a device.
    EXPECT_TRUE(s->isPlaying());
}

// ---------------------------------------------------------------- loading the game's clips

// Every sound source the game's audio manager looks up, with the clip it needs.
TEST(AudioLoad, EveryClipTheGameNeedsExists) {
    Scene scene;
    AudioSystem audio(scene, AudioSystem::Output::Silent);
    std::vector<float> progress;
    // Keeps every reported progress value, for the checks further down that it starts at 0, ends
    // at 1 and does not go back.
    audio.loadAll(kAudioDir, [&](float p) { progress.push_back(p); });
    RecordProperty("loadSeconds", std::to_string(audio.loadSeconds()));

    const char* sources[] = {"jumpSound0",   "jumpSound1",      "jumpSound2",     "runSound0",     "runSound1",
                             "runSound2",    "lostSound0",      "lostSound1",     "deathSound",    "dashSound",
                             "parachuteSound", "insdropSound",  "dropSound",      "groundedSound", "damageSound",
                             "rockHitSound", "magicpoofSound",  "powerupSound",   "powerupendSound", "candySound",
                             "taffySound",   "medicineSound",   "coinSound",      "btnSound",      "hatSound",
                             "maskSound",    "rewardSound",     "footstepSound",  "WorldMusic"};
    for (const char* name : sources) {
        SCOPED_TRACE(name);
        // Finds the clip and loop flag for this object name. An absent name stops the test at the
        // ASSERT, before the iterator is used.
        auto it = std::find_if(kSoundSources.begin(), kSoundSources.end(),
                               [&](const SoundSourceEntry& e) { return std::string(e.object) == name; });
        ASSERT_NE(it, kSoundSources.end());
        // Only the loop flag is checked for the music source. Its tracks are listed by world and
        // are checked in the next loop, where other length limits apply.
        if (std::string(name) == "WorldMusic") {
            EXPECT_TRUE(it->loop);
            continue;
        }
        const AudioClip* c = audio.clip(it->clip);
        ASSERT_NE(c, nullptr) << it->clip;
        EXPECT_GT(c->lengthSec(), 0.05);
        EXPECT_LT(c->lengthSec(), 2.0);  // effects are short
        // Of the effects in this list only the footsteps loop.
        EXPECT_EQ(it->loop, std::string(name) == "footstepSound");
    }
    for (const char* music : kWorldMusicClips) {
        SCOPED_TRACE(music);
        const AudioClip* c = audio.clip(music);
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->lengthSec(), 20);
        EXPECT_LE(c->lengthSec(), 40);
        // Without a device the track waits until its samples are wanted.
        EXPECT_FALSE(c->rendered());
    }
    const AudioClip* first = audio.clip(kWorldMusicClips[0]);
    // Asking for the samples is what renders the track here, and two samples a frame must match
    // the length it announced.
    EXPECT_EQ(first->samples().size(), 2 * first->frames());
    EXPECT_TRUE(first->rendered());
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // A music source plays its track for the track's length.
    auto* music = scene.create("WorldMusic").add<AudioSource>("world2");
    music->play();
    // Rounds up to the frame in which the track ends. The small amount taken off keeps a rounding
    // error on a whole number, such as 1440.0000001, from adding a frame that is not there.
    int frames = int(std::ceil(audio.clip("world2")->lengthSec() * 60 - 1e-6));
    for (int i = 0; i < frames - 1; ++i) scene.frame(kFrame);
    EXPECT_TRUE(music->isPlaying());
    scene.frame(kFrame);
    EXPECT_FALSE(music->isPlaying());
}

// With a device the effects are rendered at load and every music track on a thread of its own
// that the launch does not wait for; a track played before it is made sounds once it is.
TEST(AudioLoad, WithADeviceEffectsAreRenderedAtLoadAndTheMusicAlongside) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Scene scene;
    AudioSystem audio(scene, AudioSystem::Output::Device);
    ASSERT_TRUE(audio.hasDevice());
    audio.loadAll(kAudioDir);
    RecordProperty("loadSeconds", std::to_string(audio.loadSeconds()));
    size_t tracks = 0;
    for (const std::string& name : audio.clipNames()) {
        SCOPED_TRACE(name);
        // The names tell the two kinds apart: music tracks begin with "world" and must not be
        // required to be rendered yet, while effects must be ready when loadAll returns.
        if (name.starts_with("world"))
            ++tracks;
        else
            EXPECT_TRUE(audio.clip(name)->rendered());
    }
    EXPECT_EQ(tracks, 5u);
    auto* music = scene.create("WorldMusic").add<AudioSource>("world0", true);
    scene.wakePending();
    music->play();
    scene.frame(kFrame);
    // The source counts as playing from the call to play, even if the track's samples are still
    // being made.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(audio.clip("world0")->samples().empty());  // waits for the track's thread
    EXPECT_TRUE(audio.clip("world0")->ready());
    // The samples are ready by now, and it takes another frame for the audio system to hand the
    // waiting track to the mixer.
    scene.frame(kFrame);
    // With -1, SDL_mixer counts all channels in use, so 1 means the music alone is sounding.
    EXPECT_EQ(Mix_Playing(-1), 1) << "the track waiting for its samples starts once they are there";
    for (int i = 0; i < 10; ++i) scene.frame(kFrame);
    EXPECT_TRUE(music->isPlaying());
}

// A folder of definitions for the load tests, removed afterwards.
class DefinitionFolder {
public:
    // The process id keeps test programs running side by side out of each other's folder. Within
    // one process the name is the same every time, so two of these must not be alive together.
    DefinitionFolder() : dir_(fs::temp_directory_path() / ("lm_audio_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "music");
    }
    ~DefinitionFolder() { fs::remove_all(dir_); }
    // Replaces the whole file if it exists. The stream closes at the end of the statement, so the
    // text is on disk before a load reads it.
    void write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

TEST(AudioLoad, ABadFileIsNamedAndNothingLoads) {
    DefinitionFolder folder;
    folder.write("effects.json", R"({"coin": {"duration": 0.2, "layers": [{"wave": "sine", "pitch": 880}]}})");
    std::string music = kTinyMusic;
    music.replace(music.find("LINE"), 4, "C4 4, Q4 4");
    folder.write("music/world7.json", music);
    Scene scene;
    AudioSystem audio(scene, AudioSystem::Output::Silent);
    // Kept in a variable because the list of expected parts holds only a pointer to its
    // characters.
    const std::string file = (folder.path() / "music" / "world7.json").string();
    expectDefinitionError([&] { audio.loadAll(folder.path()); },
                          {file.c_str(), "music \"world7\", pattern \"A\", voice \"lead\", note 2"});
    // The effects file is valid, yet its "coin" must not be there either: a load brings in
    // everything or nothing.
    EXPECT_TRUE(audio.clipNames().empty());

    // A clip name given twice is refused too.
    music.replace(music.find("Q4"), 2, "E4");
    folder.write("music/world7.json", music);
    // With the note mended, the only mistake left is the name: this file's stem is "coin", which
    // effects.json already defines.
    folder.write("music/coin.json", music);
    expectDefinitionError([&] { audio.loadAll(folder.path()); }, {"clip \"coin\" is also defined in"});
    EXPECT_TRUE(audio.clipNames().empty());

    fs::remove(folder.path() / "music" / "coin.json");
    // The same audio system loads cleanly after two failures, so a refused load must leave nothing
    // behind that would clash with the next.
    audio.loadAll(folder.path());
    EXPECT_EQ(audio.clipNames(), (std::vector<std::string>{"coin", "world7"}));
}

TEST(AudioLoad, AMissingFolderIsNamed) {
    Scene scene;
    AudioSystem audio(scene, AudioSystem::Output::Silent);
    // The message gives the full path of the effects file and not just the folder, so it shows
    // which file was wanted.
    expectDefinitionError([&] { audio.loadAll("/nonexistent/audio"); },
                          {"/nonexistent/audio/effects.json: cannot be read"});
}

}  // namespace
}  // namespace lm
