// Hazards touching the character, the shield's check, the death floor, the flashes, cupcakes,
// death with the road to the revival offer, revival, and the reset between runs, on the real
// scene: hazards are objects with the hazards' tags and controllers placed in the character's way.
#include <functional>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/timer_ui_manager.h"
#include "course/object_pooler.h"
#include "course/rock_generator.h"
#include "course/spike_generator.h"
#include "course/dodge_spike_controller.h"
#include "course/rock_controller.h"
#include "course/rotten_candy_controller.h"
#include "course/spike_controller.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "progression/mission_manager.h"
#include "progression/powerup_shop_menu.h"
#include "progression/shop_run_manager.h"

namespace lm {
namespace {

// Places hazards in the running character's way and checks what each contact does to the bars, the
// effect amounts, the widgets, the flashes and the run itself. The builders create a tagged
// trigger just ahead of the character and set the values of its controller, then touch() runs the
// frames in which physics reports the contact. After that the tests read the character, the health
// and energy managers and the timer widgets. Tests with a table of cases share one scene, so a
// case has to refill the bars, wait out the running effects or start a fresh run before the next
// one.
class PlayerDamage : public CharacterFixture {
protected:
    CameraShaker& shaker() { return *game.object("MainCamera").get<CameraShaker>(); }
    ParticleEmitter& effect(const char* name) { return game.find<ParticleEmitter>(name); }

