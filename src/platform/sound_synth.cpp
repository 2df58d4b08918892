/*
 * Turns JSON descriptions of sound effects and music into interleaved 16-bit stereo samples, in
 * two stages. Parsing goes through Reader, which refuses bad fields with an AudioDefinitionError
 * naming the place, and rendering relies on the limits set there. Music text is expanded, split
 * into notes, laid out per pattern and then flattened along the sequence into one list timed in
 * beats. Rendering adds each layer or note into a float buffer through renderTone, mixes in echoes
 * and converts to integers once, at the end. All soundings of one render share one noise generator
 * state, so their order affects noise samples.
 */
#include "platform/sound_synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace lm {

using Json = nlohmann::ordered_json;

// ================================================================ reading

namespace {

// Being noreturn lets callers use it as the last statement of a branch, as parseJson does in its
// catch block, without a dummy return value after it.
[[noreturn]] void fail(const std::string& where, const std::string& message) {
    throw AudioDefinitionError(where + ": " + message);
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string numberText(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// One JSON object of a definition, with the place it stands for error messages. Keys it does not
// know are refused, so a misspelt field is reported instead of silently taking its default.
class Reader {
public:
    // Keeps a reference to the JSON value, not a copy, so the parsed document must outlive this
    // Reader and any child made from it. The type check reads where_, since the parameter has
    // already been moved from.
    Reader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {
        if (!j_.is_object()) fail(where_, "must be an object, got " + std::string(j_.type_name()));
    }
    const std::string& where() const { return where_; }
    const Json& json() const { return j_; }

    void allowOnly(std::initializer_list<std::string_view> keys) const {
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            // A "comment" key is accepted in every object checked here, without being listed by
            // the caller.
            if (it.key() == "comment") continue;
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
                fail(where_, "unknown field " + inQuotes(it.key()));
        }
    }
    bool has(const char* key) const { return j_.contains(key); }

    // The fallback is returned as it is, without the range check, so a caller that computes one
    // must make sure itself that it makes sense.
    float number(const char* key, float fallback, double lo, double hi) const {
        if (!has(key)) return fallback;
        return checkedNumber(j_.at(key), key, lo, hi);
    }
    float requiredNumber(const char* key, double lo, double hi) const {
        if (!has(key)) fail(where_, "missing field " + inQuotes(key));
        return checkedNumber(j_.at(key), key, lo, hi);
    }
    float checkedNumber(const Json& v, const std::string& key, double lo, double hi) const {
        if (!v.is_number())
            fail(where_, inQuotes(key) + " must be a number, got " + std::string(v.type_name()));
        double d = v.get<double>();
        // Written as a negated "inside the range" test so that NaN, for which both comparisons are
        // false, is refused too.
        if (!(d >= lo && d <= hi))
            fail(where_, inQuotes(key) + " must be from " + numberText(lo) + " to " + numberText(hi) + ", got " +
                             numberText(d));
        // The range is tested in double before narrowing, so the float handed back can lie a hair
        // outside it. readLayer allows for this with small tolerances.
        return float(d);
    }
    std::string text(const char* key, const std::string& fallback) const {
        if (!has(key)) return fallback;
        const Json& v = j_.at(key);
        if (!v.is_string()) fail(where_, inQuotes(key) + " must be a text, got " + std::string(v.type_name()));
        return v.get<std::string>();
    }
    bool flag(const char* key, bool fallback) const {
        if (!has(key)) return fallback;
        const Json& v = j_.at(key);
        if (!v.is_boolean()) fail(where_, inQuotes(key) + " must be true or false");
        return v.get<bool>();
    }
    // A pitch in Hz or a note name ("C5").
    float pitch(const char* key, float fallback, double hiHz) const {
        // Only a plain number is held to the range of 20 Hz to hiHz. A note name gives whatever
        // noteFrequency works out, so "C0" yields about 16.35 Hz.
        if (!has(key)) return fallback;
        const Json& v = j_.at(key);
        if (v.is_string()) {
            float f = noteFrequency(v.get<std::string>());
            if (f <= 0) fail(where_, inQuotes(key) + ": unknown note name " + inQuotes(v.get<std::string>()));
            return f;
        }
        return checkedNumber(v, key, 20, hiHz);
    }
    // The key must exist: at() would otherwise throw the JSON library's own exception instead of
    // an AudioDefinitionError, so callers test has() first. The place grows with each level, so a
    // message shows the whole path to the field.
    Reader child(const char* key, const std::string& what) const { return Reader(j_.at(key), where_ + ", " + what); }

private:
    const Json& j_;
    std::string where_;
};

Json parseJson(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        fail(file, std::string("not valid JSON: ") + e.what());
    }
}

Waveform waveformOf(const Reader& r) {
    static const std::map<std::string, Waveform, std::less<>> kNames = {{"sine", Waveform::Sine},
                                                                       {"square", Waveform::Square},
                                                                       {"triangle", Waveform::Triangle},
                                                                       {"saw", Waveform::Saw},
                                                                       {"noise", Waveform::Noise}};
    if (!r.has("wave")) fail(r.where(), "missing field \"wave\" (sine, square, triangle, saw or noise)");
    std::string w = r.text("wave", "");
    auto it = kNames.find(w);
    if (it == kNames.end()) fail(r.where(), "unknown wave " + inQuotes(w) + " (sine, square, triangle, saw or noise)");
    return it->second;
}

// Reads the fields that effect layers and music voices have in common. It does not refuse unknown
// keys, because the two accept different extra fields; each caller runs allowOnly with its own
// list first.
Tone readTone(const Reader& r) {
    Tone t;
    t.wave = waveformOf(r);
    // Kept off 0 and 1, where a square wave would have no second level left and so no tone.
    t.duty = r.number("duty", 0.5f, 0.01, 0.99);
    t.envelope.attack = r.number("attack", t.envelope.attack, 0, 10);
    t.envelope.decay = r.number("decay", t.envelope.decay, 0, 10);
    t.envelope.sustain = r.number("sustain", t.envelope.sustain, 0, 1);
    t.envelope.release = r.number("release", t.envelope.release, 0, 10);
    t.volume = r.number("volume", 1, 0, 4);
    t.pan = r.number("pan", 0, -1, 1);
    // A single amount sets both ends and gives a fixed filter; a pair sweeps from the first to the
    // second over the sounding. renderTone maps 0 to a 20000 Hz cutoff, 0.5 to 2000 Hz and 1 to
    // 200 Hz, and skips the filter when both ends are 0.
    if (r.has("lowpass")) {
        const Json& lp = r.json().at("lowpass");
        if (lp.is_array()) {
            if (lp.size() != 2) fail(r.where(), "\"lowpass\" must be an amount or [start, end]");
            t.lowpassStart = r.checkedNumber(lp[0], "lowpass", 0, 1);
            t.lowpassEnd = r.checkedNumber(lp[1], "lowpass", 0, 1);
        } else {
            t.lowpassStart = t.lowpassEnd = r.checkedNumber(lp, "lowpass", 0, 1);
        }
    }
    if (r.has("vibrato")) {
        Reader v = r.child("vibrato", "vibrato");
        v.allowOnly({"rate", "depth", "delay"});
        // Rate is in cycles per second, depth in semitones to either side of the pitch, and delay
        // in seconds from the start of the sounding.
        t.vibratoRate = v.requiredNumber("rate", 0, 40);
        t.vibratoDepth = v.requiredNumber("depth", 0, 12);
        t.vibratoDelay = v.number("delay", 0, 0, 10);
    }
    if (r.has("arp")) {
        Reader a = r.child("arp", "arp");
        a.allowOnly({"steps", "step", "repeat"});
        // The upper limit of 16 matches the fixed ratio array in renderTone, which ignores steps
        // beyond it. Raise both together.
        if (!a.has("steps") || !a.json().at("steps").is_array() || a.json().at("steps").empty() ||
            a.json().at("steps").size() > 16)
            fail(a.where(), "\"steps\" must be a list of 1 to 16 semitone offsets");
        for (const Json& s : a.json().at("steps")) t.arpSteps.push_back(a.checkedNumber(s, "steps", -48, 48));
        // The lower bound keeps the step length above zero, which renderTone divides by to find
        // the current step.
        t.arpStepSec = a.requiredNumber("step", 0.005, 10);
        t.arpRepeat = a.flag("repeat", false);
    }
    return t;
}

// Reads one layer and makes sure it fits in the clip. Start and length are seconds from the clip's
// beginning, and the release lies inside the length, not after it.
EffectLayer readLayer(const Reader& r, float clipDuration) {
    r.allowOnly({"wave", "duty", "attack", "decay", "sustain", "release", "volume", "pan", "lowpass", "vibrato",
                 "arp", "pitch", "pitchEnd", "slide", "start", "length"});
    EffectLayer l;
    l.tone = readTone(r);
    // For noise the pitch is the rate at which new random values are drawn, so it may go up to one
    // per sample; the other waves stop at 20 kHz.
    const double hiHz = l.tone.wave == Waveform::Noise ? kAudioSampleRate : 20000;
    if (!r.has("pitch")) fail(r.where(), "missing field \"pitch\"");
    l.pitchStart = r.pitch("pitch", 440, hiHz);
    l.pitchEnd = r.pitch("pitchEnd", l.pitchStart, hiHz);
    std::string slide = r.text("slide", "exponential");
    if (slide == "exponential" || slide == "exp")
        l.exponentialSlide = true;
    else if (slide == "linear")
        l.exponentialSlide = false;
    else
        fail(r.where(), "unknown slide " + inQuotes(slide) + " (linear or exponential)");
    // For example, 0.7 is stored as the float 0.69999999, so a layer whose length is also written
    // as 0.7 would be refused without the margin.
    const double longest = double(clipDuration) + 1e-4;  // the duration as written, before float rounding
    l.startSec = r.number("start", 0, 0, longest);
    // Without a "length" the layer runs from its start to the clip's end. The min takes back what
    // the margin let through, so the length does not exceed the clip.
    l.lengthSec = std::min(r.number("length", clipDuration - l.startSec, 0.001, longest), clipDuration);
    // With a duration of 0.5, a start of 0.3 and a length of 0.3, the layer would end at 0.6 and
    // is refused rather than silently cut.
    if (l.startSec + l.lengthSec > clipDuration + 1e-4f)
        fail(r.where(), "runs to " + numberText(l.startSec + l.lengthSec) + " s, past the clip's duration of " +
                            numberText(clipDuration) + " s");
    const Envelope& e = l.tone.envelope;
    // renderEffect closes the gate at the length minus the release, so a longer release would need
    // a gate that closes before the layer begins.
    if (e.release > l.lengthSec + 1e-6f)
        fail(r.where(), "release of " + numberText(e.release) + " s is longer than the layer (" +
                            numberText(l.lengthSec) + " s)");
    return l;
}

// Used for effects, where the delay is in seconds, and for music voices, where it is in beats.
// Either value lands in delaySec, so the caller must know the unit. Without an "echo" field the
// Echo passed in keeps its values.
void readEcho(const Reader& parent, Echo& echo, const char* delayKey, double maxDelay) {
    if (!parent.has("echo")) return;
    Reader e = parent.child("echo", "echo");
    e.allowOnly({delayKey, "feedback"});
    echo.delaySec = e.requiredNumber(delayKey, 0.01, maxDelay);
    echo.feedback = e.requiredNumber("feedback", 0, 0.9);
}

}  // namespace

