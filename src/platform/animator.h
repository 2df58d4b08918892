#pragma once
// Keyframed animation of a sprite rig: a state machine of clips driven by named parameters.
//
// An AnimatorDef comes from a JSON file (assets/anim/*.json):
//
//   {
//     "parameters": {"speed": 0.0, "jump": false},     // a number makes a float, true/false a bool
//     "start": "idle",                                 // the state entered first
//     "ease": "inOut",                                 // optional default of every key
//     "anyState": [ {"to": "dead", "when": [{"param": "dead", "is": true}]} ],
//     "states": {
//       "run": {
//         "duration": 0.4, "loop": true, "ease": "linear",   // "ease" optional, per clip
//         "parts": {
//           "LegFront":  {"rotation": [[0, 35], [0.2, -30], [0.4, 35]]},
//           "Body":      {"position": [[0, 0, 0], [0.1, 0, 0.03, "out"]],
//                         "scale": [[0, 1, 1]], "color": [[0, "#FFFFFFFF"]]},
//           "Body/Eyes": {"sprite": [[0, "character/eyes_closed"]]},
//           "":          {"sprite": [[0, "character/ghost"]]}       // "" is the animator's own object
//         },
//         "transitions": [
//           {"to": "idle", "when": [{"param": "speed", "less": 0.1}]},
//           {"to": "fall", "exitTime": true}
//         ]
//       }
//     }
//   }
//
// Keys are [time, values..., ease?] with times in seconds from the clip's start, in increasing
// order, within the clip's duration. The ease written on a key shapes the stretch from that key
// to the next: "linear", "in", "out" or "inOut" (smooth at both ends). Before the first key a
// track holds the first value, after the last the last. Sprite keys step (no blending).
//
// What the tracks write, every frame, in the animator's afterUpdate (so the parameters and state
// changes of the frame's updates and routines show in the same frame):
//   - position: an offset added to the part's rest position (x, y);
//   - rotation: degrees added to the rest rotation, counter-clockwise like every rotation of the
//     engine (a limb hanging down swings its hand or foot forward, to the right, with positive
//     angles);
//   - scale: factors on the rest scale;
//   - colour: the part's SpriteRenderer colour, absolute;
//   - sprite: the part's SpriteRenderer sprite.
// The rest pose is the parts' local transform when the definition is bound. A part whose
// position, rotation or scale some clip animates is set back to rest by clips that do not animate
// it. Colour is different: it belongs to game code (transparency for a dash, tints for hits), so
// it is written only while the current clip has a colour track for that part, and otherwise left
// alone. Where a clip does have one, the track wins every frame over colours set by code. The
// character's clips have no colour tracks.
// A sprite track swaps the part's sprite while its clip plays; on leaving, the part gets its
// normal look back: entry 0 of its SpriteSwap when it has one, else the sprite it showed when the
// swap began.
//
// Transitions are looked at once a frame after the clip time advanced: first the "anyState"
// ones (never into the state already playing), then the current state's, in the listed order;
// the first whose conditions all hold is taken, starting the target at time 0. A condition is
// {"param": P, "greater": x} or {"param": P, "less": x} on a float, {"param": P, "is": true|false}
// on a bool. "exitTime": true lets a transition go only once its clip has played to the end at
// least once. A transition needs conditions, an exit time or both.
//
// Parameter and state names are resolved to indices when the definition loads; the by-name
// setters compare names without building strings, so setting them every frame allocates nothing.
// Unknown names are ignored by the setters (the getters return 0 / false); play() of an unknown
// state returns false and changes nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/def_reader.h"
#include "platform/renderable.h"

namespace lm {

class ArtLibrary;
class SpriteRenderer;
class SpriteSwap;

enum class Ease : uint8_t { Linear, In, Out, InOut };
float applyEase(Ease e, float t);

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};
    Ease ease = Ease::Linear;
};

// Keys of 1, 2 or 4 channels.
struct AnimCurve {
    std::vector<AnimKey> keys;
    bool empty() const { return keys.empty(); }
    // Writes `channels` values at clip time t.
    void sample(float t, int channels, float* out) const;
};

struct SpriteKey {
    float time = 0;
    SpriteId sprite = -1;
};

