// Particle emitters: the fixed pool, play / stop / clear and what isPlaying means, colours, space,
// drift, activity, determinism, drawing, and the preset files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/art_fixture.h"
#include "platform/art_library.h"
#include "platform/particle_emitter.h"
#include "platform/scene.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// Checks a particle emitter from the outside, through its live count, particle data and draw list.
// The fixture holds a temporary one-sprite art library and a scene. Its helper fills a settings
// struct, applies it to a new emitter and wakes it, so a test can emit at once or advance time in
// steps of 1/60 s. Expected counts follow from rate, burst times and lifetime measured in those
// steps. The preset tests at the end need no scene: they load JSON files into settings and look at
// the values or the error text.
constexpr float kFrame = 1.0f / 60.0f;

// The members are destroyed in reverse order: the scene with its emitters goes first, then the
// art, then the temporary directory.
class ParticlesTest : public ::testing::Test {
protected:
    // Writes the one sprite before loading, because make() looks up "fx/dot" in the library for
    // each emitter it builds.
    void SetUp() override {
        dir.solid("fx/dot.svg", 20, 20);
        art.load(dir.path());
    }

    // A still emitter: particles sit where they are born unless a test gives them motion.
    ParticleEmitter* make(const std::function<void(ParticleSettings&)>& tune = {}, const char* name = "Fx") {
        SceneObject& o = scene.create(name);
        auto* ps = o.add<ParticleEmitter>();
        ParticleSettings s;
        // The baseline emits nothing by itself: rate 0 and no motion, so a count or position in a
        // test comes from what its tune function sets or from a direct emit().
        s.sprite = art.require("fx/dot");
        s.startSpeed = 0;
        s.lifetime = 1;
        s.rate = 0;
        if (tune) tune(s);
        // The settings go in before wakePending() because the pool size is read once; a
        // maxParticles applied after that would not change the capacity. Waking here also lets a
        // test call emit() without running a frame first.
        ps->apply(s);
        scene.wakePending();
        return ps;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }

    test::TempArtDir dir;
    ArtLibrary art;
    Scene scene;
};

TEST_F(ParticlesTest, ThePoolIsMadeOnceAndNothingIsAllocatedAfterStart) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.maxParticles = 50;
        // About 33 new particles are due per frame, and with a mean lifetime of 0.3 s some 600
        // would be alive at once, against 50 slots.
        s.rate = 2000;  // far more than fit
        s.lifetime = {0.1f, 0.5f};
        s.startSpeed = {1, 3};
        s.direction = {0, 360};
        s.gravity = {0, -9.81f};
    });
    ps->play();
    DrawList list;
    // Room for 64 items covers the 50 a full pool can draw, so the list itself does not allocate
    // inside the counted loop.
    list.items().reserve(64);
    frames(3);  // start-up frames may size the scene's own lists
    // The address is kept to compare after the loop: a pool that was reallocated would normally
    // show up as a different pointer, even if its capacity were the same.
    const ParticleEmitter::Particle* pool = ps->particles();

    test::AllocCounter allocs;
    size_t most = 0;
    for (int i = 0; i < 240; ++i) {
        scene.frame(kFrame);
        list.clear();
        ps->draw(list);
        most = std::max(most, ps->aliveCount());
        // Restarts at i = 30, 90, 150 and 210, so stop, clear and play are inside the allocation
        // count too. The last pass, i = 239, does not restart, which is why the list drawn there
        // still matches aliveCount() after the loop.
        if (i % 60 == 30) {
            ps->stop();
            ps->clear();
            ps->play();
        }
    }
    EXPECT_EQ(allocs.count(), 0u);
    EXPECT_EQ(ps->capacity(), 50u);
    EXPECT_EQ(ps->particles(), pool);
    EXPECT_EQ(most, 50u) << "the pool fills up and excess particles are dropped";
    EXPECT_EQ(list.items().size(), ps->aliveCount());

    ps->maxParticles = 500;  // read once: a later change does not grow the pool
    frames(10);
    EXPECT_EQ(ps->capacity(), 50u);
}