// Effects come out in the order they are written, since the ordered JSON type keeps it. The first
// problem throws, so a caller gets either the full list or nothing.
std::vector<EffectDefinition> parseEffects(std::string_view jsonText, const std::string& file) {
    Json root = parseJson(jsonText, file);
    if (!root.is_object()) fail(file, "must hold an object of effects by name");
    std::vector<EffectDefinition> out;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == "comment") continue;
        Reader r(it.value(), file + ": effect " + inQuotes(it.key()));
        r.allowOnly({"duration", "volume", "echo", "layers"});
        EffectDefinition def;
        def.name = it.key();
        if (def.name.empty()) fail(r.where(), "an effect needs a name");
        def.durationSec = r.requiredNumber("duration", 0.01, 10);
        def.volume = r.number("volume", 1, 0, 4);
        readEcho(r, def.echo, "delay", 2);
        if (!r.has("layers") || !r.json().at("layers").is_array() || r.json().at("layers").empty())
            fail(r.where(), "\"layers\" must be a list of at least one layer");
        int n = 0;
        // Layers have no names, so messages number them, counting from 1.
        for (const Json& lj : r.json().at("layers"))
            def.layers.push_back(readLayer(Reader(lj, r.where() + ", layer " + std::to_string(++n)), def.durationSec));
        out.push_back(std::move(def));
    }
    if (out.empty()) fail(file, "defines no effect");
    return out;
}