struct PartTrack {
    int part = -1;  // index into AnimatorDef::parts
    AnimCurve position, rotation, scale, color;
    std::vector<SpriteKey> sprites;
    SpriteId spriteAt(float t) const;
};

struct AnimCondition {
    enum class Op : uint8_t { Greater, Less, IsTrue, IsFalse };
    int parameter = -1;
    Op op = Op::Greater;
    float threshold = 0;
};

struct AnimTransition {
    int to = -1;
    bool exitTime = false;
    std::vector<AnimCondition> conditions;
};

struct AnimState {
    std::string name;
    float duration = 1;
    bool loop = true;
    std::vector<PartTrack> tracks;
    std::vector<int> trackOfPart;  // per part of the definition: index into tracks, or -1
    std::vector<AnimTransition> transitions;
};

struct AnimParameter {
    std::string name;
    bool isBool = false;
    float defaultFloat = 0;
    bool defaultBool = false;
};

struct AnimPart {
    std::string path;        // "Body/Eyes"; "" is the animator's own object
    std::string firstState;  // first state that animates it (for binding errors)
    bool position = false, rotation = false, scale = false;  // animated by some clip
    bool needsRenderer = false;                               // has colour or sprite tracks
};

struct AnimatorDef {
    std::string source;  // the file, for messages
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    std::vector<AnimPart> parts;
    int startState = 0;

    int findState(std::string_view name) const;
    int findParameter(std::string_view name) const;

    // Throws std::runtime_error naming the file, the state and the field on any bad data; sprite
    // names are resolved through the art library.
    static AnimatorDef load(const std::filesystem::path& file, const ArtLibrary& art);
    static AnimatorDef parse(const DefJson& json, std::string source, const ArtLibrary& art);
};

class Animator : public Component {
public:
    // Playback factor: 1 plays at the clips' own pace, 0 freezes the pose (transitions on
    // parameters still apply; exit times wait).
    float speed = 1;

    // Binds the definition to the parts under this object, records their rest pose and enters the
    // start state. Throws std::runtime_error naming the file, the state and the part when a part
    // is missing, or has no SpriteRenderer for its colour or sprite track. Parameters get their
    // defaults. Setting another definition later first puts the parts back at rest.
    void setDefinition(std::shared_ptr<const AnimatorDef> def);
    const AnimatorDef* definition() const { return def_.get(); }

    // Jumps to the state at time 0 (also when it is the current one). False, and no change, for an
    // unknown name or index.
    bool play(std::string_view stateName);
    bool play(int stateIndex);
    int stateIndex(std::string_view stateName) const;

    // Empty before a definition is set.
    const std::string& currentStateName() const;
    int currentState() const { return state_; }
    bool isInState(std::string_view stateName) const;
    // Seconds since the current state was entered (scaled by speed), and the clip time shown.
    double stateElapsed() const { return elapsed_; }
    float clipTime() const;

    int parameterIndex(std::string_view name) const;
    void setFloat(std::string_view name, float v) { setFloat(parameterIndex(name), v); }
    void setBool(std::string_view name, bool v) { setBool(parameterIndex(name), v); }
    float getFloat(std::string_view name) const { return getFloat(parameterIndex(name)); }
    bool getBool(std::string_view name) const { return getBool(parameterIndex(name)); }
    void setFloat(int index, float v);
    void setBool(int index, bool v);
    float getFloat(int index) const;
    bool getBool(int index) const;

    // Advances the clip by dt × speed, takes at most one transition, writes the pose.
    void step(float dt);
    void afterUpdate() override;

private:
    struct Bound {
        SceneObject* object = nullptr;
        SpriteRenderer* renderer = nullptr;
        SpriteSwap* swap = nullptr;
        Vec3 restPosition;
        float restRotation = 0;
        Vec2 restScale{1, 1};
        bool swapped = false;
        SpriteId savedSprite = -1;
    };

    void enter(int state);
    bool conditionsHold(const AnimTransition& t) const;
    void applyPose();
    static void giveBackSprite(Bound& b);

    std::shared_ptr<const AnimatorDef> def_;
    std::vector<Bound> bound_;
    std::vector<float> values_;  // per parameter; bools as 0 / 1
    int state_ = -1;
    double elapsed_ = 0;
};

}  // namespace lm