TEST_F(ParticlesTest, StopLetsLiveParticlesFinishAndClearEmptiesAtOnce) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        // 30 per second for 20 frames gives about 10 particles, and none has reached 0.5 s by
        // then, so the count at the stop is the full number emitted.
        s.rate = 30;
        s.lifetime = 0.5f;
    });
    ps->play();
    frames(20);
    size_t alive = ps->aliveCount();
    ASSERT_GT(alive, 5u);

    ps->stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
    // A particle born just before the stop lives 0.5 s, or 30 frames, so 31 frames outlast the
    // youngest one. The limit is lowered to the latest count in each pass, which makes the check
    // "never rises" rather than "never above the start".
    for (int i = 0; i < 31; ++i) {  // a little over one lifetime
        scene.frame(kFrame);
        EXPECT_LE(ps->aliveCount(), alive) << "no new particles after stop";
        alive = ps->aliveCount();
        if (i == 15) {
            EXPECT_GT(alive, 0u) << "half a lifetime after stop";
        }
    }
    EXPECT_EQ(ps->aliveCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());

    ps->play();
    frames(10);
    ASSERT_GT(ps->aliveCount(), 0u);
    ps->clear();
    EXPECT_EQ(ps->aliveCount(), 0u);
    EXPECT_TRUE(ps->isPlaying()) << "clearing does not stop emission";
    frames(5);
    EXPECT_GT(ps->aliveCount(), 0u);
    // With emission off and the pool emptied, both reasons for isPlaying() to be true are gone, so
    // it must turn false at once, with no frame in between.
    ps->stop();
    ps->clear();
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, OneShotBurstsEndOnTheirOwnAndPlayFiresThemAgain) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.looping = false;
        s.duration = 0.2f;
        // In frames: the burst at 0 is out after frame 1 (6 alive), the one at 0.1 s by frame 7,
        // or 0.117 s (10 alive), and the 0.2 s cycle is over by frame 13, or 0.217 s.
        s.bursts = {{0, 6}, {0.1f, 4}};
        s.lifetime = 0.5f;
    });
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    frames(1);
    EXPECT_EQ(ps->aliveCount(), 6u);
    frames(6);
    EXPECT_EQ(ps->aliveCount(), 10u);
    frames(6);
    EXPECT_FALSE(ps->isEmitting()) << "the cycle ended";
    EXPECT_TRUE(ps->isPlaying());
    ps->play();  // a second jump while the dust still shows: bursts again
    frames(1);
    // The 10 earlier particles are at most 14 frames old, about 0.23 s of their 0.5 s, so the new
    // burst adds to them: 10 + 6 = 16.
    EXPECT_EQ(ps->aliveCount(), 16u);
    // One second covers the second run completely: 0.2 s of cycle plus 0.5 s for its last
    // particles.
    frames(60);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, LoopingBurstsRepeatEveryCycle) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.duration = 0.5f;
        s.bursts = {{0, 5}};
        // A lifetime of 10 s and a pool of 100 keep deaths and dropped particles out of the count,
        // so 15 means exactly three bursts of 5. The third falls due on the last of the 60 frames.
        s.lifetime = 10;
        s.maxParticles = 100;
    });
    ps->play();
    frames(60);  // cycles start at 0, 0.5 and 1.0 s
    EXPECT_EQ(ps->aliveCount(), 15u);
    ps->play();  // already emitting a loop: goes on, no extra burst
    frames(1);
    EXPECT_EQ(ps->aliveCount(), 15u);
}

TEST_F(ParticlesTest, StartColourAppliesToParticlesEmittedAfterwards) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.startColor = {1, 0, 0, 1};
        // A white end tint leaves the start colour unchanged over a particle's life, so the
        // colours can be compared exactly.
        s.endTint = {1, 1, 1, 1};
    });
    ps->emit(3);
    // The colour is copied into a particle at birth: changing the field now must leave particles 0
    // to 2 red and affect just 3 and 4.
    ps->startColor = {0, 0, 1, 0.5f};
    ps->emit(2);
    ASSERT_EQ(ps->aliveCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ps->particles()[i].color, (i < 3 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 0.5f})) << "particle " << i;

    DrawList list;
    ps->draw(list);
    ASSERT_EQ(list.items().size(), 5u);
    EXPECT_EQ(list.items()[4].color, (Color{0, 0, 1, 0.5f}));
}

TEST_F(ParticlesTest, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollow) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world space" : "local space");
        ParticleEmitter* ps = make([&](ParticleSettings& s) { s.worldSpace = world; }, world ? "World" : "Local");
        // The position is set before emit(), so the particle is born at x = 2. The emitter then
        // travels 30 * 0.2 = 6 units: the world-space particle stays at 2, the local one is drawn
        // at 8.
        ps->object().setPosition({2, 1, 0});
        ps->emit(1);
        for (int i = 1; i <= 30; ++i) {
            ps->object().setPosition({2 + 0.2f * float(i), 1, 0});
            scene.frame(kFrame);
        }
        DrawList list;
        ps->draw(list);
        ASSERT_EQ(list.items().size(), 1u);
        EXPECT_NEAR(list.items()[0].position.x, world ? 2.0f : 8.0f, 1e-4f);
        EXPECT_NEAR(list.items()[0].position.y, 1.0f, 1e-4f);
    }
}