// Gives the equal-tempered pitch with A4 at 440 Hz, or 0 for anything that is not a letter A to G,
// an optional # or b and one octave digit. Callers treat 0 as the error.
float noteFrequency(std::string_view name) {
    // Semitones above the C of the same octave, which is why A and B, first in the alphabet, have
    // the largest values.
    static constexpr std::array<int, 7> kSemitone = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return 0;
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0;
    int semi = kSemitone[size_t(letter - 'A')];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    // Exactly one character must be left, the octave digit. The size test has to come first: for
    // "C#" the index is already at the end, and reading name[i] would go out of bounds.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return 0;
    int octave = name[i] - '0';
    // "A4" gives 12 * 5 + 9 = 69 and so 440 Hz; "C5" gives 72, about 523.25 Hz. "Cb4" gives 59,
    // the same as "B3", since an accidental may carry the note across the octave border.
    int midi = 12 * (octave + 1) + semi;
    return float(440.0 * std::exp2((midi - 69) / 12.0));
}

namespace {

// The casts are needed because std::isspace is undefined for negative char values, which the bytes
// of non-ASCII text can be.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// "4" is a quarter note (one beat), "8." a dotted eighth, "8t" a triplet eighth, "2+8" a tie.
double lengthInBeats(std::string_view text, const std::string& where) {
    double total = 0;
    while (!text.empty()) {
        size_t plus = text.find('+');
        std::string_view term = trim(text.substr(0, plus));
        text = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
        double scale = 1;
        if (!term.empty() && term.back() == '.') {
            scale = 1.5;
            term.remove_suffix(1);
        } else if (!term.empty() && term.back() == 't') {
            scale = 2.0 / 3.0;
            term.remove_suffix(1);
        }
        int denom = 0;
        for (char c : term) {
            // Stopping once the value has passed 64 keeps a long row of digits from overflowing
            // the int; the -1 then fails the check below.
            if (c < '0' || c > '9' || denom > 64) {
                denom = -1;
                break;
            }
            denom = denom * 10 + (c - '0');
        }
        // An empty term leaves denom at 0 and is refused here as well, which also protects the
        // division that follows.
        if (denom != 1 && denom != 2 && denom != 4 && denom != 8 && denom != 16 && denom != 32)
            fail(where, "length " + inQuotes(term) + " is not 1, 2, 4, 8, 16 or 32 (with \".\", \"t\" or \"+\")");
        // A whole note is four beats, so "8." adds 4 / 8 * 1.5 = 0.75 beats, "8t" adds a third of
        // a beat, and "2+8" adds up to 2 + 0.5 = 2.5.
        total += 4.0 / denom * scale;
    }
    return total;
}

struct LineNote {
    // Several frequencies form a chord: they start together and share the one length.
    std::vector<float> frequencies;  // empty: a rest
    double beats = 0;
};

// Writes out "[C4 8, E4 8]x3" as its notes three times, innermost brackets first.
std::string expandRepeats(std::string line, const std::string& where) {
    // Each pass removes one pair of brackets, so the loop ends. The last "[" has no other "["
    // after it, so the next "]" closes it. "[C4 8, [E4 8]x2]x2" first becomes "[C4 8, E4 8, E4
    // 8]x2" and is then written out twice.
    for (;;) {
        size_t open = line.rfind('[');
        // With no "[" left, the search starts from the beginning so that a stray "]" is still
        // found and reported.
        size_t close = line.find(']', open == std::string::npos ? 0 : open);
        if (open == std::string::npos && close == std::string::npos) return line;
        if (open == std::string::npos || close == std::string::npos)
            fail(where, "has an unmatched \"[\" or \"]\"");
        size_t digits = close + 1;
        if (digits >= line.size() || line[digits] != 'x')
            fail(where, "\"]\" must be followed by a repeat count such as \"x4\"");
        ++digits;
        size_t end = digits;
        int count = 0;
        // The bound on count stops the reading before a long number can overflow; such a count is
        // then refused as being above 64.
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) && count < 1000)
            count = count * 10 + (line[end++] - '0');
        if (end == digits || count < 1 || count > 64)
            fail(where, "repeat count after \"]x\" must be from 1 to 64");
        std::string inner = line.substr(open + 1, close - open - 1);
        std::string repeated;
        // Copies are joined with a comma because parseLine splits notes there; without it the last
        // note of one copy would run into the first of the next.
        for (int i = 0; i < count; ++i) repeated += (i ? ", " : "") + inner;
        line = line.substr(0, open) + repeated + line.substr(end);
    }
}

