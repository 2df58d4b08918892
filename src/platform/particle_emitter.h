#pragma once
// Particle effects: a fixed pool of sprite particles per emitter, drawn through the draw list.
//
//   auto* ps = obj.add<ParticleEmitter>();
//   ps->apply(loadParticlePreset(assetDir / "particles/run_dust.json", art));
//   ps->play();  ...  ps->stop();   // live particles finish their lives
//   ps->clear();                    // live particles vanish at once
//
// The settings are public fields (ParticleSettings) that may change at any time; startColor
// applies to particles emitted afterwards, velocityOverLifetimeXMultiplier to every live particle
// from the next frame on. maxParticles is read once, when the pool is made (the first of scene
// start, play or emit): after that the emitter never allocates, and particles that do not fit are
// not emitted.
//
// Timing: an emission cycle lasts `duration` seconds of game time; bursts fire at their times in
// the cycle and `rate` particles per second come in between. A looping emitter repeats the cycle
// until stopped; a one-shot one stops emitting at the end of its cycle. Particles age with the
// scaled frame time, so a pause freezes them. The simulation runs in afterUpdate, after the
// frame's updates and routines moved the emitter, so particles start where the emitter ends up.
//
// isPlaying() is true while the emitter emits OR any particle is still alive, so after stop() it
// stays true until the last particle is gone; isEmitting() tells emission alone.
//
// Space: in world space a particle keeps the world position it was emitted at and moves on its
// own, so it stays behind when the emitter moves; in local space particles move with the emitter.
//
// Random draws come from the emitter's own generator, seeded from a hash of its object's name
// (or `seed` when not 0), so effects are the same in every session and adding an emitter never
// changes the draws of the game's scene-wide generator.
//
// An emitter on an inactive object does not simulate or draw. Hiding its object stops it and
// clears its particles; an emitter with playOnActive plays when its object becomes active (also
// the first time).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/def_reader.h"
#include "platform/random.h"
#include "platform/renderable.h"

namespace lm {

class ArtLibrary;

struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float a, float b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 0;
};

struct ParticleSettings {
    int maxParticles = 32;
    bool looping = true;
    float duration = 1;   // one emission cycle, seconds
    float rate = 10;      // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    bool playOnActive = false;
    bool worldSpace = true;
    uint64_t seed = 0;  // 0: from the object's name

    // Where particles start: a random point of a box (half sizes) and/or a disc around the emitter.
    Vec2 spawnBox{0, 0};
    float spawnRadius = 0;

    FloatRange lifetime{1};
    FloatRange startSpeed{1};
    FloatRange direction{90};  // degrees, counter-clockwise from the right (90 is up)
    bool radial = false;       // start direction points away from the emitter instead
    Vec2 gravity{0, 0};        // acceleration, world units per second squared
    float damping = 0;         // share of the velocity lost per second
    // Added horizontal velocity for the whole life (world units per second); rain and snow drift.
    float velocityOverLifetimeXMultiplier = 0;

    FloatRange startSize{1};  // factor on the sprite's own size
    float sizeStart = 1, sizeEnd = 1;  // size factors over lifetime (linear)
    FloatRange startRotation{0};
    FloatRange spin{0};            // degrees per second
    bool alignToVelocity = false;  // the sprite's up axis points along the motion (rain)

    Color startColor;
    Color endTint{1, 1, 1, 0};  // multiplies the start colour at the end of life (fades out by default)
    float fadeIn = 0;           // share of the life over which alpha rises from 0

    SpriteId sprite = -1;
    int sortingOrder = 400;
};

// Reads a preset file (assets/particles/*.json). Keys are the field names above; ranges are a
// number or [min, max], colours "#RRGGBBAA" or [r, g, b, a], bursts [[time, count], ...], the sprite
// a sprite name. Throws std::runtime_error naming the file and the field on bad data.
ParticleSettings loadParticlePreset(const std::filesystem::path& file, const ArtLibrary& art);
ParticleSettings parseParticlePreset(const DefJson& json, const std::string& source, const ArtLibrary& art);

class ParticleEmitter : public Renderable, public ParticleSettings {
public:
    // Copies a preset's settings (before the first play for maxParticles to count).
    void apply(const ParticleSettings& s) { static_cast<ParticleSettings&>(*this) = s; }

    // Starts emitting. A one-shot emitter starts its cycle again (its bursts fire again); a looping
    // one that is already emitting just goes on. Live particles are kept. Nothing on an inactive
    // object.
    void play();
    // Stops emitting; live particles finish their lives.
    void stop();
    // Removes every live particle; emission, if on, goes on.
    void clear();
    bool isPlaying() const { return emitting_ || alive_ > 0; }
    bool isEmitting() const { return emitting_; }
    // Emits count particles at once (as many as fit; nothing on an inactive object).
    void emit(int count);

    size_t aliveCount() const { return alive_; }
    size_t capacity() const { return pool_.size(); }

    void sceneStart() override;
    void afterUpdate() override;
    void activeChanged(bool nowActive) override;
    void draw(DrawList& out) const override;

    // Advances the particles and the emission by dt seconds.
    void simulate(float dt);

    struct Particle {
        Vec2 position;  // world, or relative to the emitter in local space
        Vec2 velocity;
        float age = 0, life = 1;
        float size = 1;
        float rotation = 0, spin = 0;
        Color color;
    };
    // Live particles, oldest first.
    const Particle* particles() const { return pool_.data(); }

private:
    void ensurePool();
    void spawnOne();

    std::vector<Particle> pool_;
    size_t alive_ = 0;
    bool emitting_ = false;
    bool poolMade_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
    Random rng_;
};

}  // namespace lm