TEST_F(ParticlesTest, VelocityOverLifetimeMultiplierSetsTheDrift) {
    const struct {
        float multiplier;
        float dx;  // after one second
    } cases[] = {{3, 3}, {-2, -2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplier);
        // A fresh scene per case, with the fields set directly on the component. The lifetime of 5
        // s keeps the particle alive past the second being measured.
        Scene local;
        SceneObject& o = local.create("Rain");
        auto* ps = o.add<ParticleEmitter>();
        ps->sprite = art.require("fx/dot");
        ps->lifetime = 5;
        ps->startSpeed = 1;
        ps->direction = 270;  // falling
        ps->rate = 0;
        local.wakePending();
        ps->emit(1);
        // Set after the particle was born, so the test passes only if the multiplier acts on live
        // particles during the frames. A value of 3 drifts it 3 units in x in one second while the
        // start speed carries it 1 unit down.
        ps->velocityOverLifetimeXMultiplier = c.multiplier;
        for (int i = 0; i < 60; ++i) local.frame(kFrame);
        EXPECT_NEAR(ps->particles()[0].position.x, c.dx, 1e-3f);
        EXPECT_NEAR(ps->particles()[0].position.y, -1.0f, 1e-3f);
    }
}

TEST_F(ParticlesTest, HiddenEmittersStopClearAndDoNotSimulate) {
    SceneObject& parent = scene.create("Player");
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.rate = 30;
        s.lifetime = 2;
    });
    ps->object().setParent(&parent);
    ps->play();
    frames(10);
    ASSERT_GT(ps->aliveCount(), 0u);

    // Hiding the parent must reach the child's emitter immediately: the count is checked before
    // another frame runs.
    parent.hide();
    EXPECT_EQ(ps->aliveCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());
    ps->play();  // nothing on an inactive object
    frames(10);
    EXPECT_FALSE(ps->isPlaying());

    parent.show();
    ps->emit(1);
    frames(3);
    // Copied now because the hide below empties the pool. Index 0 is the particle just emitted,
    // since the ignored play() left nothing running when the parent was shown again.
    float age = ps->particles()[0].age;
    ps->object().hide();
    ps->object().show();
    EXPECT_EQ(ps->aliveCount(), 0u);
    ps->emit(1);
    // The second round hides through the parent instead of the emitter's own object; both ways
    // must drop the live particle, and showing again must not bring it back.
    ps->object().setShown(true);
    parent.hide();
    parent.show();
    EXPECT_EQ(ps->aliveCount(), 0u);
    EXPECT_NEAR(age, 3 * kFrame, 1e-5f);
}

TEST_F(ParticlesTest, PlayOnActiveStartsWhenShown) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.playOnActive = true;
        s.rate = 10;
    });
    frames(1);
    EXPECT_TRUE(ps->isEmitting()) << "at scene start";
    ps->object().hide();
    EXPECT_FALSE(ps->isPlaying());
    // No frame runs between show() and the check, so the restart has to happen within show()
    // itself.
    ps->object().show();
    EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticlesTest, DrawsAreTheSameEverySessionAndLeaveTheSceneGeneratorAlone) {
    auto run = [&](Scene& s) {
        // Both runs use the same object name and settings in a new scene, and the ranges for
        // speed, direction and spawn radius make the positions depend on the random draws.
        SceneObject& o = s.create("Sparkle");
        auto* ps = o.add<ParticleEmitter>();
        ps->sprite = art.require("fx/dot");
        ps->rate = 50;
        ps->startSpeed = {1, 4};
        ps->direction = {0, 360};
        ps->spawnRadius = 0.5f;
        s.wakePending();
        ps->play();
        for (int i = 0; i < 20; ++i) s.frame(kFrame);
        std::vector<float> xs;
        for (size_t i = 0; i < ps->aliveCount(); ++i) xs.push_back(ps->particles()[i].position.x);
        return xs;
    };
    Scene a, b;
    std::vector<float> first = run(a);
    // 50 per second for 20 frames gives about 16 particles; the lower bound keeps two empty lists
    // from comparing equal.
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(first, run(b));
    // A new generator must give the same first number as the scene's, which shows that the emitter
    // took its random draws from somewhere else.
    Random fresh;
    EXPECT_EQ(a.random().nextU32(), fresh.nextU32());
}