std::vector<LineNote> parseLine(std::string_view text, const MusicVoice& voice, const std::string& where) {
    // The expanded text needs a named variable, since the line and its tokens are views into it.
    const std::string expanded = expandRepeats(std::string(text), where);
    const std::string_view line = expanded;
    std::vector<LineNote> out;
    int index = 0;
    size_t pos = 0;
    // pos may equal the size when the text ends in a separator; that yields one empty token, which
    // is skipped. After the last token pos is one past the size and the loop ends.
    while (pos <= line.size()) {
        // A bar sign separates notes just as a comma does, and empty tokens are dropped, so "C4 4,
        // | D4 4" is two notes. Whether a bar adds up is not checked.
        size_t end = line.find_first_of(",|", pos);
        if (end == std::string_view::npos) end = line.size();
        std::string_view token = trim(line.substr(pos, end - pos));
        pos = end + 1;
        if (token.empty()) continue;
        ++index;
        // The number counts notes after repeats are written out, so it can be higher than the
        // position in the text; the quoted token helps to find the spot.
        std::string here = where + ", note " + std::to_string(index) + " (" + inQuotes(token) + ")";
        size_t space = token.find_first_of(" \t");
        if (space == std::string_view::npos) fail(here, "needs a pitch and a length, such as \"C4 8\"");
        std::string_view pitchText = token.substr(0, space);
        LineNote note;
        note.beats = lengthInBeats(trim(token.substr(space + 1)), here);
        if (pitchText == "r") {
            // a rest
        } else if (pitchText == "x") {
            // "x" plays the voice's own pitch, which is convenient for drums. It is not
            // transposed, and 0 means that the voice has set none.
            if (voice.fixedPitch <= 0) fail(here, "\"x\" needs a \"pitch\" on voice " + inQuotes(voice.name));
            note.frequencies.push_back(voice.fixedPitch);
        } else {
            // Splits a chord such as "C4+E4+G4" into its notes. The transposition is in semitones,
            // so 12 multiplies each frequency by 2.
            while (!pitchText.empty()) {
                size_t plus = pitchText.find('+');
                std::string_view name = pitchText.substr(0, plus);
                pitchText = plus == std::string_view::npos ? std::string_view{} : pitchText.substr(plus + 1);
                float f = noteFrequency(name);
                if (f <= 0) fail(here, "unknown note name " + inQuotes(name));
                note.frequencies.push_back(f * float(std::exp2(voice.transpose / 12.0)));
            }
        }
        out.push_back(std::move(note));
    }
    return out;
}

MusicVoice readVoice(const Reader& r, const std::string& name) {
    r.allowOnly({"wave", "duty", "attack", "decay", "sustain", "release", "volume", "pan", "lowpass", "vibrato",
                 "arp", "gate", "pitch", "transpose", "drop", "echo"});
    MusicVoice v;
    v.name = name;
    v.tone = readTone(r);
    v.gate = r.number("gate", v.gate, 0.05, 1);
    v.fixedPitch = r.pitch("pitch", 0, v.tone.wave == Waveform::Noise ? kAudioSampleRate : 20000);
    // The cast drops a fraction, so 2.7 becomes 2.
    v.transpose = int(r.number("transpose", 0, -48, 48));
    if (r.has("drop")) {
        Reader d = r.child("drop", "drop");
        d.allowOnly({"semitones", "time"});
        // The offset is where the note begins relative to its written pitch: 12 starts an octave
        // above and slides down to it within "time" seconds.
        v.dropSemitones = d.requiredNumber("semitones", -48, 48);
        v.dropSec = d.requiredNumber("time", 0.001, 4);
    }
    Echo echo;
    readEcho(r, echo, "beats", 4);
    // delaySec holds beats here, not seconds; renderMusic turns them into frames once the tempo is
    // applied.
    v.echoBeats = echo.delaySec;
    v.echoFeedback = echo.feedback;
    return v;
}

}  // namespace

