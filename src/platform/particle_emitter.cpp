/*
 * Simulates and draws a pool of sprite particles, and reads their settings from JSON presets. Live
 * particles fill the front of the pool: spawning appends at alive_, ageing closes the gaps, and
 * drawing walks the same stretch. Each simulate() call first ages and moves what is alive, then
 * emits for the time that passed, so new particles can use the freed slots and begin at age 0. The
 * preset parser checks ranges, but the settings stay public fields, so the simulation keeps some
 * lower limits of its own.
 */
#include "platform/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/art_library.h"

namespace lm {

namespace {

constexpr float kDegToRad = float(M_PI) / 180.0f;
// Floor for the cycle length: simulate() takes one cycle off the remaining time per pass, so a
// duration of 0 would keep its loop from ending.
constexpr float kMinCycle = 1e-3f;

// FNV-1a: a stable hash of the object's name for the default seed.
uint64_t nameHash(const std::string& name) {
    uint64_t h = 1469598103934665603ULL;
    // Read as unsigned so that bytes above 127 give the same hash whether plain char is signed or
    // not.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// A fixed value takes no random draw, so turning one into a range shifts the draws of everything
// picked after it.
float pick(Random& rng, FloatRange r) { return r.min == r.max ? r.min : rng.rangeFloat(r.min, r.max); }

}  // namespace

// ------------------------------------------------------------------ emitter

void ParticleEmitter::ensurePool() {
    if (poolMade_) return;
    poolMade_ = true;
    pool_.resize(size_t(std::max(0, maxParticles)));
    rng_.reseed(seed != 0 ? seed : nameHash(object().name()));
}

void ParticleEmitter::play() {
    if (!active()) return;
    ensurePool();
    if (emitting_ && looping) return;
    emitting_ = true;
    cycleTime_ = 0;
    // The first particle of a steady stream comes at once rather than a whole interval later.
    rateCarry_ = rate > 0 ? 1.0f - 1e-4f : 0.0f;
}

void ParticleEmitter::stop() { emitting_ = false; }

// Slots from alive_ on count as free whatever they hold; spawnOne() overwrites them.
void ParticleEmitter::clear() { alive_ = 0; }

void ParticleEmitter::emit(int count) {
    if (!active()) return;
    ensurePool();
    for (int i = 0; i < count && alive_ < pool_.size(); ++i) spawnOne();
}

// The pool is made here even on an inactive object, where play() does nothing; activeChanged()
// does the playing if the object is shown later.
void ParticleEmitter::sceneStart() {
    ensurePool();
    if (playOnActive) play();
}

void ParticleEmitter::activeChanged(bool nowActive) {
    if (!nowActive) {
        // Stopping alone would leave the frozen particles in the pool, to reappear when the object
        // is shown again.
        stop();
        clear();
    } else if (started() && playOnActive) {
        play();
    }
}

void ParticleEmitter::afterUpdate() { simulate(scene().time().deltaTime); }

void ParticleEmitter::spawnOne() {
    if (alive_ >= pool_.size()) return;
    // Slots are reused without being reset, so each field of Particle has to be set below,
    // including any added later.
    Particle& p = pool_[alive_++];
    Vec2 offset{0, 0};
    if (spawnBox.x > 0 || spawnBox.y > 0)
        offset = {rng_.rangeFloat(-spawnBox.x, spawnBox.x), rng_.rangeFloat(-spawnBox.y, spawnBox.y)};
    if (spawnRadius > 0) {
        float a = rng_.rangeFloat(0, 360) * kDegToRad;
        // The square root spreads particles evenly over the disc: a draw of 0.25 gives half the
        // radius, and the circle inside that holds a quarter of the area.
        float r = spawnRadius * std::sqrt(rng_.value());
        offset = offset + Vec2{std::cos(a) * r, std::sin(a) * r};
    }
    float angle;
    // At the very centre there is no outward direction, so a random one is taken. With neither a
    // box nor a disc this holds for each particle.
    if (radial)
        angle = offset.length() > 1e-6f ? std::atan2(offset.y, offset.x) : rng_.rangeFloat(0, 360) * kDegToRad;
    else
        angle = pick(rng_, direction) * kDegToRad;
    float speed = pick(rng_, startSpeed);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.position = worldSpace ? object().position().xy() + offset : offset;
    p.age = 0;
    // draw() divides by the life, so it must stay above 0.
    p.life = std::max(1e-3f, pick(rng_, lifetime));
    p.size = pick(rng_, startSize);
    p.rotation = pick(rng_, startRotation);
    p.spin = pick(rng_, spin);
    p.color = startColor;
}

void ParticleEmitter::simulate(float dt) {
    ensurePool();
    // Written as a negation so that NaN returns here along with zero and negative steps.
    if (!(dt > 0)) return;

    // Damping 2 over a 0.1 s step keeps 0.8 of the velocity. The floor at 0 stops a long step from
    // turning particles around.
    const float keep = damping > 0 ? std::max(0.0f, 1.0f - damping * dt) : 1.0f;
    // Kept out of the stored velocity, so damping does not wear it down and a changed setting acts
    // on live particles at once.
    const Vec2 drift{velocityOverLifetimeXMultiplier, 0};
    size_t w = 0;
    // Survivors move down over the expired ones in their old order, which keeps the pool oldest
    // first. The write index never passes the read index, so nothing unread is overwritten.
    for (size_t i = 0; i < alive_; ++i) {
        Particle p = pool_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position = p.position + (p.velocity + drift) * dt;
        p.rotation += p.spin * dt;
        pool_[w++] = p;
    }
    alive_ = w;

    if (!emitting_) return;
    const float cycle = std::max(kMinCycle, duration);
    float start = cycleTime_, end = cycleTime_ + dt;
    // One pass per cycle the step touches. With duration 1, cycle time 0.9 and a step of 0.3, the
    // first pass covers 0.9 to 1.0; a looping emitter then covers 0 to 0.2 and stores 0.2, while a
    // one-shot one stops after the first.
    for (;;) {
        float segEnd = std::min(end, cycle);
        // The window includes its start but not its end, so a burst on the border between two
        // steps fires once, in the later step.
        for (const ParticleBurst& b : bursts)
            if (b.time >= start && b.time < segEnd) emit(b.count);
        if (rate > 0) {
            // The fraction left over is carried to the next step. Right after play() at rate 10, a
            // step of 1/60 s makes 0.9999 + 0.1667 = 1.1666: one particle now, 0.1666 kept.
            // Particles that find the pool full are still taken off the carry, so they are not
            // made up later.
            rateCarry_ += rate * (segEnd - start);
            int n = int(rateCarry_);
            rateCarry_ -= float(n);
            emit(n);
        }
        if (end < cycle) {
            cycleTime_ = end;
            return;
        }
        if (!looping) {
            emitting_ = false;
            cycleTime_ = cycle;
            return;
        }
        end -= cycle;
        start = 0;
    }
}

void ParticleEmitter::draw(DrawList& out) const {
    if (sprite < 0 || alive_ == 0) return;
    const Vec2 origin = worldSpace ? Vec2{0, 0} : object().position().xy();
    for (size_t i = 0; i < alive_; ++i) {
        const Particle& p = pool_[i];
        // Stays below 1, because simulate() drops a particle once its age reaches its life.
        float t = p.age / p.life;
        DrawItem d;
        // The tint runs from no change at birth to endTint. With an end alpha of 0 and fadeIn 0.5,
        // a quarter of the way through life alpha is 0.75 times 0.25 / 0.5, or 0.375 of the start
        // colour's.
        d.color = {p.color.r * lerp(1, endTint.r, t), p.color.g * lerp(1, endTint.g, t),
                   p.color.b * lerp(1, endTint.b, t), p.color.a * lerp(1, endTint.a, t)};
        if (fadeIn > 0 && t < fadeIn) d.color.a *= t / fadeIn;
        if (d.color.a <= 0) continue;
        float s = p.size * lerp(sizeStart, sizeEnd, t);
        d.sprite = sprite;
        d.position = origin + p.position;
        d.scale = {s, s};
        d.rotation = alignToVelocity
                         ? std::atan2(p.velocity.y, p.velocity.x + velocityOverLifetimeXMultiplier) / kDegToRad + 90.0f
                         : p.rotation;
        d.sortingOrder = sortingOrder;
        d.tieBreak = creationId();
        out.add(d);
    }
}

// ------------------------------------------------------------------ presets

namespace {

// A single number becomes a range with equal ends, which pick() returns as it is. A pair may have
// equal ends too, but not a max below its min.
FloatRange readRange(const DefReader& r, const DefJson& j, const std::string& where) {
    if (j.is_array()) {
        if (j.size() != 2) r.fail(where, "expected a number or [min, max], got " + DefReader::describe(j));
        FloatRange out{r.number(j[0], where), r.number(j[1], where)};
        if (out.max < out.min) r.fail(where, "the range's max is below its min");
        return out;
    }
    return FloatRange{r.number(j, where)};
}

}  // namespace

ParticleSettings loadParticlePreset(const std::filesystem::path& file, const ArtLibrary& art) {
    return parseParticlePreset(DefReader::parseFile(file), file.string(), art);
}

ParticleSettings parseParticlePreset(const DefJson& j, const std::string& source, const ArtLibrary& art) {
    DefReader r(source);
    r.object(j, "");
    r.allowKeys(j,
                {"maxParticles", "looping", "duration", "rate", "bursts", "playOnActive", "worldSpace", "seed",
                 "spawnBox", "spawnRadius", "lifetime", "startSpeed", "direction", "radial", "gravity", "damping",
                 "velocityOverLifetimeXMultiplier", "startSize", "sizeStart", "sizeEnd", "startRotation", "spin",
                 "alignToVelocity", "startColor", "endTint", "fadeIn", "sprite", "sortingOrder"},
                "");
    ParticleSettings s;
    // The helpers below write only when the key is present, so an absent key keeps the default
    // from ParticleSettings.
    auto has = [&](const char* k) { return j.contains(k); };
    auto num = [&](const char* k, float& v) {
        if (has(k)) v = r.number(j[k], k);
    };
    auto nonNegative = [&](const char* k, float& v) {
        num(k, v);
        if (v < 0) r.fail(k, "must not be negative");
    };
    auto flag = [&](const char* k, bool& v) {
        if (has(k)) v = r.flag(j[k], k);
    };
    auto range = [&](const char* k, FloatRange& v) {
        if (has(k)) v = readRange(r, j[k], k);
    };

    if (has("maxParticles")) {
        s.maxParticles = r.integer(j["maxParticles"], "maxParticles");
        if (s.maxParticles < 1 || s.maxParticles > 10000) r.fail("maxParticles", "must be from 1 to 10000");
    }
    flag("looping", s.looping);
    // Must be read before the bursts, whose times are checked against it.
    num("duration", s.duration);
    if (!(s.duration > 0)) r.fail("duration", "must be above 0");
    nonNegative("rate", s.rate);
    if (has("bursts")) {
        const DefJson& list = r.array(j["bursts"], "bursts");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string where = "bursts: burst " + std::to_string(i + 1);
            if (!list[i].is_array() || list[i].size() != 2)
                r.fail(where, "expected [time, count], got " + DefReader::describe(list[i]));
            ParticleBurst b{r.number(list[i][0], where), r.integer(list[i][1], where)};
            // A time equal to the duration is refused because the window in simulate() leaves out
            // the cycle's end: with duration 1, a burst at 1 would not fire.
            if (b.time < 0 || b.time >= s.duration) r.fail(where, "the time must be within the cycle (0 to duration)");
            if (b.count < 0) r.fail(where, "the count must not be negative");
            s.bursts.push_back(b);
        }
    }
    flag("playOnActive", s.playOnActive);
    flag("worldSpace", s.worldSpace);
    if (has("seed")) {
        int seed = r.integer(j["seed"], "seed");
        // Checked before the cast, which would turn -1 into a huge unsigned seed. A seed of 0
        // means the one hashed from the object's name.
        if (seed < 0) r.fail("seed", "must not be negative");
        s.seed = uint64_t(seed);
    }
    if (has("spawnBox")) s.spawnBox = r.vec2(j["spawnBox"], "spawnBox");
    nonNegative("spawnRadius", s.spawnRadius);
    range("lifetime", s.lifetime);
    // Checking min is enough, as readRange() has already refused a max below it.
    if (!(s.lifetime.min > 0)) r.fail("lifetime", "must be above 0");
    range("startSpeed", s.startSpeed);
    range("direction", s.direction);
    flag("radial", s.radial);
    if (has("gravity")) s.gravity = r.vec2(j["gravity"], "gravity");
    nonNegative("damping", s.damping);
    num("velocityOverLifetimeXMultiplier", s.velocityOverLifetimeXMultiplier);
    range("startSize", s.startSize);
    nonNegative("sizeStart", s.sizeStart);
    nonNegative("sizeEnd", s.sizeEnd);
    range("startRotation", s.startRotation);
    range("spin", s.spin);
    flag("alignToVelocity", s.alignToVelocity);
    if (has("startColor")) s.startColor = r.color(j["startColor"], "startColor");
    if (has("endTint")) s.endTint = r.color(j["endTint"], "endTint");
    num("fadeIn", s.fadeIn);
    if (s.fadeIn < 0 || s.fadeIn >= 1) r.fail("fadeIn", "must be from 0 up to but not including 1");
    const std::string& sprite = r.text(r.member(j, "sprite", ""), "sprite");
    s.sprite = art.find(sprite);
    // A negative id would make draw() skip the emitter without a word, so an unknown name is
    // reported here.
    if (s.sprite < 0) r.fail("sprite", "no sprite " + inQuotes(sprite) + " in the art folder");
    if (has("sortingOrder")) s.sortingOrder = r.integer(j["sortingOrder"], "sortingOrder");
    return s;
}

}  // namespace lm