TEST_F(ParticlesTest, DrawItemsCarryTheSpriteOrderFadeAndSize) {
    ParticleEmitter* ps = make([](ParticleSettings& s) {
        s.sortingOrder = 450;
        s.startSize = 2;
        s.sizeStart = 1;
        s.sizeEnd = 0;
        s.startColor = {1, 1, 1, 1};
        s.endTint = {1, 1, 1, 0};
        s.lifetime = 1;
    });
    ps->emit(1);
    // Half of the 1 s lifetime: size is 2 * 0.5 = 1 and alpha is halfway from 1 to 0.
    frames(30);
    DrawList list;
    ps->draw(list);
    ASSERT_EQ(list.items().size(), 1u);
    const DrawItem& d = list.items()[0];
    EXPECT_EQ(d.sprite, art.require("fx/dot"));
    EXPECT_EQ(d.sortingOrder, 450);
    EXPECT_EQ(d.tieBreak, ps->creationId());
    EXPECT_NEAR(d.scale.x, 1.0f, 1e-3f);
    EXPECT_NEAR(d.color.a, 0.5f, 1e-3f);
}

TEST(ParticlePresetTest, EveryPresetFileLoadsWithTheGameArt) {
    ArtLibrary art;
    art.load(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "art");
    const char* presets[] = {"run_dust",         "jump_dust", "landing_dust", "drop_trail",   "powerup_explode",
                             "energy_aura",      "inner_energy_aura",         "rain",         "snow",
                             "coin_sparkle",     "rock_hit_health",           "rock_hit_energy"};
    // The trace names the preset in a failure. A preset with neither a rate nor bursts would load
    // without error yet show nothing, hence the check on both.
    for (const char* name : presets) {
        SCOPED_TRACE(name);
        ParticleSettings s;
        ASSERT_NO_THROW(s = loadParticlePreset(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "particles" /
                                                   (std::string(name) + ".json"),
                                               art));
        EXPECT_GE(s.sprite, 0);
        EXPECT_TRUE(s.rate > 0 || !s.bursts.empty()) << "emits something";
    }
    // Comparing red with blue catches the two files being swapped without fixing exact colours.
    ParticleSettings health = loadParticlePreset(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "particles/rock_hit_health.json", art);
    ParticleSettings energy = loadParticlePreset(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "particles/rock_hit_energy.json", art);
    EXPECT_GT(health.startColor.r, health.startColor.b);
    EXPECT_GT(energy.startColor.b, energy.startColor.r);
}

TEST(ParticlePresetTest, BadPresetsNameTheFileAndTheField) {
    test::TempArtDir dir;
    dir.solid("fx/dot.svg", 20, 20);
    ArtLibrary art;
    art.load(dir.path());
    // Each case has a single mistake in an otherwise loadable preset, so the message can be tied
    // to one field. Bursts are counted from 1 in the text: the first entry is "burst 1".
    const struct {
        const char* json;
        const char* mention;
    } cases[] = {
        {R"({"sprite": "fx/dot", "lifetme": 1})", "unknown field \"lifetme\""},
        {R"({"sprite": "fx/nope"})", "sprite: no sprite \"fx/nope\""},
        {R"({"rate": 5})", "missing field \"sprite\""},
        {R"({"sprite": "fx/dot", "startColor": "pink"})", "startColor: expected a colour"},
        {R"({"sprite": "fx/dot", "lifetime": [1, 0.5]})", "lifetime: the range's max is below its min"},
        {R"({"sprite": "fx/dot", "maxParticles": 0})", "maxParticles: must be from 1"},
        {R"({"sprite": "fx/dot", "bursts": [[2, 5]]})", "bursts: burst 1: the time must be within the cycle"},
        {R"({"sprite": "fx/dot", "rate": -1})", "rate: must not be negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto file = dir.write("particles/bad.json", c.json);
        // Stays empty when nothing is thrown, and then both checks below fail. An exception of
        // another type is not caught and fails the test by itself.
        std::string msg;
        try {
            loadParticlePreset(file, art);
        } catch (const std::runtime_error& e) {
            msg = e.what();
        }
        // rfind with position 0 can match only at the very start, so this is a test that the
        // message begins with the file path.
        EXPECT_EQ(msg.rfind(file.string() + ": ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.mention), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace lm