// The order of the sections matters here, not in the JSON: voices are read first because pattern
// lines refer to them by name, and patterns before the sequence that strings them together. Any
// error throws, so no partial piece is returned.
MusicDefinition parseMusic(std::string_view jsonText, const std::string& file, const std::string& name) {
    Json root = parseJson(jsonText, file);
    Reader r(root, file + ": music " + inQuotes(name));
    r.allowOnly({"tempo", "volume", "voices", "patterns", "sequence"});
    MusicDefinition def;
    def.name = name;
    def.tempo = r.requiredNumber("tempo", 30, 300);
    def.volume = r.number("volume", 1, 0, 4);

    if (!r.has("voices")) fail(r.where(), "missing field \"voices\"");
    Reader voices = r.child("voices", "voices");
    for (auto it = voices.json().begin(); it != voices.json().end(); ++it) {
        if (it.key() == "comment") continue;
        def.voices.push_back(readVoice(Reader(it.value(), r.where() + ", voice " + inQuotes(it.key())), it.key()));
    }
    if (def.voices.empty()) fail(voices.where(), "defines no voice");
    auto voiceIndex = [&](const std::string& n) -> int {
        for (size_t i = 0; i < def.voices.size(); ++i)
            if (def.voices[i].name == n) return int(i);
        return -1;
    };

    // Each pattern lays its voices' lines side by side; a shorter line repeats to fill the longest.
    struct Pattern {
        double beats = 0;
        std::vector<MusicNote> notes;  // relative to the pattern's start
    };
    std::map<std::string, Pattern, std::less<>> patterns;
    if (!r.has("patterns")) fail(r.where(), "missing field \"patterns\"");
    Reader pats = r.child("patterns", "patterns");
    for (auto it = pats.json().begin(); it != pats.json().end(); ++it) {
        if (it.key() == "comment") continue;
        Reader pr(it.value(), r.where() + ", pattern " + inQuotes(it.key()));
        struct Line {
            int voice;
            std::vector<LineNote> notes;
            double beats = 0;
            std::string where;
        };
        std::vector<Line> lines;
        for (auto lt = pr.json().begin(); lt != pr.json().end(); ++lt) {
            if (lt.key() == "comment") continue;
            std::string where = pr.where() + ", voice " + inQuotes(lt.key());
            int vi = voiceIndex(lt.key());
            if (vi < 0) fail(where, "no such voice in \"voices\"");
            if (!lt.value().is_string()) fail(where, "must be a text of notes such as \"C4 8, E4 8, r 4\"");
            Line line{vi, parseLine(lt.value().get<std::string>(), def.voices[size_t(vi)], where), 0, where};
            for (const LineNote& n : line.notes) line.beats += n.beats;
            // Also keeps the repeat calculation below from dividing by zero.
            if (line.beats <= 0) fail(where, "has no notes");
            lines.push_back(std::move(line));
        }
        if (lines.empty()) fail(pr.where(), "has no voice lines");
        Pattern p;
        for (const Line& l : lines) p.beats = std::max(p.beats, l.beats);
        for (const Line& l : lines) {
            // A line of 2 beats in a pattern of 8 is played 4 times, while one of 3 beats would
            // need 2.67 turns and is refused. The tolerance absorbs rounding in sums of triplets,
            // whose lengths have no exact binary value.
            double repeats = p.beats / l.beats;
            if (std::abs(repeats - std::round(repeats)) > 1e-6)
                fail(l.where, "lasts " + numberText(l.beats) + " beats, which does not fill the pattern's " +
                                  numberText(p.beats) + " beats by repeating");
            double at = 0;
            for (int k = 0; k < int(std::round(repeats)); ++k)
                for (const LineNote& n : l.notes) {
                    for (float f : n.frequencies) p.notes.push_back({l.voice, at, n.beats, f});
                    // Time moves on for rests as well; they have no frequencies and so leave only
                    // a gap.
                    at += n.beats;
                }
        }
        patterns[it.key()] = std::move(p);
    }

    if (!r.has("sequence") || !root.at("sequence").is_array() || root.at("sequence").empty())
        fail(r.where(), "\"sequence\" must be a list of pattern names");
    for (const Json& s : root.at("sequence")) {
        if (!s.is_string()) fail(r.where(), "\"sequence\" must be a list of pattern names");
        auto it = patterns.find(s.get<std::string>());
        if (it == patterns.end()) fail(r.where(), "sequence names unknown pattern " + inQuotes(s.get<std::string>()));
        // Each note is copied, so a pattern can occur several times in the sequence. With A of 8
        // beats and B of 4, the sequence A, B, A starts them at beats 0, 8 and 12, and the piece
        // lasts 20.
        for (MusicNote n : it->second.notes) {
            n.startBeat += def.lengthBeats;
            def.notes.push_back(n);
        }
        // Must follow the loop over the notes, which uses the length so far as the pattern's
        // starting beat.
        def.lengthBeats += it->second.beats;
    }
    // The limit also bounds the buffers of renderMusic, which hold the whole piece as floats.
    if (def.lengthSec() > 120) fail(r.where(), "lasts " + numberText(def.lengthSec()) + " s, more than 120 s");
    return def;
}

// Returns the bytes unchanged. An empty file gives an empty string here and is then reported as
// invalid JSON by the parser.
std::string readDefinitionFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AudioDefinitionError(file.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ================================================================ rendering

namespace {

constexpr int kTableSize = 4096;
constexpr int kControlBlock = 16;  // pitch, vibrato and filter move every this many samples
constexpr double kTwoPi = 6.283185307179586;

// Built on the first call and shared afterwards. The one extra entry repeats the start of the
// cycle, so sineAt can read the neighbour of the last entry without wrapping.
const std::array<float, kTableSize + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) t[size_t(i)] = float(std::sin(kTwoPi * i / kTableSize));
        return t;
    }();
    return table;
}

// Expects a phase from 0 to below 1. A phase of 0.1 gives position 409.6, so the result lies 60 %
// of the way from entry 409 to entry 410.
inline float sineAt(const std::array<float, kTableSize + 1>& table, float phase) {
    float x = phase * kTableSize;
    int i = int(x);
    float frac = x - float(i);
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * frac;
}

