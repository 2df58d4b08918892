/*
 * Plays keyframed states on a tree of scene objects, switching between them as parameters change.
 * parse checks a JSON definition and turns its names into indices; setDefinition then finds the
 * object behind each part and records its rest pose. From there step advances the clock, takes at
 * most one transition and has applyPose sample the current state's tracks and write them to the
 * objects. def_->parts, bound_ and each state's trackOfPart run in parallel, one entry per part,
 * so one index serves all three. Mistakes in a definition are reported while parsing or binding,
 * and playback relies on that by indexing without further checks.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/art_library.h"
#include "platform/sprite_renderer.h"
#include "platform/sprite_swap.h"

namespace lm {

// Each curve runs from 0 to 1 and differs only in between: at t = 0.25, Linear gives 0.25, In
// 0.0625, Out 0.4375 and InOut 0.15625.
float applyEase(Ease e, float t) {
    t = clamp01(t);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::In: return t * t;
        case Ease::Out: return t * (2 - t);
        case Ease::InOut: return t * t * (3 - 2 * t);
    }
    return t;
}

void AnimCurve::sample(float t, int channels, float* out) const {
    const AnimKey* a = &keys.front();
    const AnimKey* b = a;
    if (t > a->time) {
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
        a = &keys[i];
        // Past the last key both pointers are the same, which selects the hold below.
        b = i + 1 < keys.size() ? &keys[i + 1] : a;
    }
    if (a == b) {
        for (int c = 0; c < channels; ++c) out[c] = a->v[c];
        return;
    }
    // The search leaves a->time <= t < b->time, so the divisor is above zero. The ease of the
    // earlier key shapes the stretch up to the next one.
    float u = applyEase(a->ease, (t - a->time) / (b->time - a->time));
    for (int c = 0; c < channels; ++c) out[c] = lerp(a->v[c], b->v[c], u);
}

// Sprites switch and do not blend: a key takes over exactly at its time and holds until the next.
// Before the first key's time the first sprite already shows. The list must not be empty.
SpriteId PartTrack::spriteAt(float t) const {
    SpriteId s = sprites.front().sprite;
    for (const SpriteKey& k : sprites) {
        if (k.time > t) break;
        s = k.sprite;
    }
    return s;
}

// ------------------------------------------------------------------ loading

namespace {

// An unknown word ends in r.fail, which must not return, as no value follows it.
Ease parseEase(const DefReader& r, const DefJson& j, std::string_view where) {
    const std::string& s = r.text(j, where);
    if (s == "linear") return Ease::Linear;
    if (s == "in") return Ease::In;
    if (s == "out") return Ease::Out;
    if (s == "inOut") return Ease::InOut;
    r.fail(where, "unknown ease " + inQuotes(s) + " (known: linear, in, out, inOut)");
}

// What the key parsers need to know about one part of one state. It holds references, so it must
// not outlive the parsing of that part; ease is the fallback for keys that name none.
struct ClipContext {
    const DefReader& r;
    const ArtLibrary& art;
    const std::string& where;  // "state \"run\": part \"Body\""
    float duration;
    Ease ease;
};

// The time of key i, checked against the clip and the key before it.
float keyTime(const ClipContext& c, const DefJson& key, float previous, size_t i, const std::string& where) {
    float t = c.r.number(key[0], where);
    // The small allowance lets a last key written at the clip's end pass despite float rounding;
    // the return then pulls it back to the duration.
    if (t < 0 || t > c.duration + 1e-5f)
        c.r.fail(where, "time " + DefReader::describe(key[0]) + " is outside the clip (0 to " +
                            DefReader::describe(DefJson(c.duration)) + " s)");
    // The first key is exempt, so it may sit at 0 even though `previous` is 0 too.
    if (i > 0 && !(t > previous)) c.r.fail(where, "keys must be in increasing order of time");
    return std::min(t, c.duration);
}

// Reads keys shaped [time, values, ease?]. With two channels, [0.5, 1, 2] and [0.5, 1, 2, "out"]
// are both accepted. The checks on shape come before the values are read, so the indexing below
// stays inside the key.
AnimCurve parseCurve(const ClipContext& c, const DefJson& j, const char* property, int channels) {
    std::string base = at(c.where, property);
    const DefJson& list = c.r.array(j, base);
    if (list.empty()) c.r.fail(base, "needs at least one key");
    AnimCurve curve;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = at(base, "key " + std::to_string(i + 1));
        const DefJson& key = list[i];
        // A colour may be one piece of text or four numbers. The text form fills a single place,
        // so a key has two or three entries instead of five or six.
        bool colorText = channels == 4 && key.is_array() && key.size() >= 2 && key[1].is_string();
        size_t values = colorText ? 1 : size_t(channels);
        if (!key.is_array() || key.size() < 1 + values || key.size() > 2 + values ||
            (key.size() == 2 + values && !key.back().is_string()))
            c.r.fail(where, "expected [time, " + std::string(channels == 4 ? "colour" : "values") +
                                (channels > 1 && !colorText ? " x" + std::to_string(channels) : "") +
                                ", ease?], got " + DefReader::describe(key));
        AnimKey k;
        k.time = keyTime(c, key, curve.keys.empty() ? 0 : curve.keys.back().time, i, where);
        if (colorText) {
            Color col = c.r.color(key[1], where);
            k.v[0] = col.r, k.v[1] = col.g, k.v[2] = col.b, k.v[3] = col.a;
        } else {
            for (int ch = 0; ch < channels; ++ch) k.v[ch] = c.r.number(key[1 + size_t(ch)], where);
            // Numeric colours are range-checked here, since the plain number reader knows nothing
            // of channels.
            if (channels == 4)
                for (int ch = 0; ch < 4; ++ch)
                    if (k.v[ch] < 0 || k.v[ch] > 1) c.r.fail(where, "colour channels go from 0 to 1");
        }
        // The most specific ease wins: the key's own, then the state's, then the definition's,
        // then linear.
        k.ease = key.size() == 2 + values ? parseEase(c.r, key.back(), where) : c.ease;
        curve.keys.push_back(k);
    }
    return curve;
}

// Keys have exactly two entries, as a switch has no use for an ease. Names become sprite ids now,
// so playback looks nothing up by name and a missing sprite stops the load.
std::vector<SpriteKey> parseSprites(const ClipContext& c, const DefJson& j) {
    std::string base = at(c.where, "sprite");
    const DefJson& list = c.r.array(j, base);
    if (list.empty()) c.r.fail(base, "needs at least one key");
    std::vector<SpriteKey> out;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = at(base, "key " + std::to_string(i + 1));
        const DefJson& key = list[i];
        if (!key.is_array() || key.size() != 2)
            c.r.fail(where, "expected [time, \"sprite name\"], got " + DefReader::describe(key));
        SpriteKey k;
        k.time = keyTime(c, key, out.empty() ? 0 : out.back().time, i, where);
        const std::string& name = c.r.text(key[1], where);
        k.sprite = c.art.find(name);
        if (k.sprite < 0) c.r.fail(where, "no sprite " + inQuotes(name) + " in the art folder");
        out.push_back(k);
    }
    return out;
}

// An empty path means the animator's own object. Stray slashes are refused because they leave a
// name empty, and because "Body/" would reach the same object as "Body" while being listed as a
// separate part.
bool validPath(std::string_view path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string_view::npos;
}

// All states share one list of parts, so a path used by several gets one index. The first state to
// mention it is remembered for error messages. An index is returned because adding parts can move
// the entries.
int partIndex(AnimatorDef& d, const std::string& path, const std::string& state) {
    for (size_t i = 0; i < d.parts.size(); ++i)
        if (d.parts[i].path == path) return int(i);
    d.parts.push_back({path, state});
    return int(d.parts.size() - 1);
}

// Needs the parameters and the names of all states to be in d already. The order of the list is
// kept and acts as priority, since step takes the first transition that holds.
std::vector<AnimTransition> parseTransitions(const DefReader& r, const AnimatorDef& d, const DefJson& j,
                                             const std::string& base) {
    std::vector<AnimTransition> out;
    const DefJson& list = r.array(j, base);
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = at(base, "transition " + std::to_string(i + 1));
        const DefJson& t = r.object(list[i], where);
        r.allowKeys(t, {"to", "when", "exitTime"}, where);
        AnimTransition tr;
        const std::string& to = r.text(r.member(t, "to", where), at(where, "to"));
        tr.to = d.findState(to);
        if (tr.to < 0) r.fail(at(where, "to"), "no state " + inQuotes(to));
        where = at(base, "transition " + std::to_string(i + 1) + " to " + inQuotes(to));
        if (t.contains("exitTime")) tr.exitTime = r.flag(t["exitTime"], at(where, "exitTime"));
        if (t.contains("when")) {
            const DefJson& conds = r.array(t["when"], at(where, "when"));
            for (size_t k = 0; k < conds.size(); ++k) {
                std::string cw = at(where, "condition " + std::to_string(k + 1));
                const DefJson& c = r.object(conds[k], cw);
                r.allowKeys(c, {"param", "greater", "less", "is"}, cw);
                const std::string& name = r.text(r.member(c, "param", cw), cw);
                AnimCondition cond;
                cond.parameter = d.findParameter(name);
                if (cond.parameter < 0) r.fail(cw, "no parameter " + inQuotes(name));
                // Parameter values are all stored as floats at run time, so a comparison of the
                // wrong kind would go unnoticed there; it is refused here.
                bool isBool = d.parameters[size_t(cond.parameter)].isBool;
                // With "param" required and unknown keys refused, two members mean exactly one
                // comparison.
                if (c.size() != 2) r.fail(cw, "needs \"param\" and one of \"greater\", \"less\", \"is\"");
                if (c.contains("is")) {
                    if (!isBool) r.fail(cw, inQuotes(name) + " is a float: compare it with \"greater\" or \"less\"");
                    cond.op = r.flag(c["is"], cw) ? AnimCondition::Op::IsTrue : AnimCondition::Op::IsFalse;
                } else {
                    if (isBool) r.fail(cw, inQuotes(name) + " is a bool: test it with \"is\"");
                    bool greater = c.contains("greater");
                    cond.op = greater ? AnimCondition::Op::Greater : AnimCondition::Op::Less;
                    cond.threshold = r.number(c[greater ? "greater" : "less"], cw);
                }
                tr.conditions.push_back(cond);
            }
        }
        // An empty condition list counts as true, so a transition with neither would fire at the
        // first step.
        if (tr.conditions.empty() && !tr.exitTime) r.fail(where, "needs conditions (\"when\"), an exit time or both");
        out.push_back(std::move(tr));
    }
    return out;
}

}  // namespace

// Returns -1 for an unknown name, which the parser reports as an error and play answers with
// false.
int AnimatorDef::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimatorDef::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

AnimatorDef AnimatorDef::load(const std::filesystem::path& file, const ArtLibrary& art) {
    return parse(DefReader::parseFile(file), file.string(), art);
}

// Works in passes, because later ones look up what earlier ones collect: parameters, state names,
// clips with their parts, and last the transitions.
AnimatorDef AnimatorDef::parse(const DefJson& root, std::string source, const ArtLibrary& art) {
    DefReader r(source);
    AnimatorDef d;
    d.source = std::move(source);
    r.object(root, "");
    r.allowKeys(root, {"parameters", "start", "ease", "anyState", "states"}, "");
    Ease defaultEase = root.contains("ease") ? parseEase(r, root["ease"], "ease") : Ease::Linear;

    if (root.contains("parameters")) {
        const DefJson& params = r.object(root["parameters"], "parameters");
        for (auto it = params.begin(); it != params.end(); ++it) {
            AnimParameter p;
            p.name = it.key();
            // The type of the default decides the type of the parameter: true or false makes a
            // bool, a number a float.
            if (it->is_boolean()) {
                p.isBool = true;
                p.defaultBool = it->get<bool>();
            } else if (it->is_number()) {
                p.defaultFloat = r.number(*it, "parameter " + inQuotes(p.name));
            } else {
                r.fail("parameter " + inQuotes(p.name),
                       "expected a number (a float parameter) or true/false (a bool), got " + DefReader::describe(*it));
            }
            d.parameters.push_back(std::move(p));
        }
    }

    const DefJson& states = r.object(r.member(root, "states", ""), "states");
    if (states.empty()) r.fail("states", "needs at least one state");
    // Names first, so transitions may point at states listed later.
    for (auto it = states.begin(); it != states.end(); ++it) {
        AnimState s;
        s.name = it.key();
        d.states.push_back(std::move(s));
    }
    size_t si = 0;
    // Walks the same object in the same order as the naming loop, so si matches the iterator. No
    // state is added here, which keeps the reference s valid.
    for (auto it = states.begin(); it != states.end(); ++it, ++si) {
        AnimState& s = d.states[si];
        std::string where = "state " + inQuotes(s.name);
        const DefJson& sj = r.object(*it, where);
        r.allowKeys(sj, {"duration", "loop", "ease", "parts", "transitions"}, where);
        s.duration = r.number(r.member(sj, "duration", where), at(where, "duration"));
        // A looping clip takes the remainder by its duration, which has no meaning for zero.
        if (!(s.duration > 0)) r.fail(at(where, "duration"), "must be above 0");
        if (sj.contains("loop")) s.loop = r.flag(sj["loop"], at(where, "loop"));
        Ease clipEase = sj.contains("ease") ? parseEase(r, sj["ease"], at(where, "ease")) : defaultEase;
        if (sj.contains("parts")) {
            const DefJson& parts = r.object(sj["parts"], at(where, "parts"));
            for (auto pit = parts.begin(); pit != parts.end(); ++pit) {
                std::string pw = at(where, "part " + inQuotes(pit.key()));
                if (!validPath(pit.key())) r.fail(pw, "a part path is names joined by \"/\" (\"\" for the animator's own object)");
                const DefJson& pj = r.object(*pit, pw);
                r.allowKeys(pj, {"position", "rotation", "scale", "color", "sprite"}, pw);
                PartTrack tr;
                tr.part = partIndex(d, pit.key(), s.name);
                ClipContext c{r, art, pw, s.duration, clipEase};
                if (pj.contains("position")) tr.position = parseCurve(c, pj["position"], "position", 2);
                if (pj.contains("rotation")) tr.rotation = parseCurve(c, pj["rotation"], "rotation", 1);
                if (pj.contains("scale")) tr.scale = parseCurve(c, pj["scale"], "scale", 2);
                if (pj.contains("color")) tr.color = parseCurve(c, pj["color"], "color", 4);
                if (pj.contains("sprite")) tr.sprites = parseSprites(c, pj["sprite"]);
                AnimPart& part = d.parts[size_t(tr.part)];
                // Gathered over all states: once one state moves a part, applyPose writes that
                // property in every state, and states without such a track put it back to rest.
                part.position = part.position || !tr.position.empty();
                part.rotation = part.rotation || !tr.rotation.empty();
                part.scale = part.scale || !tr.scale.empty();
                // Colour and sprite keys have nowhere to go without a renderer; setDefinition
                // checks for one.
                part.needsRenderer = part.needsRenderer || !tr.color.empty() || !tr.sprites.empty();
                s.tracks.push_back(std::move(tr));
            }
        }
    }
    // A separate pass, because the list of parts is complete only now. If the first state uses
    // Body and the second Body and Arm, the first gets {0, -1} and the second {0, 1}, where -1
    // means no track.
    si = 0;
    for (auto it = states.begin(); it != states.end(); ++it, ++si) {
        AnimState& s = d.states[si];
        s.trackOfPart.assign(d.parts.size(), -1);
        for (size_t t = 0; t < s.tracks.size(); ++t) s.trackOfPart[size_t(s.tracks[t].part)] = int(t);
        if (it->contains("transitions"))
            s.transitions = parseTransitions(r, d, (*it)["transitions"], "state " + inQuotes(s.name) + ": transitions");
    }
    if (root.contains("anyState")) d.anyState = parseTransitions(r, d, root["anyState"], "anyState");
    if (root.contains("start")) {
        const std::string& start = r.text(root["start"], "start");
        d.startState = d.findState(start);
        if (d.startState < 0) r.fail("start", "no state " + inQuotes(start));
    }
    return d;
}

// ------------------------------------------------------------------ Animator

void Animator::setDefinition(std::shared_ptr<const AnimatorDef> def) {
    // A second definition starts from the rest pose the first one found.
    for (Bound& b : bound_) {
        b.object->setLocalPosition(b.restPosition);
        b.object->setLocalRotation(b.restRotation);
        b.object->setLocalScale(b.restScale);
        if (b.swapped) giveBackSprite(b);
    }
    // Filled on the side, so a part that cannot be bound throws while def_ and bound_ still belong
    // together.
    std::vector<Bound> bound;
    bound.reserve(def ? def->parts.size() : 0);
    if (def) {
        for (const AnimPart& part : def->parts) {
            SceneObject* o = &object();
            std::string_view rest = part.path;
            // Follows the path one name at a time: "Body/Arm" finds Body, then looks for Arm under
            // it. An empty path never enters the loop and stays on the own object; a missing child
            // ends it with null.
            while (o && !rest.empty()) {
                size_t slash = rest.find('/');
                o = o->findChild(rest.substr(0, slash));
                rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            }
            std::string where = def->source + ": state " + inQuotes(part.firstState) + ": part " + inQuotes(part.path);
            if (!o) throw std::runtime_error(where + " is not found under " + inQuotes(object().name()));
            Bound b;
            b.object = o;
            b.renderer = o->get<SpriteRenderer>();
            b.swap = o->get<SpriteSwap>();
            if (part.needsRenderer && !b.renderer)
                throw std::runtime_error(where + " has colour or sprite keys but no SpriteRenderer");
            // Whatever placement the object has at this moment becomes the base its keys are
            // applied to.
            b.restPosition = o->localPosition();
            b.restRotation = o->localRotation();
            b.restScale = o->localScale();
            bound.push_back(b);
        }
    }
    def_ = std::move(def);
    bound_ = std::move(bound);
    values_.clear();
    state_ = -1;
    elapsed_ = 0;
    // Without a definition the state stays -1, and step, clipTime and play then do nothing or
    // answer with a neutral value.
    if (!def_) return;
    // One float per parameter, in the definition's order, with bools kept as 1 or 0.
    for (const AnimParameter& p : def_->parameters) values_.push_back(p.isBool ? (p.defaultBool ? 1.f : 0.f) : p.defaultFloat);
    // Entering the start state also poses the objects at once, before the first step.
    enter(def_->startState);
}

int Animator::stateIndex(std::string_view stateName) const { return def_ ? def_->findState(stateName) : -1; }

bool Animator::play(std::string_view stateName) { return play(stateIndex(stateName)); }

// Playing the current state again restarts it from time 0. A bad index, such as the -1 of an
// unknown name, returns false and changes nothing.
bool Animator::play(int index) {
    if (!def_ || index < 0 || size_t(index) >= def_->states.size()) return false;
    enter(index);
    return true;
}

const std::string& Animator::currentStateName() const {
    // Static, so the returned reference stays valid when no state is playing.
    static const std::string kNone;
    return state_ < 0 ? kNone : def_->states[size_t(state_)].name;
}

bool Animator::isInState(std::string_view stateName) const {
    return state_ >= 0 && def_->states[size_t(state_)].name == stateName;
}

// Maps the total time in the state to a time within the clip. At 1.2 s a clip of 0.5 s is at 0.2 s
// if it loops and holds at 0.5 s if not.
float Animator::clipTime() const {
    if (state_ < 0) return 0;
    const AnimState& s = def_->states[size_t(state_)];
    if (!s.loop) return float(std::min(elapsed_, double(s.duration)));
    return float(std::fmod(elapsed_, double(s.duration)));
}

int Animator::parameterIndex(std::string_view name) const { return def_ ? def_->findParameter(name) : -1; }

// Ignores a bad index or a bool parameter, so the -1 from a failed parameterIndex can be passed on
// without a check. setBool does the same for float parameters.
void Animator::setFloat(int i, float v) {
    if (i >= 0 && size_t(i) < values_.size() && !def_->parameters[size_t(i)].isBool) values_[size_t(i)] = v;
}

void Animator::setBool(int i, bool v) {
    if (i >= 0 && size_t(i) < values_.size() && def_->parameters[size_t(i)].isBool) values_[size_t(i)] = v ? 1.f : 0.f;
}

// Reads 0 for a bad index or a parameter of the other type; getBool likewise reads false.
float Animator::getFloat(int i) const {
    return i >= 0 && size_t(i) < values_.size() && !def_->parameters[size_t(i)].isBool ? values_[size_t(i)] : 0.f;
}

bool Animator::getBool(int i) const {
    return i >= 0 && size_t(i) < values_.size() && def_->parameters[size_t(i)].isBool && values_[size_t(i)] != 0;
}

// Poses straight away, so the objects do not keep the old state's pose until the next step. Time
// beyond the end of the old state is not carried over.
void Animator::enter(int state) {
    state_ = state;
    elapsed_ = 0;
    applyPose();
}

// All conditions must hold, and an empty list does, which leaves the exit time alone to decide.
// Both comparisons are strict: a value equal to the threshold passes neither.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = values_[size_t(c.parameter)];
        bool ok = false;
        switch (c.op) {
            case AnimCondition::Op::Greater: ok = v > c.threshold; break;
            case AnimCondition::Op::Less: ok = v < c.threshold; break;
            case AnimCondition::Op::IsTrue: ok = v != 0; break;
            case AnimCondition::Op::IsFalse: ok = v == 0; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::step(float dt) {
    if (state_ < 0) return;
    // A zero or negative step or speed stops the clock but not the transitions, which are still
    // tested below.
    if (dt > 0 && speed > 0) elapsed_ += double(dt) * double(speed);
    const AnimState& s = def_->states[size_t(state_)];
    // elapsed_ is the unwrapped total, so a looping state counts as finished from the end of its
    // first pass onwards. The tolerance absorbs the rounding of many small steps.
    bool finished = elapsed_ + 1e-6 >= double(s.duration);
    for (const AnimTransition& t : def_->anyState) {
        // The current state is skipped as a target; otherwise a condition that stays true would
        // restart it at each step and hold it at its first frame.
        if (t.to != state_ && (!t.exitTime || finished) && conditionsHold(t)) {
            enter(t.to);
            return;
        }
    }
    // Tried after the any-state list, which therefore has priority. A state may name itself here,
    // and that restarts it.
    for (const AnimTransition& t : s.transitions) {
        if ((!t.exitTime || finished) && conditionsHold(t)) {
            enter(t.to);
            return;
        }
    }
    applyPose();
}

void Animator::afterUpdate() { step(scene().time().deltaTime); }

// Hands the renderer back when sprite keys end. A SpriteSwap that has sprites supplies the one to
// show; otherwise the sprite saved at the takeover returns. Needs a renderer, which holds wherever
// `swapped` is set.
void Animator::giveBackSprite(Bound& b) {
    b.renderer->sprite = b.swap && !b.swap->sprites.empty() ? b.swap->normal() : b.savedSprite;
    b.swapped = false;
}

void Animator::applyPose() {
    const AnimState& s = def_->states[size_t(state_)];
    float t = clipTime();
    float v[4];
    for (size_t p = 0; p < bound_.size(); ++p) {
        Bound& b = bound_[p];
        const AnimPart& part = def_->parts[p];
        int ti = s.trackOfPart[p];
        const PartTrack* tr = ti >= 0 ? &s.tracks[size_t(ti)] : nullptr;
        // Tested on the part and not on the track, so a state without position keys still writes
        // the rest position.
        if (part.position) {
            Vec3 want = b.restPosition;
            if (tr && !tr->position.empty()) {
                tr->position.sample(t, 2, v);
                // Position keys are offsets from rest: rest x 3 and key 0.5 give 3.5. z keeps its
                // rest value.
                want.x += v[0];
                want.y += v[1];
            }
            // An unchanged value is not set again; rotation and scale do the same.
            if (!(b.object->localPosition() == want)) b.object->setLocalPosition(want);
        }
        if (part.rotation) {
            float want = b.restRotation;
            if (tr && !tr->rotation.empty()) {
                tr->rotation.sample(t, 1, v);
                want += v[0];
            }
            if (b.object->localRotation() != want) b.object->setLocalRotation(want);
        }
        if (part.scale) {
            Vec2 want = b.restScale;
            if (tr && !tr->scale.empty()) {
                tr->scale.sample(t, 2, v);
                // Scale keys multiply the rest scale, so 2 at rest with a key of 1.5 gives 3, and
                // a key of 1 means unchanged.
                want = {want.x * v[0], want.y * v[1]};
            }
            if (!(b.object->localScale() == want)) b.object->setLocalScale(want);
        }
        if (!b.renderer) continue;
        // Colour replaces the renderer's value outright and has no rest value, so a state without
        // colour keys leaves the last colour standing.
        if (tr && !tr->color.empty()) {
            tr->color.sample(t, 4, v);
            b.renderer->color = {v[0], v[1], v[2], v[3]};
        }
        if (tr && !tr->sprites.empty()) {
            // Saved once, at the takeover: saving again on a later frame would store the
            // animation's own sprite.
            if (!b.swapped) {
                b.savedSprite = b.renderer->sprite;
                b.swapped = true;
            }
            b.renderer->sprite = tr->spriteAt(t);
        } else if (b.swapped) {
            // The state now playing has no sprite keys for this part, so the sprite taken by an
            // earlier one goes back.
            giveBackSprite(b);
        }
    }
}

}  // namespace lm