    // A hazard standing where the character is about to be, with the hazard's tag and a trigger area.
    SceneObject& place(const std::string& name, const char* tag, float ahead = 0.3f) {
        // The position is read at the moment of the call, so a hazard has to be created right
        // before touch(), after any step that moves the character.
        SceneObject& o = game.scene().create(name);
        o.tag = tag;
        const Vec3 p = player().object().position();
        o.setPosition({p.x + ahead, p.y, 0});
        // A trigger, so that the hazard reports the overlap instead of standing in the character's
        // way as a solid box.
        o.add<BoxCollider2D>(Vec2{1.0f, 1.4f})->setTrigger(true);
        return o;
    }
    // The effect arguments default to zero, so spike(1, 20) gives a hit of 20 and no drain
    // afterwards. The values are written before the next frame runs, so the contact already sees
    // them.
    SpikeController& spike(float type, float damage, float effectDmg = 0, float effectTime = 0) {
        auto* s = place("spikes test", "spike").add<SpikeController>();
        s->spikeType = type;
        s->damageSize = damage;
        s->spikeEffectDmg = effectDmg;
        s->spikeEffectTimeSec = effectTime;
        return *s;
    }
    // Type 1 drains health and type 2 drains energy for effectTime seconds, while damage and
    // exhaust come off health and energy at once for either type.
    RockController& rock(const char* name, float type, float damage, float exhaust, float effectDmg, float effectTime) {
        SceneObject& o = place(name, "rock");
        auto* body = o.add<Body2D>(BodyType::Dynamic);
        // The rock is a dynamic body, so without this it would start to fall from the spot where
        // place() put it.
        body->setGravityScale(0);
        auto* r = o.add<RockController>();
        r->rockType = type;
        r->damageSize = damage;
        r->exhaustSize = exhaust;
        r->rockEffectDmg = effectDmg;
        r->rockEffectTimeSec = effectTime;
        return *r;
    }
    // One effect amount serves both bars: rotten(5, 5, 2, 3) takes 5 from each at the contact and
    // then drains each at 2 per second for 3 seconds.
    RottenCandyController& rotten(float damage, float exhaust, float effectDmg, float effectTime) {
        auto* r = place("rotten test", "rotten").add<RottenCandyController>();
        r->damageSize = damage;
        r->exhaustSize = exhaust;
        r->rottenEffectDmg = effectDmg;
        r->rottenEffectTimeSec = effectTime;
        return *r;
    }
    // Frames enough for a new object to join physics and the character to enter it.
    void touch() { game.frames(3); }
    // activeShield() is given only the seconds, so the number of charges has to be in the shop
    // before the call.
    void shield(int charges, float seconds = 10) {
        shop().shieldNumber = charges;
        player().activeShield(seconds);
    }
    // Lets the character fall onto the death floor under the camera from a little above it.
    void dropOntoDeathFloor() {
        const Vec3 f = game.object("DeathFloor").position();
        // The sum puts the character 2.2 above the floor's own position, high enough that the
        // first frames of the fall pass without a contact.
        player().object().setPosition({player().object().position().x, f.y + 0.5f + 0.7f + 1.0f, 0});
        // Only the vertical speed is cleared, so the fall starts from rest whatever the character
        // was doing, and the run forward goes on.
        body().setVelocity({body().velocity().x, 0});
    }
    // Puts the character inside the death floor (which follows the camera a little as it sinks).
    void sinkIntoDeathFloor() {
        // The floor's height is read again before each of the four frames, because a single
        // placement would be left behind as the floor moves with the camera.
        for (int i = 0; i < 4; ++i) {
            const Vec3 p = player().object().position();
            player().object().setPosition({p.x, game.object("DeathFloor").position().y, 0});
            game.frames(1);
        }
    }
    bool revivalShown() { return game.object("revivalUI").shownSelf(); }
};

// ---------------------------------------------------------------- spikes, rocks, rotten candy

TEST_F(PlayerDamage, SpikesHurtOnlyWhenOfTypeOneAndTakeAsMuchEnergyAsHealth) {
    // Only type 1 takes the 20 points, and from both bars: 100 - 20 = 80. Types 2 and 0 leave both
    // bars at 100, yet they still record the hit and shake the camera.
    struct Case {
        float type;
        float health, energy;  // after the hit
    } cases[] = {{1, 80, 80}, {2, 100, 100}, {0, 100, 100}};
    for (const Case& c : cases) {
        // Without the refill, the type 2 case would start from the 80 left by the first spike and
        // miss its expected 100.
        player().resetHealthEnergy();
        // Stopped here, so that shaking seen after the touch comes from this case's spike and not
        // from the one before.
        shaker().stop();
        SpikeController& s = spike(c.type, 20);
        touch();
        EXPECT_TRUE(s.hitPlayer) << "type " << c.type;
        EXPECT_TRUE(shaker().shaking()) << "every spike shakes the camera, type " << c.type;
        EXPECT_FLOAT_EQ(player().currentHealth, c.health) << "type " << c.type;
        EXPECT_FLOAT_EQ(player().currentEnergy, c.energy) << "type " << c.type;
        EXPECT_TRUE(s.object().shownSelf()) << "a spike stays where it is";
        EXPECT_EQ(player().routineRunning("bloodOutPlayerCo"), c.type == 1) << "type " << c.type;
        game.seconds(1.0);  // the flash ends before the next case
    }
}

TEST_F(PlayerDamage, TheCoursesOwnSpikesAndRocksHitWithTheirSceneValues) {
    // A spike from the course's pool, standing in an item slot over the character's feet.
    SceneObject& s = *game.find<SpikeGenerator>("SpikeGenerator").spikePool->GetPooledObject();
    // A copy taken before the contact. The expected numbers follow the scene's own settings, so
    // the test holds when those are tuned.
    const SpikeController values = *s.get<SpikeController>();
    const Vec3 p = player().object().position();
    s.setPosition({p.x + 0.2f, p.y - 0.7f + 1.1f, 0});
    s.show();
    touch();
    EXPECT_TRUE(s.get<SpikeController>()->hitPlayer);
    // The dodge area is a child object with its own controller and flag, so a plain hit must set
    // the spike's flag and leave this one alone.
    EXPECT_FALSE(s.findChild("DodgeArea")->get<DodgeSpikeController>()->dodgePlayer) << "walked through, not over";
    EXPECT_NEAR(player().currentHealth, 100 - values.damageSize, 0.2f);
    EXPECT_NEAR(player().currentEnergy, 100 - values.damageSize, 0.2f);
    EXPECT_FLOAT_EQ(health().spikeEffectHpSG(), values.spikeEffectDmg);
    // Waits until the spike's drain is over. A drain still running would lower the health measured
    // after the rock.
    game.seconds(values.spikeEffectTimeSec + 1.1f);

    // A health rock from its pool, rolling in at the character.
    player().resetHealthEnergy();
    RockGenerator& rocks = game.find<RockGenerator>("RockGenerator");
    SceneObject& r = *rocks.rockPools[0]->GetPooledObject();
    const RockController rv = *r.get<RockController>();
    r.setPosition({p.x + 1.5f, player().object().position().y, 0});
    r.show();
    // The rock has to reach the character first, so the frame of the contact is not fixed. The
    // loop ends as soon as the rock is hidden and gives up after 60 frames.
    for (int i = 0; i < 60 && r.shownSelf(); ++i) game.frames(1);
    EXPECT_FALSE(r.shownSelf()) << "a rock that hits is removed";
    EXPECT_TRUE(r.get<RockController>()->hitPlayer);
    EXPECT_NEAR(player().currentHealth, 100 - rv.damageSize, 0.5f);
    EXPECT_FLOAT_EQ(health().rockEffectHpSG(), rv.rockEffectDmg);
    EXPECT_TRUE(effect("rockhphitPS").isPlaying());
}

// The hit takes 10 at once, then 4 per second run for 2 seconds, and afterwards the health must
// hold still.
TEST_F(PlayerDamage, SpikeWithAnEffectDrainsHealthForItsTimeWithItsWidget) {
    spike(1, 10, 4, 2);
    touch();
    EXPECT_FLOAT_EQ(health().spikeEffectHpSG(), 4);
    EXPECT_TRUE(ringShown("spikeHpUIManager"));
    EXPECT_TRUE(player().healthArrowAnimator->isInState("redHp"));
    game.seconds(1.0);
    // 100 - 10 leaves 90, and one second of the drain takes 4 more, giving 86. The tolerance
    // covers the frames already spent in touch(): 3 frames of 4 / 60 are 0.2.
    EXPECT_NEAR(player().currentHealth, 90 - 4, 0.2f);
    game.seconds(1.1);
    EXPECT_FLOAT_EQ(health().spikeEffectHpSG(), 0) << "the effect ends after its time";
    // Read once the amount is back to zero, so any later change would mean that the drain outlives
    // its effect.
    const float after = player().currentHealth;
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(player().currentHealth, after);
}

TEST_F(PlayerDamage, RocksHurtTheirBarFlashAndVanish) {
    // The type decides which widget, flash, spark and drain appear. The direct losses do not
    // depend on it, which is why the 85 and 90 below are the same for both rows.
    struct Case {
        const char* name;
        float type;
        const char* widget;
        const char* flash;
        const char* spark;
    } cases[] = {{"rock hp test", 1, "rockHpUIManager", "bloodOutPlayerCo", "rockhphitPS"},
                 {"rock mp test", 2, "rockMpUIManager", "manaOutPlayerCo", "rockmphitPS"}};
    for (const Case& c : cases) {
        player().resetHealthEnergy();
        RockController& r = rock(c.name, c.type, 15, 10, 3, 2);
        touch();
        EXPECT_TRUE(r.hitPlayer) << c.name;
        EXPECT_FALSE(r.object().shownSelf()) << c.name << " is removed";
        EXPECT_TRUE(has(sounds(), "rockHitSound")) << c.name;
        EXPECT_TRUE(ringShown(c.widget)) << c.name;
        EXPECT_TRUE(player().routineRunning(c.flash)) << c.name;
        EXPECT_TRUE(effect(c.spark).isPlaying()) << c.name;
        // 100 - 15 = 85, with room for the drain that has already begun: a few frames of 3 / 60
        // stay under 0.2. The energy works the same way, 100 - 10 = 90.
        EXPECT_NEAR(player().currentHealth, 85, 0.2f) << c.name << ": every rock does its damage";
        EXPECT_NEAR(player().currentEnergy, 90, 0.2f) << c.name << ": and its energy loss";
        EXPECT_FLOAT_EQ(c.type == 1 ? health().rockEffectHpSG() : energy().rockEffectMpSG(), 3) << c.name;
        // Longer than the 2 seconds of the effect, so the first rock's drain and widget are gone
        // before the second case refills the bars.
        game.seconds(2.2);
    }
}

TEST_F(PlayerDamage, EnergyRockDuringUnlimitedEnergyStartsNoEnergyEffect) {
    // Has to be running before the contact, since it is the rock's energy loss of 10 and the start
    // of its drain that it holds off.
    player().activeNomana(10);
    rock("rock mp test", 2, 15, 10, 3, 2);
    touch();
    EXPECT_NEAR(player().currentHealth, 85, 0.2f) << "the health damage still applies";
    EXPECT_FLOAT_EQ(player().currentEnergy, 100);
    EXPECT_FLOAT_EQ(energy().rockEffectMpSG(), 0);
    EXPECT_FALSE(ringShown("rockMpUIManager"));
    EXPECT_FALSE(player().routineRunning("manaOutPlayerCo")) << "no blue flash";
}

// The first effect would end about 3 seconds after its hit, and the second hit comes at about 2
// seconds. A look at about 4.5 seconds must still find the second amount, and one past 5 seconds
// must find none.
TEST_F(PlayerDamage, ASecondHealthRockReplacesTheEffectAndRestartsItsTime) {
    rock("rock hp test", 1, 5, 0, 2, 3);
    touch();
    game.seconds(2.0);
    rock("rock hp test 2", 1, 5, 0, 6, 3);
    touch();
    EXPECT_FLOAT_EQ(health().rockEffectHpSG(), 6) << "the new amount";
    EXPECT_NEAR(timer("rockHpUIManager").effectTimeSG(), 3, 0.05f) << "the widget starts over";
    EXPECT_NEAR(timer("rockHpUIManager").effectImage->fillAmount(), 1, 0.05f);
    game.seconds(2.5);
    // If the first hit's countdown were still alive, it would have cleared the amount about one
    // and a half seconds before this check.
    EXPECT_FLOAT_EQ(health().rockEffectHpSG(), 6) << "the first hit's end no longer counts";
    game.seconds(0.6);
    EXPECT_FLOAT_EQ(health().rockEffectHpSG(), 0);
}

// The hit lands during a frame's physics, after that frame's time has passed: the drain runs from
// the next frame on and stops when the effect's time is up, 60 frames for one second.
TEST_F(PlayerDamage, AnEffectOfOneSecondDrainsItsRateOnceNotAFrameMore) {
    struct Case {
        const char* name;
        // A callable and not a ready hazard, so that each one is placed where the character is
        // when its own case begins.
        std::function<void()> place;
        float health, energy;
    };
    // Direct damage and exhaust are zero in each row, so whatever is missing from a bar afterwards
    // is the drain alone.
    const Case cases[] = {
        {"health rock", [&] { rock("rock hp test", 1, 0, 0, 5, 1); }, 95, 100},
        {"energy rock", [&] { rock("rock mp test", 2, 0, 0, 5, 1); }, 100, 95},
        {"spike", [&] { spike(1, 0, 5, 1); }, 95, 100},
        {"rotten candy", [&] { rotten(0, 0, 5, 1); }, 95, 95},
    };
    for (const Case& c : cases) {
        player().resetHealthEnergy();
        c.place();
        // Adds up the five effect amounts, so one condition tells when any of the four hazards
        // starts and stops draining.
        auto draining = [&] {
            return health().rockEffectHpSG() + health().spikeEffectHpSG() + health().rottenEffectHpSG() +
                       energy().rockEffectMpSG() + energy().rottenEffectMpSG() >
                   0;
        };
        // Steps frame by frame up to the contact instead of calling touch(), so that the
        // measurement follows the effect's real start and end.
        for (int i = 0; i < 10 && !draining(); ++i) game.frames(1);
        ASSERT_TRUE(draining()) << c.name;
        for (int i = 0; i < 200 && draining(); ++i) game.frames(1);
        // 60 frames of 5 / 60 take exactly 5. One frame more would take another 0.083, well
        // outside the tolerance of 0.01, so this catches a drain that is a single frame too long.
        EXPECT_NEAR(player().currentHealth, c.health, 0.01f) << c.name;
        EXPECT_NEAR(player().currentEnergy, c.energy, 0.01f) << c.name;
        game.seconds(1.5);  // the flashes and the character's look settle before the next case
    }
}

TEST_F(PlayerDamage, RottenCandyTintsTheCharacterButNotItsClothesAndDrainsBothBars) {
    RottenCandyController& r = rotten(5, 5, 2, 3);
    touch();
    EXPECT_TRUE(r.hitPlayer);
    // The candy is hidden and not destroyed, which is why the reference can still be read after
    // the contact.
    EXPECT_FALSE(r.object().shownSelf());
    EXPECT_FLOAT_EQ(health().rottenEffectHpSG(), 2);
    EXPECT_FLOAT_EQ(energy().rottenEffectMpSG(), 2);
    EXPECT_TRUE(ringShown("rottenUIManager"));
    EXPECT_FALSE(player().routineRunning("bloodOutPlayerCo")) << "no flash for rotten candy";
    const Color tint = *parseHtmlColor("#7CFF7CFF");
    std::vector<SpriteRenderer*> parts;
    game.object("PlayerAnimator").getAllInChildren(parts);
    // The tint is looked up part by part by object name. A new piece of clothing with another name
    // would be expected to turn green here.
    for (SpriteRenderer* s : parts) {
        const std::string& n = s->object().name();
        const bool clothing = n == "hat" || n == "mask";
        EXPECT_EQ(s->color, clothing ? Color::white() : tint) << n;
    }
    // A little over the effect's 3 seconds. The same sprite pointers are then read again, so each
    // part that was tinted is checked for its return to white.
    game.seconds(3.1);
    EXPECT_FLOAT_EQ(health().rottenEffectHpSG(), 0);
    EXPECT_FLOAT_EQ(energy().rottenEffectMpSG(), 0);
    for (SpriteRenderer* s : parts) EXPECT_EQ(s->color, Color::white()) << "the tint goes with the effect";
}

TEST_F(PlayerDamage, HitFlashesSixTimesInTheHitColour) {
    // Effect amount and time are zero, so no drain or widget runs beside the flash.
    rock("rock hp test", 1, 5, 0, 0, 0);
    touch();
    auto* look = game.object("Body").get<SpriteRenderer>();
    const Color red = *parseHtmlColor("#FF7474FF");
    int flashes = 0;
    bool wasRed = false;
    // Watches 70 frames, a little over a second, which has to cover the whole flash routine, as
    // the checks after the loop expect it to be finished.
    for (int i = 0; i < 70; ++i) {
        game.frames(1);
        const bool red_now = look->color == red;
        // Counts the changes to red and not the red frames, because one flash can stay on for
        // several frames. Since wasRed starts as false, a flash already showing after touch()
        // counts as the first.
        if (red_now && !wasRed) ++flashes;
        if (red_now) {
            EXPECT_EQ(game.find<ParticleEmitter>("nomanaSP").startColor, red) << "the aura flashes too";
        }
        wasRed = red_now;
    }
    EXPECT_EQ(flashes, 6);
    EXPECT_EQ(look->color, Color::white());
    EXPECT_FALSE(player().routineRunning("bloodOutPlayerCo"));
}

// ---------------------------------------------------------------- who is not hurt

TEST_F(PlayerDamage, HazardsPassOverADashingImmuneGhostOrStoppedCharacter) {
    // Each row brings the character into one state through its own entry, and the same type 1
    // spike of 20 is then laid in its way.
    struct Case {
        const char* state;
        std::function<void()> enter;
    } cases[] = {
        {"dash", [&] { player().currentEnergy = 100; game.tap("D"); game.frames(1); }},
        {"immune", [&] { player().playerTransFlagSG(true); }},
        {"ghost", [&] { player().activeGhost(3); }},
        {"stopped", [&] { player().runningSG(false); }},
    };
    for (auto& c : cases) {
        // The state has to be in force before the spike exists, or the contact could come first.
        // The health is read after it, so only a loss caused by the spike would show.
        c.enter();
        const float h = player().currentHealth;
        SpikeController& s = spike(1, 20);
        touch();
        EXPECT_FALSE(s.hitPlayer) << c.state;
        EXPECT_FLOAT_EQ(player().currentHealth, h) << c.state;
        // Back to a plain running character for the next case.
        freshRun();
    }
}

// ---------------------------------------------------------------- shield, water, death floor

TEST_F(PlayerDamage, ShieldOfOneChargeTakesTheWater) {
    shield(1);
    // Gives the shield a frame to come up before the water is placed.
    game.frames(1);
    place("Water test", "water");
    touch();
    EXPECT_TRUE(player().runningSG()) << "the charge is used and the character lives";
    EXPECT_FLOAT_EQ(player().currentHealth, 100);
    // The only charge is spent, 1 - 1 = 0, and with it the shield object and its widget go,
    // although the 10 seconds are far from over.
    EXPECT_FLOAT_EQ(player().shieldNumberCode, 0);
    EXPECT_FALSE(player().shieldObject->shownSelf());
    EXPECT_FALSE(ringShown("shieldUIManager"));
    EXPECT_TRUE(effect("waterdropPS").isPlaying()) << "the splash still plays";
    EXPECT_TRUE(shaker().shaking());
    EXPECT_TRUE(has(sounds(), "powerupendSound"));
}

TEST_F(PlayerDamage, WaterKillsAndTheRevivalOfferOpensTwoSecondsLater) {
    place("Water test", "water");
    touch();
    EXPECT_FLOAT_EQ(player().currentHealth, 0);
    EXPECT_TRUE(player().spikeDeathSG());
    EXPECT_FALSE(player().runningSG());
    // With the 3 frames of touch() this is about 1.85 seconds after the contact, just short of the
    // offer. The next wait passes the 2 second mark at about 2.15.
    game.seconds(1.8);
    EXPECT_FALSE(revivalShown());
    game.seconds(0.3);
    EXPECT_TRUE(revivalShown());
}

// Three charges are counted down in single frames, 3, 2, 1, 0, and the character stays alive with
// full health until a step finds no charge left.
TEST_F(PlayerDamage, DeathFloorUsesOneShieldChargePerPhysicsStepThenKills) {
    shield(3);
    game.frames(1);
    dropOntoDeathFloor();
    // Until the character lands on the floor the charges stay; from then one goes each step.
    game.frames(1);
    // Still in the air after one frame. If a charge were gone already, the counting below would
    // start in the wrong place.
    ASSERT_FLOAT_EQ(player().shieldNumberCode, 3);
    // Limits the wait for the landing to 60 frames, so a character that misses the floor fails the
    // test instead of hanging it.
    int frames = 0;
    while (player().shieldNumberCode == 3 && frames++ < 60) game.frames(1);
    ASSERT_FLOAT_EQ(player().shieldNumberCode, 2);
    game.frames(1);
    EXPECT_FLOAT_EQ(player().shieldNumberCode, 1);
    EXPECT_TRUE(player().runningSG());
    game.frames(1);
    EXPECT_FLOAT_EQ(player().shieldNumberCode, 0);
    EXPECT_FALSE(player().shieldObject->shownSelf());
    EXPECT_FLOAT_EQ(player().currentHealth, 100);
    game.frames(1);
    EXPECT_FLOAT_EQ(player().currentHealth, 0) << "the next step kills";
    EXPECT_FALSE(player().runningSG());
}

TEST_F(PlayerDamage, GhostAndDashPassThroughTheDeathFloor) {
    player().activeGhost(3);
    game.frames(1);
    sinkIntoDeathFloor();
    game.frames(5);
    EXPECT_TRUE(player().runningSG()) << "a ghost";
    EXPECT_FLOAT_EQ(player().currentHealth, 100);

    // Ends the ghost, so that in the second half the dash alone has to carry the character
    // through.
    freshRun();
    player().currentEnergy = 100;
    game.tap("D");
    game.frames(1);
    ASSERT_TRUE(player().dashFlag);
    sinkIntoDeathFloor();
    game.frames(5);
    // Checked again after the floor. Had the dash run out on the way, surviving would no longer
    // show what this half is about.
    ASSERT_TRUE(player().dashFlag);
    EXPECT_TRUE(player().runningSG()) << "a dash";
    EXPECT_FLOAT_EQ(player().currentHealth, 100);
}

// ---------------------------------------------------------------- cupcakes

TEST_F(PlayerDamage, EitherCupcakeEndsTheRottenEffectOnBothBars) {
    struct Case {
        const char* kind;
        // Picks the cupcake and with it the bar, arrow and particles to look at. The cleared
        // rotten effect is expected on both bars in either case.
        bool health;
    } cases[] = {{"health cupcake", true}, {"energy cupcake", false}};
    for (const Case& c : cases) {
        player().resetHealthEnergy();
        rotten(10, 10, 2, 5);
        touch();
        ASSERT_GT(health().rottenEffectHpSG(), 0) << c.kind;
        if (c.health)
            player().medHealth(5);
        else
            player().medEnergy(5);
        EXPECT_FLOAT_EQ(health().rottenEffectHpSG(), 0) << c.kind;
        EXPECT_FLOAT_EQ(energy().rottenEffectMpSG(), 0) << c.kind;
        EXPECT_FALSE(ringShown("rottenUIManager")) << c.kind;
        EXPECT_EQ(game.object("Body").get<SpriteRenderer>()->color, Color::white()) << c.kind << " clears the tint";
        // 100 - 10 + 5 = 95, less the little drained during touch(): 3 frames of 2 / 60 are 0.1.
        EXPECT_NEAR(c.health ? player().currentHealth : player().currentEnergy, 95, 0.2f) << c.kind;
        EXPECT_TRUE((c.health ? player().healthArrowAnimator : player().energyArrowAnimator)
                        ->isInState(c.health ? "greenHp" : "greenMp"))
            << c.kind;
        EXPECT_TRUE(effect(c.health ? "healPS" : "manaPS").isPlaying()) << c.kind;
        // Outlasts the effect's 5 seconds, so nothing timed by this case's candy can reach into
        // the next one.
        game.seconds(5.1);
    }
}

TEST_F(PlayerDamage, CupcakesFillNoFurtherThanFull) {
    // 95 + 30 would be 125, so the result has to be cut to the full 100. The energy case starts at
    // 50 to stay below the limit and show the plain sum, 80.
    player().currentHealth = 95;
    player().medHealth(30);
    EXPECT_FLOAT_EQ(player().currentHealth, 100);
    player().currentEnergy = 50;
    player().activeNomana(5);
    player().medEnergy(30);
    EXPECT_FLOAT_EQ(player().currentEnergy, 80) << "unlimited energy does not stop a cupcake";
    EXPECT_FLOAT_EQ(energy().finalValue, 80);
}

// ---------------------------------------------------------------- death and revival

TEST_F(PlayerDamage, DeathEndsEveryPowerupAndDrainAndWaitsByHeightForTheOffer) {
    // The height at death decides the wait: 2.0 above the mark the offer comes after 2 seconds,
    // 1.0 below it after 1.2.
    struct Case {
        const char* where;
        float y;  // relative to the death-animation height
        double opensAfter;
    } cases[] = {{"on the course", 2.0f, 2.0}, {"fallen out", -1.0f, 1.2}};
    for (const Case& c : cases) {
        player().activeMagnet(10);
        player().activeNomana(10);
        player().activeSweetcandy(10);
        rock("rock hp test", 1, 5, 0, 2, 5);
        touch();
        const float minY = player().minimumToPlayDeathAnimation->position().y;
        // Without gravity and vertical speed the character stays at the chosen height, so it is
        // still on the right side of the mark when the death is noticed.
        body().setGravityScale(0);
        body().setVelocity({body().velocity().x, 0});
        player().object().setPosition({player().object().position().x, minY + c.y, 0});
        // Death is brought about by emptying the bar directly, and the next frame has to notice
        // it. No hazard is involved, so the outcome depends on the height alone.
        player().currentHealth = 0;
        game.frames(1);
        PlayerController& p = player();
        EXPECT_TRUE(p.spikeDeathSG()) << c.where;
        EXPECT_FALSE(p.runningSG()) << c.where;
        EXPECT_TRUE(p.barsFillFlagSG()) << c.where;
        EXPECT_FLOAT_EQ(p.currentEnergy, 0) << c.where;
        EXPECT_FALSE(p.magnetFlag || p.nomanaFlag || p.sweetcandyFlag) << c.where;
        EXPECT_FLOAT_EQ(health().rockEffectHpSG(), 0) << c.where;
        EXPECT_FALSE(game.find<MissionManager>("MissionManager").deadNoFlag) << c.where;
        for (const char* w : {"magnetUIManager", "nomanaUIManager", "sweetcandyUIManager", "rockHpUIManager"})
            EXPECT_FALSE(ringShown(w)) << c.where << " " << w;
        EXPECT_TRUE(has(sounds(), "deathSound")) << c.where;
        // Looks 0.1 seconds before and after the due time: closed at 1.9 and open at 2.1 on the
        // course, closed at 1.1 and open at 1.3 when fallen out.
        game.seconds(c.opensAfter - 0.1);
        EXPECT_FALSE(revivalShown()) << c.where;
        game.seconds(0.2);
        EXPECT_TRUE(revivalShown()) << c.where;
        // Give up: the run closes and the next case starts a fresh one.
        game.object("revivalUI").hide();
        freshRun();
    }
}

TEST_F(PlayerDamage, RevivalBringsTheCharacterBackAsAFiveSecondGhostWithFullBars) {
    // Set on the manager and not started on the character, so the magnet found after the revival
    // can only have come from this pre-run boost.
    game.find<ShopRunManager>("ShopRunManager").magnetFlag = true;
    game.find<ShopRunManager>("ShopRunManager").magnetTimeSec = 7;
    player().currentHealth = 0;
    game.seconds(2.1);
    ASSERT_TRUE(revivalShown());
    PlayerController& p = player();
    ASSERT_TRUE(game.click("RevivalMenu.freeReviveBtn"));  // the free revive of the run's first death
    EXPECT_FALSE(revivalShown());
    // Copied before the next frame, so the height check after it compares with the spot of the
    // revival itself.
    const Vec3 pose = p.playerRevivalPose->position();
    EXPECT_EQ(p.object().position(), pose);
    game.frames(1);
    EXPECT_NEAR(p.object().position().y, pose.y, 0.05f) << "the fall of the dead body does not carry over";
    EXPECT_FLOAT_EQ(p.currentHealth, p.playerFullHealth);
    EXPECT_FLOAT_EQ(p.currentEnergy, p.playerFullEnergy);
    EXPECT_TRUE(p.runningSG());
    EXPECT_FALSE(p.spikeDeathSG());
    EXPECT_TRUE(p.ghostFlag);
    EXPECT_TRUE(p.magnetFlag) << "a pre-run magnet still running at death comes back";
    EXPECT_FLOAT_EQ(timer("magnetUIManager").effectTimerMaxSG(), 7) << "for its full pre-run time";
    EXPECT_FALSE(p.playerAnimator->getBool("dead"));

    p.revivalPlayer();  // a second call from the offer changes nothing
    // Counted from the revival this is about 4.8 seconds, just inside the 5. The next 0.3 carry it
    // past the end, where immunity takes over.
    game.seconds(4.8);
    EXPECT_TRUE(p.ghostFlag);
    game.seconds(0.3);
    EXPECT_FALSE(p.ghostFlag) << "a ghost for 5 s";
    EXPECT_TRUE(p.playerTransFlag) << "then immune";
    // The immunity began a moment before this wait, so waiting its full length ends shortly after
    // it does.
    game.seconds(p.immuneTimeSec);
    EXPECT_FALSE(p.playerTransFlag);
    EXPECT_TRUE(p.runningSG());
}

// ---------------------------------------------------------------- reset

TEST_F(PlayerDamage, RunResetLeavesNoEffectFlagWidgetOrRoutine) {
    shield(2);
    player().activeMagnet(10);
    player().activeDoublecoin(10);
    player().activeNomana(10);
    player().activeSweetcandy(10);
    rock("rock hp test", 1, 5, 5, 2, 5);
    touch();
    rotten(5, 5, 1, 5);
    touch();
    game.seconds(0.1);
    // The ghost comes after the hazards, because hazards pass over a ghost and neither drain would
    // have started.
    player().activeGhost(10);
    game.seconds(0.2);
    game.find<GameManager>("GameManager").resetOnRunAll();
    // One frame after the reset, so that a routine that survived it would get the chance to put
    // its effect back.
    game.frames(1);

    PlayerController& p = player();
    for (bool f : {p.magnetFlag, p.doublecoinFlag, p.nomanaFlag, p.sweetcandyFlag, p.ghostFlag, p.ghostTransFlag,
                   p.shieldTransFlag, p.playerTransFlag, p.dashFlag, p.spikeDeath, p.parachuteFlag})
        EXPECT_FALSE(f);
    EXPECT_FLOAT_EQ(p.shieldNumberCode, 0);
    EXPECT_FALSE(p.shieldObject->shownSelf());
    EXPECT_FALSE(p.infiniteEnergyUI->shownSelf());
    EXPECT_FALSE(p.magicstaff->shownSelf());
    EXPECT_FALSE(p.box()->isTrigger());
    EXPECT_FLOAT_EQ(body().gravityScale(), p.orGravary);
    for (const char* w : {"spikeHpUIManager", "rockHpUIManager", "rockMpUIManager", "rottenUIManager", "magnetUIManager",
                          "shieldUIManager", "ghostUIManager", "doublecoinUIManager", "nomanaUIManager",
                          "sweetcandyUIManager"}) {
        EXPECT_FALSE(ringShown(w)) << w;
        // The ring has to be full again as well as hidden, or the next effect would show what was
        // left of the old one.
        EXPECT_FLOAT_EQ(timer(w).effectImage->fillAmount(), 1) << w;
    }
    for (const char* r : {"activeMagnetCo", "activeShieldCo", "transShieldCo", "activeGhostCo", "transGhostCo",
                          "activeDoublecoinCo", "activeNomanaCo", "activeSweetcandyCo", "rockEffectHpCo",
                          "rottenEffectCo", "bloodOutPlayerCo", "RestartGameCo", "activeImmuneFloorCo"})
        EXPECT_FALSE(p.routineRunning(r)) << r;
    EXPECT_FLOAT_EQ(health().rockEffectHpSG() + health().rottenEffectHpSG() + energy().rottenEffectMpSG(), 0);
    std::vector<SpriteRenderer*> parts;
    game.object("PlayerAnimator").getAllInChildren(parts);
    for (SpriteRenderer* s : parts) EXPECT_EQ(s->color, Color::white()) << s->object().name();
    EXPECT_FLOAT_EQ(p.currentHealth, p.playerFullHealth);
}

}  // namespace
}  // namespace lm