// Smooths the jump of a square or saw edge over one sample so high notes do not alias harshly.
inline float polyBlep(float t, float dt) {
    // t is the distance past the edge in cycles and dt the advance per sample. The correction runs
    // from -1 to 0 just after the edge and from 0 to 1 just before it. dt must stay below 0.5 or
    // the two ranges would overlap; renderTone caps it at 0.45.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// A pitch that slides from f0 to f1 over slideFrames and then holds.
struct PitchPath {
    double f0 = 440, f1 = 440;
    double slideFrames = 0;
    bool exponential = true;

    double at(double frame) const {
        // Without a slide this returns the end pitch at once, which also avoids dividing by zero.
        if (slideFrames <= 0 || frame >= slideFrames) return f1;
        double u = frame / slideFrames;
        // Halfway from 440 to 880 Hz the exponential slide is at 622 Hz, an even step in
        // semitones, and the linear one at 660 Hz. The exponential form needs both pitches above
        // zero.
        return exponential ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
    }
};

// Oscillator, filter and noise state carried from one control block to the next.
struct OscState {
    float phase = 0, noiseValue = 0, lp1 = 0, lp2 = 0;
    // Points to the caller's generator so that the next sounding goes on with the random sequence
    // instead of repeating it.
    uint32_t* rng = nullptr;
};

// What stays fixed over one sounding (envelope in frames, gains) and over one block (the rest).
struct KernelParams {
    float attack, decay, sustain, release, gate, gateLevel;
    float invAttack, decaySlope, invRelease;  // multiplications instead of divisions per sample
    float gainL, gainR;
    float duty;
    float inc = 0, coeff = 1;

    void setEnvelope(const Envelope& e, double gateFrames) {
        attack = float(e.attack * kAudioSampleRate);
        decay = float(e.decay * kAudioSampleRate);
        sustain = e.sustain;
        release = float(e.release * kAudioSampleRate);
        invAttack = attack > 0 ? 1 / attack : 0;
        decaySlope = decay > 0 ? (1 - sustain) / decay : 0;
        invRelease = release > 0 ? 1 / release : 1e30f;  // no release: silent once the gate closes
        gate = float(gateFrames);
        // Has to come last, since held() reads the fields set above. Storing the level reached at
        // the gate lets the release start there without a jump: a gate of 50 frames in an attack
        // of 100 releases from 0.5.
        gateLevel = held(gate);
    }
    // Level while the gate is open: up to 1 over the attack, down to sustain over the decay, then
    // constant. With an attack of 100 frames, a decay of 200 and a sustain of 0.5, frame 200 is at
    // 0.75.
    float held(float s) const {
        if (s < attack) return s * invAttack;
        s -= attack;
        if (s < decay) return 1 - decaySlope * s;
        return sustain;
    }
};

// The per-sample loop, one instance per waveform and filter setting so none of them branches on it.
template <Waveform W, bool Filtered>
void renderSamples(OscState& state, const KernelParams& params, size_t from, size_t to, float* buffer,
                   size_t bufferFrames, size_t& out) {
    // Everything is copied into locals: the buffer writes could otherwise alias them and force a
    // reload on every sample.
    const auto& table = sineTable();
    const KernelParams p = params;
    OscState st = state;
    uint32_t rng = *state.rng;
    size_t o = out;
    const float inc = p.inc;
    for (size_t i = from; i < to; ++i) {
        // i counts frames from the start of the sounding and drives the envelope, while o is the
        // place in the buffer and may wrap.
        const float s = float(i);
        float env;
        if (s < p.gate) {
            env = p.held(s);
        } else {
            // Squaring makes the release fall quickly at first and then flatten out: halfway
            // through it is at a quarter of the gate level. The max keeps it silent afterwards, as
            // the square of a negative value would grow again.
            float r = std::max(0.0f, 1 - (s - p.gate) * p.invRelease);
            env = p.gateLevel * r * r;
        }
        float v;
        if constexpr (W == Waveform::Sine) {
            v = sineAt(table, st.phase);
        } else if constexpr (W == Waveform::Square) {
            v = st.phase < p.duty ? 1.0f : -1.0f;
            v += polyBlep(st.phase, inc);
            // Shifts the phase so that the falling edge lies at 0, where polyBlep expects it. With
            // a duty of 0.25, a phase of 0.3 gives 1.05 and wraps to 0.05 past the edge.
            float p2 = st.phase + 1 - p.duty;
            v -= polyBlep(p2 >= 1 ? p2 - 1 : p2, inc);
        } else if constexpr (W == Waveform::Triangle) {
            // Runs from 1 down to -1 at half the cycle and back. It has corners but no jumps, so
            // it needs no edge smoothing.
            v = 4 * std::abs(st.phase - 0.5f) - 1;
        } else if constexpr (W == Waveform::Saw) {
            v = 2 * st.phase - 1 - polyBlep(st.phase, inc);
        } else {
            v = st.noiseValue;
        }
        st.phase += inc;
        // One subtraction is enough because renderTone limits the advance to at most 1 per sample.
        if (st.phase >= 1) {
            st.phase -= 1;
            if constexpr (W == Waveform::Noise) {
                // A linear congruential step that relies on unsigned wraparound. The upper 24
                // bits, which fit a float exactly, are scaled to -1 up to just below 1, and the
                // value is held until the next wrap, so the pitch sets how coarse the noise is.
                rng = rng * 1664525u + 1013904223u;
                st.noiseValue = float(rng >> 8) / float(1u << 23) - 1.0f;
            }
        }
        if constexpr (Filtered) {
            // Two one-pole low-passes in series, which cut high frequencies more steeply than one.
            st.lp1 += p.coeff * (v - st.lp1);
            st.lp2 += p.coeff * (st.lp1 - st.lp2);
            v = st.lp2;
        }
        v *= env;
        // Added rather than assigned, because layers and notes overlap in the same buffer.
        buffer[2 * o] += v * p.gainL;
        buffer[2 * o + 1] += v * p.gainR;
        if (++o == bufferFrames) o = 0;  // only reached past the end when wrapping
    }
    st.rng = state.rng;
    state = st;
    *state.rng = rng;
    out = o;
}

using Kernel = void (*)(OscState&, const KernelParams&, size_t, size_t, float*, size_t, size_t&);

// Chosen once per sounding, so the switch costs nothing per sample. Noise leaves the switch and
// takes the final return, which gives the function a result on every path.
template <bool Filtered>
Kernel kernelFor(Waveform w) {
    switch (w) {
        case Waveform::Sine: return &renderSamples<Waveform::Sine, Filtered>;
        case Waveform::Square: return &renderSamples<Waveform::Square, Filtered>;
        case Waveform::Triangle: return &renderSamples<Waveform::Triangle, Filtered>;
        case Waveform::Saw: return &renderSamples<Waveform::Saw, Filtered>;
        case Waveform::Noise: break;
    }
    return &renderSamples<Waveform::Noise, Filtered>;
}

// Renders one sounding of a tone into an interleaved stereo float buffer of `bufferFrames`,
// starting at `startFrame`; with `wrap` the part past the end continues at the start.
void renderTone(const Tone& tone, const PitchPath& pitch, double gateFrames, size_t frames, float gain, float* buffer,
                size_t bufferFrames, size_t startFrame, bool wrap, uint32_t& rng) {
    if (bufferFrames == 0) return;
    if (wrap) {
        // Limits a looping sounding to one turn of the buffer, so that it does not come round and
        // overlap itself; a longer tail is cut there.
        frames = std::min(frames, bufferFrames);
        startFrame %= bufferFrames;
    } else {
        if (startFrame >= bufferFrames) return;
        frames = std::min(frames, bufferFrames - startFrame);
    }
    const double sr = kAudioSampleRate;
    KernelParams p{};
    p.setEnvelope(tone.envelope, gateFrames);
    // Panning only lowers the opposite side: at 0.5 the left gain is halved and the right stays
    // full, and in the centre both are full.
    p.gainL = gain * tone.volume * (tone.pan > 0 ? 1 - tone.pan : 1);
    p.gainR = gain * tone.volume * (tone.pan < 0 ? 1 + tone.pan : 1);
    p.duty = tone.duty;
    std::array<double, 16> arpRatios{};
    const size_t arpCount = std::min(tone.arpSteps.size(), arpRatios.size());
    for (size_t i = 0; i < arpCount; ++i) arpRatios[i] = std::exp2(tone.arpSteps[i] / 12.0);
    const double arpStepFrames = tone.arpStepSec * sr;
    const bool filtered = tone.lowpassStart > 0 || tone.lowpassEnd > 0;
    const bool sweeping = tone.lowpassStart != tone.lowpassEnd;
    const bool noise = tone.wave == Waveform::Noise;
    const Kernel kernel = filtered ? kernelFor<true>(tone.wave) : kernelFor<false>(tone.wave);

    OscState st;
    st.rng = &rng;
    size_t out = startFrame;
    // Pitch and filter are worked out for the first frame of each block and held to its end, which
    // saves costly functions per sample. The last block may be shorter.
    for (size_t block = 0; block < frames; block += kControlBlock) {
        double f = pitch.at(double(block));
        if (arpCount > 0) {
            size_t step = size_t(double(block) / arpStepFrames);
            // With three steps, step number 4 becomes 1 when repeating, and otherwise stays on 2,
            // the last one.
            step = tone.arpRepeat ? step % arpCount : std::min(step, arpCount - 1);
            f *= arpRatios[step];
        }
        double t = block / sr;
        // The sine is timed from the end of the delay and so starts at zero, which lets the
        // vibrato set in without a jump in pitch.
        if (tone.vibratoDepth > 0 && t >= tone.vibratoDelay)
            f *= std::exp2(tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * (t - tone.vibratoDelay)) / 12.0);
        p.inc = float(f / sr);
        // Noise may draw at most one value per sample. The other waves stay below half the sample
        // rate, and within what polyBlep can handle.
        p.inc = noise ? std::min(p.inc, 1.0f) : std::min(p.inc, 0.45f);
        // A fixed filter needs its coefficient only once, in the first block; a sweep gets a new
        // one per block.
        if (filtered && (block == 0 || sweeping)) {
            float amount = tone.lowpassStart + (tone.lowpassEnd - tone.lowpassStart) * float(block) / float(frames);
            double cutoff = 20000.0 * std::pow(0.01, double(amount));
            // The usual one-pole coefficient for a cutoff: near 0 the output follows slowly, near
            // 1 it follows the input almost at once.
            p.coeff = float(1 - std::exp(-kTwoPi * cutoff / sr));
        }
        kernel(st, p, block, std::min(frames, block + kControlBlock), buffer, bufferFrames, out);
    }
}

// Gentle limiting above 70 % of full scale, so loud moments round off instead of clipping.
inline float softLimit(float x) {
    float a = std::abs(x);
    if (a <= 0.7f) return x;
    // Joins the straight part at 0.7 with the same slope, so there is no audible kink. An input of
    // 1 gives about 0.93, and the result does not go beyond 1 however loud the input.
    return std::copysign(0.7f + 0.3f * std::tanh((a - 0.7f) / 0.3f), x);
}

std::vector<int16_t> toPcm(const std::vector<float>& mix, float volume) {
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
    {
        // Volume comes before the limiter, so a high setting is rounded off rather than clipped.
        // The factor 0.97 leaves headroom, with a peak near 31784, so the rounding below cannot
        // overflow 16 bits.
        float v = softLimit(mix[i] * volume) * 32767.0f * 0.97f;
        // The cast cuts toward zero, so half a step is added away from zero to round to the
        // nearest value.
        pcm[i] = int16_t(v >= 0 ? v + 0.5f : v - 0.5f);
    }
    return pcm;
}

size_t framesOf(double seconds) { return size_t(std::llround(seconds * kAudioSampleRate)); }

// Adds `dry` (interleaved stereo, `frames` long) to `out` together with its echoes: copies
// delayed by k times the delay at feedback^k, until they are too quiet to matter. With `wrap`
// the echoes that run past the end come in again at the start (looping music).
void addWithEchoes(const std::vector<float>& dry, std::vector<float>& out, size_t frames, double delayFrames,
                   float feedback, bool wrap) {
    float gain = 1;
    // The pass for k = 0 adds the dry sound itself, and at most six echoes follow. A feedback of
    // 0.5 gives echoes at 0.5, 0.25, 0.125 and 0.0625; the next, 0.03125, is below the limit.
    for (int k = 0; k <= 6 && gain >= 0.04f; ++k, gain *= feedback) {
        // Rounded from the full multiple each time, so that rounding errors do not add up over the
        // echoes.
        size_t shift = size_t(std::llround(delayFrames * k));
        // Needs frames above zero. Once the shift is below frames, a single subtraction in the
        // loop brings the index back into range.
        if (wrap) shift %= frames;
        for (size_t i = 0; i < frames; ++i) {
            size_t j = i + shift;
            if (j >= frames) {
                if (!wrap) break;
                j -= frames;
            }
            out[2 * j] += gain * dry[2 * i];
            out[2 * j + 1] += gain * dry[2 * i + 1];
        }
        // Without an echo only the dry copy is added; a delay of zero would otherwise stack copies
        // on the same spot and just make it louder.
        if (delayFrames <= 0 || feedback <= 0) break;
    }
}

}  // namespace

size_t effectFrames(const EffectDefinition& def) { return framesOf(def.durationSec); }

size_t musicFrames(const MusicDefinition& def) { return framesOf(def.lengthSec()); }

std::vector<int16_t> renderEffect(const EffectDefinition& def) {
    const size_t n = effectFrames(def);
    std::vector<float> dry(2 * n, 0.0f);
    // A fixed start value makes the same definition give the same noise on each render.
    uint32_t rng = 0x9e3779b9u;
    for (const EffectLayer& l : def.layers) {
        PitchPath pitch{l.pitchStart, l.pitchEnd, l.lengthSec * kAudioSampleRate, l.exponentialSlide};
        const size_t frames = framesOf(l.lengthSec);
        // The release is counted back from the layer's end: a length of 0.5 s with a release of
        // 0.1 s closes the gate at 0.4 s. The max covers a release that comes out slightly longer
        // than the length through rounding.
        const double gate = std::max(0.0, double(frames) - l.tone.envelope.release * kAudioSampleRate);
        renderTone(l.tone, pitch, gate, frames, 1, dry.data(), n, framesOf(l.startSec), false, rng);
    }
    // The echoes need a buffer of their own, since addWithEchoes reads the dry sound while
    // writing; in place it would echo its own echoes.
    std::vector<float> mix(2 * n, 0.0f);
    addWithEchoes(dry, mix, n, def.echo.delaySec * kAudioSampleRate, def.echo.feedback, false);
    // The last few milliseconds fade out, so an echo cut by the clip's end does not click.
    const size_t fade = std::min<size_t>(n, 220);
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        // i counts back from the end, so the very last frame is multiplied by 0 and the gain rises
        // towards earlier frames.
        mix[2 * (n - 1 - i)] *= g;
        mix[2 * (n - 1 - i) + 1] *= g;
    }
    return toPcm(mix, def.volume);
}

// Renders exactly one loop. Releases and echoes that run past the end are wrapped to the start, so
// playing the result repeatedly has no gap or cut tail at the seam.
std::vector<int16_t> renderMusic(const MusicDefinition& def) {
    const size_t n = musicFrames(def);
    std::vector<float> mix(2 * n, 0.0f);
    std::vector<float> echoing;  // voices with an echo render here first
    const double framesPerBeat = 60.0 / def.tempo * kAudioSampleRate;
    uint32_t rng = 0x2545f491u;
    for (size_t vi = 0; vi < def.voices.size(); ++vi) {
        const MusicVoice& v = def.voices[vi];
        const bool echo = v.echoBeats > 0 && v.echoFeedback > 0;
        // Cleared for each echoing voice, or the notes of the previous one would be mixed in a
        // second time.
        if (echo) echoing.assign(2 * n, 0.0f);
        std::vector<float>& target = echo ? echoing : mix;
        for (const MusicNote& note : def.notes) {
            if (note.voice != int(vi)) continue;
            // The gate shortens the held part of the note: at 120 beats per minute, one beat with
            // a gate of 0.8 is held for 0.4 s. Unlike in effects, the release follows after that
            // and may overlap the next note.
            const double gate = note.lengthBeats * framesPerBeat * v.gate;
            // The added frame makes up for the fraction the cast drops, so the end of the release
            // is not cut short.
            const size_t frames = size_t(gate + v.tone.envelope.release * kAudioSampleRate) + 1;
            PitchPath pitch{note.frequency * std::exp2(v.dropSemitones / 12.0), note.frequency,
                            v.dropSec * kAudioSampleRate, true};
            renderTone(v.tone, pitch, gate, frames, 1, target.data(), n,
                       size_t(std::llround(note.startBeat * framesPerBeat)), true, rng);
        }
        // Runs after all notes of the voice are in, so its echoes are made in one go and voices
        // without an echo stay untouched.
        if (echo) addWithEchoes(echoing, mix, n, v.echoBeats * framesPerBeat, v.echoFeedback, true);
    }
    return toPcm(mix, def.volume);
}

}  // namespace lm
