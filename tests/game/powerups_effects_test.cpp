// The six powerups on the character, their blinking before the end, ghost flight, the sweet-candy
// sweep over what is placed ahead, and the countdown widgets, on the real scene.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/timer_ui_manager.h"
#include "course/rock_generator.h"
#include "course/candy_controller.h"
#include "course/coin_controller.h"
#include "course/coin_generator.h"
#include "course/platform_destroyer.h"
#include "platform/animator.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "progression/animation_controller.h"
#include "progression/mission_manager.h"
#include "progression/powerup_shop_menu.h"
#include "progression/shop_run_manager.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// Each test starts powerups by calling the player controller directly, steps the scene by frames
// or seconds, then compares flags, renderers, widgets, body and sounds with what that moment
// should show. The class supplies lookups and builds obstacles and coins relative to the
// character, while a table of kinds lets one test body run over all six powerups. GoogleTest makes
// a new fixture for each test, so state is shared only inside a test, and loops that start several
// powerups in turn call freshRun() between rounds. Settings such as shield charges, blinking time
// and ghost look are set before the start they are meant to affect.
class Powerups : public CharacterFixture {
protected:
    ShopRunManager& shopRun() { return game.find<ShopRunManager>("ShopRunManager"); }
    SpriteRenderer& shieldLook() { return *player().shieldObject->get<SpriteRenderer>(); }
    SpriteRenderer& ghostLook() { return *game.object("PlayerAnimator").get<SpriteRenderer>(); }
    // Something placed on the course, as the generators place it.
    SceneObject& placed(const std::string& name, Vec2 offset, const char* tag = "Untagged") {
        // The offset counts from where the character is at this call. It runs on afterwards, so a
        // distance such as 10 ahead shrinks a little with each frame stepped before the powerup
        // starts.
        SceneObject& o = game.scene().create(name);
        o.tag = tag;
        const Vec3 p = player().object().position();
        o.setPosition({p.x + offset.x, p.y + offset.y, 0});
        o.add<PlatformDestroyer>();
        return o;
    }
    // The candies that stand where something stood.
    int candiesAt(Vec3 p) {
        // Counts instead of returning yes or no, so that a test can tell one candy for a whole row
        // from several stacked on the same spot. Hidden candies are skipped, and the 0.01
        // tolerance absorbs float error only.
        int n = 0;
        for (CandyController* c : game.scene().all<CandyController>())
            if (c->active() && (c->object().position() - p).length() < 0.01f) ++n;
        return n;
    }
    SceneObject& coin(Vec2 offset, const char* tag = "Untagged") {
        SceneObject& o = placed("coinpickup sweep", offset, tag);
        // Set to true on purpose: the row test later expects false, which then can only come from
        // the sweep.
        o.add<CoinController>()->goToPlayerCoin = true;
        return o;
    }
};

// ---------------------------------------------------------------- common to all six

struct Kind {
    // One row per powerup: the name for failure messages, the name its countdown widget is looked
    // up by, how to start it for a number of seconds, and how to tell that it is on.
    const char* name;
    const char* widget;
    std::function<void(PlayerController&, float)> activate;
    std::function<bool(PlayerController&)> on;
};

const std::vector<Kind>& kinds() {
    // Built on the first call and kept, so later loops reuse the same table. The shield has no
    // plain flag to read: it counts as on only while its object is shown and at least one charge
    // is left.
    static const std::vector<Kind> k = {
        {"magnet", "magnetUIManager", [](PlayerController& p, float t) { p.activeMagnet(t); },
         [](PlayerController& p) { return p.magnetFlag; }},
        {"shield", "shieldUIManager", [](PlayerController& p, float t) { p.activeShield(t); },
         [](PlayerController& p) { return p.shieldObject->shownSelf() && p.shieldNumberCode > 0; }},
        {"ghost", "ghostUIManager", [](PlayerController& p, float t) { p.activeGhost(t); },
         [](PlayerController& p) { return p.ghostFlag; }},
        {"double coin", "doublecoinUIManager", [](PlayerController& p, float t) { p.activeDoublecoin(t); },
         [](PlayerController& p) { return p.doublecoinFlag; }},
        {"unlimited energy", "nomanaUIManager", [](PlayerController& p, float t) { p.activeNomana(t); },
         [](PlayerController& p) { return p.nomanaFlag; }},
        {"sweet candy", "sweetcandyUIManager", [](PlayerController& p, float t) { p.activeSweetcandy(t); },
         [](PlayerController& p) { return p.sweetcandyFlag; }},
    };
    return k;
}

// Starts with 5 s, lets 2 s pass so that 3 are left, then starts again with 10. Adding would give
// 13, replacing gives 10. The powerup is therefore still on at 9.9 s after the second start and
// off at 10.1 s, and the ring, which stays one second longer, is gone at 11.1 s.
TEST_F(Powerups, TakingAPowerupAgainReplacesItsTimeLeft) {
    for (const Kind& k : kinds()) {
        k.activate(player(), 5);
        game.seconds(2.0);
        EXPECT_NEAR(timer(k.widget).effectTimeSG(), 3, 0.05f) << k.name;
        k.activate(player(), 10);
        EXPECT_FLOAT_EQ(timer(k.widget).effectTimeSG(), 10) << k.name << ": replaced, not added";
        EXPECT_FLOAT_EQ(ringFill(k.widget), 1) << k.name << ": the ring starts full again";
        game.seconds(9.9);
        EXPECT_TRUE(k.on(player())) << k.name << " stays on without a gap";
        EXPECT_TRUE(ringShown(k.widget)) << k.name;
        game.seconds(0.2);
        EXPECT_FALSE(k.on(player())) << k.name << " ends ten seconds after the second start";
        EXPECT_TRUE(ringShown(k.widget)) << k.name << ": the empty ring lingers";
        game.seconds(1.0);
        EXPECT_FALSE(ringShown(k.widget)) << k.name << ": and hides a second later";
        EXPECT_FLOAT_EQ(ringFill(k.widget), 1) << k.name;
        // Gives the next kind a clean start; without it, leftovers such as the immune period after
        // a ghost would run into the next round.
        freshRun();
    }
}

// All six run for one second at once. At 0.5 s every boost flag must still be set, and at 1.1 s
// every one must be cleared, so a flag dropped at the start fails as surely as one that is never
// dropped.
TEST_F(Powerups, EachEndClearsItsPreRunBoostFlag) {
    ShopRunManager& s = shopRun();
    for (int i = 0; i < ShopRunManager::kBoosts; ++i) s.boostFlag(i) = true;
    player().activeMagnet(1);
    player().activeDoublecoin(1);
    player().activeGhost(1);
    player().activeNomana(1);
    player().activeSweetcandy(1);
    player().activeShield(1);
    game.seconds(0.5);
    for (int i = 0; i < ShopRunManager::kBoosts; ++i) EXPECT_TRUE(s.boostFlag(i)) << "boost " << i << " still on";
    game.seconds(0.6);
    for (int i = 0; i < ShopRunManager::kBoosts; ++i) EXPECT_FALSE(s.boostFlag(i)) << "boost " << i;
    // A shield's last charge used up ends its boost too.
    s.shieldFlag = true;
    // With a single charge, one hit ends the shield although its ten seconds have hardly begun, so
    // the flag must be cleared on this way out as well as when time runs out.
    shop().shieldNumber = 1;
    player().activeShield(10);
    player().spikeHit(1, 0, 0, 20);
    EXPECT_FALSE(s.shieldFlag);
}

// ---------------------------------------------------------------- shield

TEST_F(Powerups, ShieldChargesAbsorbHitsAndTheLastOneEndsIt) {
    // The charges go 2, 1, 0 and the third hit takes 20 from a full 100. No frame is stepped in
    // the whole test, so each expected change has to happen inside the hit call itself. That
    // includes hiding the ring, which lingers for a second only when the time runs out.
    shop().shieldNumber = 2;
    player().activeShield(10);
    player().spikeHit(1, 0, 0, 20);
    EXPECT_FLOAT_EQ(player().currentHealth, 100) << "absorbed whole";
    EXPECT_FLOAT_EQ(player().shieldNumberCode, 1);
    EXPECT_TRUE(player().shieldObject->shownSelf());
    // The returned list is dropped; the call is made so that the next read holds only what the
    // second hit plays.
    sounds();
    player().rockHit(1, 5, 3, 20, 10);
    EXPECT_FLOAT_EQ(player().currentHealth, 100);
    EXPECT_FLOAT_EQ(health().rockEffectHpSG(), 0) << "no effect from an absorbed hit";
    EXPECT_FALSE(player().routineRunning("bloodOutPlayerCo")) << "and no flash";
    EXPECT_FALSE(player().shieldObject->shownSelf()) << "the second charge ends it at once";
    EXPECT_FALSE(ringShown("shieldUIManager"));
    EXPECT_FALSE(player().routineRunning("activeShieldCo"));
    EXPECT_TRUE(has(sounds(), "powerupendSound"));
    player().spikeHit(1, 0, 0, 20);
    EXPECT_FLOAT_EQ(player().currentHealth, 80) << "a third hit hurts";
}

// None of the three charges is used, so at 2.9 s all are still there. At 3.1 s the count must be
// zero, because a shield that is over must not go on absorbing hits with charges left from its
// time.
TEST_F(Powerups, ShieldThatRunsOutOfTimeEndsWithItsChargesGone) {
    shop().shieldNumber = 3;
    player().activeShield(3);
    game.seconds(2.9);
    EXPECT_FLOAT_EQ(player().shieldNumberCode, 3);
    sounds();
    game.seconds(0.2);
    EXPECT_FLOAT_EQ(player().shieldNumberCode, 0);
    EXPECT_FALSE(player().shieldObject->shownSelf());
    EXPECT_TRUE(game.find<ParticleEmitter>("powerupExplodePS").isPlaying());
    EXPECT_TRUE(has(sounds(), "powerupendSound"));
    // White includes full alpha, so the end also has to undo any fading the blink left on the
    // renderer.
    EXPECT_EQ(shieldLook().color, Color::white());
}

// Blinking starts when the time left drops to transPowerupsTimeSec: 5 - 2 = 3 s after the start.
// The checks at 2.9 s and 3.1 s stand on either side of that moment.
TEST_F(Powerups, ShieldBlinksInItsLastSecondsEvenWhilePaused) {
    player().transPowerupsTimeSec = 2;
    player().activeShield(5);
    game.seconds(2.9);
    EXPECT_FALSE(player().shieldTransFlag);
    EXPECT_FLOAT_EQ(shieldLook().color.a, 1);
    game.seconds(0.2);
    ASSERT_TRUE(player().shieldTransFlag);
    float lowest = 1, highestAfterLow = 0;
    for (int i = 0; i < 60; ++i) {
        game.frames(1);
        lowest = std::min(lowest, shieldLook().color.a);
        // The high value is collected only once a low one has been seen. Otherwise the nearly
        // opaque first frames of the blink would satisfy the check for fading back in.
        if (lowest <= 0.11f) highestAfterLow = std::max(highestAfterLow, shieldLook().color.a);
    }
    EXPECT_LE(lowest, 0.11f) << "fades out";
    EXPECT_GE(highestAfterLow, 0.9f) << "and back in";
    player().pauseRun();
    // The alpha must still change over the next three frames although the run is paused, so the
    // blink may not depend on run time moving on.
    const float before = shieldLook().color.a;
    game.frames(3);
    EXPECT_NE(shieldLook().color.a, before) << "the blink goes on while paused";
}

// One second is less than the two seconds of blinking, so the flag must be up as soon as the start
// call returns. The hit then ends the shield while it is partly faded. The next shield lasts 8 s
// and should not blink before 6 s, so both the old flag and the old alpha have to be cleared by
// its start.
TEST_F(Powerups, AShortShieldBlinksAtOnceAndAShieldUsedUpWhileBlinkingComesBackWhole) {
    player().transPowerupsTimeSec = 2;
    shop().shieldNumber = 1;
    player().activeShield(1);
    EXPECT_TRUE(player().shieldTransFlag) << "shorter than the blinking time";
    game.frames(20);
    ASSERT_LT(shieldLook().color.a, 1);
    player().spikeHit(1, 0, 0, 10);
    ASSERT_FALSE(player().shieldObject->shownSelf());
    player().activeShield(8);
    EXPECT_FALSE(player().shieldTransFlag);
    game.frames(5);
    EXPECT_FLOAT_EQ(shieldLook().color.a, 1) << "the new shield is not left faded";
}

// ---------------------------------------------------------------- ghost

TEST_F(Powerups, GhostFliesFreelyWithinItsBoundsThenTurnsImmune) {
    PlayerController& p = player();
    // A fixed run speed makes the flight speed known: 1.25 * 8 = 10 units per second.
    p.moveSpeed = 8;
    p.activeGhost(6);
    game.frames(2);
    EXPECT_FALSE(p.dashBtn->interactable());
    EXPECT_FALSE(p.parachuteBtn->interactable());
    EXPECT_TRUE(p.box()->isTrigger());
    EXPECT_TRUE(p.playerAnimator->isInState("ghost00"));
    EXPECT_FLOAT_EQ(body().velocity().x, 1.25f * p.moveSpeed);
    EXPECT_FLOAT_EQ(body().velocity().y, 0);
    std::vector<SpriteRenderer*> parts;
    game.object("PlayerAnimator").getAllInChildren(parts);
    // Only the renderer on PlayerAnimator itself, which carries the ghost look, stays visible; the
    // body parts below it are hidden by alpha alone.
    for (SpriteRenderer* s : parts) EXPECT_FLOAT_EQ(s->color.a, s == &ghostLook() ? 1.0f : 0.0f) << s->object().name();

    // The two bounds are scene objects, and only their heights are used. The checks allow 0.2
    // units around them because the body moves in steps and may stop slightly off the exact
    // height.
    const float top = p.maxForGhost->position().y, bottom = p.minForGhost->position().y;
    game.keyDown("C");
    game.frames(2);
    EXPECT_FLOAT_EQ(body().velocity().y, p.playerMoveSpeedStart) << "up while jump is held";
    game.seconds(2.5);
    EXPECT_GE(p.object().position().y, top - 0.2f);
    EXPECT_LE(p.object().position().y, top + 0.2f) << "not above the top bound";
    game.keyUp("C");
    game.press("Drop");
    game.seconds(2.5);
    EXPECT_GE(p.object().position().y, bottom - 0.2f) << "not below the bottom bound";
    // Drop is still held here, so a vertical speed of zero shows that the bound stopped the fall
    // and not the release of the control.
    EXPECT_FLOAT_EQ(body().velocity().y, 0);
    game.release("Drop");
    EXPECT_TRUE(p.runningSG());

    // Up to here about 5.97 of the ghost's 6 seconds have passed. The rest is stepped frame by
    // frame so that the checks below see the state right after the ghost ends, well inside the
    // immune period.
    game.seconds(0.9);
    ASSERT_TRUE(p.ghostFlag);
    for (int i = 0; i < 30 && p.ghostFlag; ++i) game.frames(1);
    EXPECT_FALSE(p.ghostFlag);
    EXPECT_FALSE(p.box()->isTrigger());
    EXPECT_TRUE(p.playerTransFlag) << "immune after the ghost";
    EXPECT_TRUE(p.immuneFloor->shownSelf());
    EXPECT_TRUE(p.dashBtn->interactable());
    EXPECT_TRUE(p.parachuteBtn->interactable());
    EXPECT_FLOAT_EQ(body().gravityScale(), p.orGravary);
}

// The whole character fades at the ghost's end, what it carries too, and comes back whole when
// the immune period is over.
TEST_F(Powerups, GhostEndFadesEverythingTheCharacterCarries) {
    // The shield and the sweet candy last 20 s, so both are still on when the one-second ghost
    // ends and what they show must fade with the rest. The renderers are gathered from the
    // character's root object, not from PlayerAnimator, to include them.
    PlayerController& p = player();
    p.activeShield(20);
    p.activeSweetcandy(20);
    p.activeGhost(1);
    game.seconds(1.05);
    ASSERT_FALSE(p.ghostFlag);
    ASSERT_TRUE(p.playerTransFlag);
    std::vector<SpriteRenderer*> parts;
    p.object().getAllInChildren(parts);
    // Without this, the loop below would pass even if the shield's renderer were not in the list.
    ASSERT_TRUE(std::find(parts.begin(), parts.end(), &shieldLook()) != parts.end());
    for (SpriteRenderer* s : parts) EXPECT_FLOAT_EQ(s->color.a, 0.5f) << s->object().name();
    // The immune period began shortly before this point, so waiting its full length from here is
    // sure to go past its end.
    game.seconds(p.immuneTimeSec);
    ASSERT_FALSE(p.playerTransFlag);
    for (SpriteRenderer* s : parts) EXPECT_EQ(s->color, Color::white()) << s->object().name();
}

// Each look is checked for its own gift and against the gifts of the other two, since every
// expectation compares with whether this is the look that should bring it. Health and energy start
// at 40 and 30 so that a refill shows.
TEST_F(Powerups, GhostLooksBringTheirOwnGifts) {
    struct Case {
        int look;
        const char* state;
    } cases[] = {{1, "ghost01"}, {2, "ghost02"}, {3, "ghost03"}};
    for (const Case& c : cases) {
        shop().selectedGhost = c.look;
        player().currentHealth = 40;
        player().currentEnergy = 30;
        player().activeGhost(4);
        game.frames(1);
        EXPECT_TRUE(player().playerAnimator->isInState(c.state)) << c.look;
        EXPECT_EQ(player().currentHealth == 100 && player().currentEnergy == 100, c.look == 1)
            << "the healing look fills both bars, look " << c.look;
        EXPECT_EQ(player().magnetFlag && player().doublecoinFlag, c.look == 2) << c.look;
        EXPECT_EQ(player().sweetcandyFlag, c.look == 3) << c.look;
        if (c.look == 2) {
            EXPECT_FLOAT_EQ(timer("magnetUIManager").effectTimerMaxSG(), 4) << "for the ghost's time";
        }
        // Takes away the gifts of this look; a magnet still running from look 2 would spoil the
        // checks for look 3.
        freshRun();
    }
}

// Look 2 normally starts a magnet for the ghost's own time, and a new start replaces the time
// left, so 19 s would drop to 5. With the pre-run flag set the magnet must keep its maximum of 20
// and its 19 s left, while double coins, which have no such flag here, get the ghost's 5 s.
TEST_F(Powerups, GoldenGhostLeavesAPreRunMagnetAlone) {
    shopRun().magnetFlag = true;
    player().activeMagnet(20);
    game.seconds(1.0);
    shop().selectedGhost = 2;
    player().activeGhost(5);
    EXPECT_FLOAT_EQ(timer("magnetUIManager").effectTimerMaxSG(), 20);
    EXPECT_NEAR(timer("magnetUIManager").effectTimeSG(), 19, 0.05f);
    EXPECT_FLOAT_EQ(timer("doublecoinUIManager").effectTimerMaxSG(), 5) << "double coins still come";
}

TEST_F(Powerups, GhostBlinksBeforeItsEndAndDimsTheAura) {
    player().transPowerupsTimeSec = 2;
    player().activeGhost(4);
    game.seconds(1.9);
    EXPECT_FALSE(player().ghostTransFlag);
    EXPECT_FLOAT_EQ(ghostLook().color.a, 1);
    game.seconds(0.2);
    ASSERT_TRUE(player().ghostTransFlag);
    game.frames(10);
    EXPECT_LT(ghostLook().color.a, 1);
    EXPECT_FLOAT_EQ(game.find<ParticleEmitter>("innerNomanaSP").startColor.a, 0);
    // Unlimited energy, which switches this emitter on, is not started in this test, so the
    // dimming has to come from the ghost's blink.
    EXPECT_FLOAT_EQ(game.find<ParticleEmitter>("nomanaSP").startColor.a, 0.2f);
}

TEST_F(Powerups, GhostCuresTheDrainsAndFliesWithoutAnyMissionButTheDistance) {
    player().rockHit(1, 5, 10, 0, 0);
    player().rottenHit(2, 10, 0, 0);
    MissionManager& m = game.find<MissionManager>("MissionManager");
    // Cleared after the two hits, so that anything they reported does not count against the
    // flight.
    m.reports.clear();
    player().moveSpeed = 8;
    player().activeGhost(3);
    // One sum covers three drains, and no frame has been stepped since the start, so the cure has
    // to be immediate. The rings below must be gone at once too, without the second they linger
    // after running out.
    EXPECT_FLOAT_EQ(health().rockEffectHpSG() + health().rottenEffectHpSG() + energy().rottenEffectMpSG(), 0);
    for (const char* w : {"rockHpUIManager", "rottenUIManager"}) EXPECT_FALSE(ringShown(w)) << w;
    game.keyDown("C");
    game.frames(10);
    game.keyUp("C");
    game.frames(10);
    EXPECT_TRUE(m.reports.empty()) << "no jump is reported while flying";
    // The distance is kept apart from the list of reports, which is why that list can be empty
    // while both distance values still follow the meter count.
    EXPECT_FLOAT_EQ(m.lastDistance46, player().meterCount);
    EXPECT_FLOAT_EQ(m.lastDistance17, player().meterCount);
}

// ---------------------------------------------------------------- unlimited energy

TEST_F(Powerups, UnlimitedEnergyCuresTheEnergyRockAndMakesActionsFree) {
    // Here the first argument is 2 and the drain lands on energy, where the ghost test passes 1
    // and gets a drain on health. The assert makes sure there is a drain to cure before the
    // powerup starts.
    player().rockHit(2, 5, 10, 0, 30);
    ASSERT_GT(energy().rockEffectMpSG(), 0);
    player().activeNomana(5);
    EXPECT_FLOAT_EQ(energy().rockEffectMpSG(), 0);
    EXPECT_FALSE(ringShown("rockMpUIManager"));
    EXPECT_TRUE(player().infiniteEnergyUI->shownSelf());
    EXPECT_TRUE(game.find<ParticleEmitter>("nomanaSP").isEmitting());
    // Read after the start, so that the comparison covers the dash alone and not anything the
    // start itself did to the bar.
    const float e = player().currentEnergy;
    game.tap("D");
    game.frames(2);
    EXPECT_TRUE(player().dashFlag);
    EXPECT_FLOAT_EQ(player().currentEnergy, e) << "a free dash";
    game.seconds(5.0);
    EXPECT_FALSE(player().nomanaFlag);
    EXPECT_FALSE(player().infiniteEnergyUI->shownSelf());
    EXPECT_FALSE(game.find<ParticleEmitter>("nomanaSP").isEmitting());
}

// ---------------------------------------------------------------- sweet candy

TEST_F(Powerups, SweetCandyTurnsWhatLiesJustAheadIntoCandy) {
    // The distances enclose the reach from both sides: 10 ahead is taken, 16 ahead and 3 behind
    // are not. The cupcake stands one unit higher, so the sweep must also reach above the
    // character's own line.
    SceneObject& near = placed("spikes sweep near", {10, 0});
    SceneObject& far = placed("spikes sweep far", {16, 0});
    SceneObject& behind = placed("spikes sweep behind", {-3, 0});
    SceneObject& cupcake = placed("healthpickup sweep", {5, 1});
    SceneObject& rotten = placed("rotten sweep", {7, 0});
    game.frames(2);
    sounds();
    player().activeSweetcandy(5);
    EXPECT_TRUE(player().magicstaff->shownSelf());
    game.frames(1);
    EXPECT_FALSE(near.shownSelf()) << "10 units ahead";
    // What is taken is hidden, not destroyed, so the references and positions stay usable and the
    // candy can be looked for exactly where the object stood.
    for (SceneObject* o : {&near, &cupcake, &rotten}) EXPECT_EQ(candiesAt(o->position()), 1) << o->name();
    EXPECT_EQ(candiesAt(far.position()), 0);
    EXPECT_FALSE(cupcake.shownSelf());
    EXPECT_FALSE(rotten.shownSelf());
    EXPECT_TRUE(far.shownSelf()) << "16 units ahead is out of reach";
    EXPECT_TRUE(behind.shownSelf()) << "behind the character";
    EXPECT_TRUE(has(sounds(), "magicpoofSound"));
    EXPECT_TRUE(player().magicstaff->getInChildren<ParticleEmitter>()->isPlaying());
    game.seconds(5.0);
    EXPECT_FALSE(player().sweetcandyFlag);
    EXPECT_FALSE(player().magicstaff->shownSelf());
}

TEST_F(Powerups, SweetCandyTakesAWholeCoinRowAsOne) {
    SceneObject& middle = coin({6, 0}, "middlecoin");
    // Measured from the middle coin, these stand 0.8, 1.6, 2.4 and -0.6 units along, the last two
    // also one unit up and one down. All four belong to the row, while the coin at 1.5 units up
    // does not, so the height limit lies between 1 and 1.5.
    std::vector<SceneObject*> row = {&coin({6.8f, 0}), &coin({7.6f, 0}), &coin({8.4f, 1.0f}), &coin({5.4f, -1.0f})};
    SceneObject& above = coin({7, 1.5f});
    SceneObject& otherRow = coin({12, 0});
    game.frames(2);
    player().activeSweetcandy(5);
    game.frames(1);
    EXPECT_FALSE(middle.shownSelf());
    for (SceneObject* c : row) {
        EXPECT_FALSE(c->shownSelf()) << c->position().x;
        EXPECT_EQ(c->tag, "Untagged");
        // The flag was true when the coin was made. Clearing it matters because these coins are
        // hidden without having been collected.
        EXPECT_FALSE(c->get<CoinController>()->goToPlayerCoin);
    }
    EXPECT_TRUE(above.shownSelf()) << "1.5 units above the row is not part of it";
    EXPECT_TRUE(otherRow.shownSelf()) << "a plain coin without its row's middle stays";
    EXPECT_EQ(candiesAt(middle.position()), 1) << "the row becomes one candy";
    // Five coins give a single candy, at the middle one's place; a candy per coin would show up
    // here.
    for (SceneObject* c : row) EXPECT_EQ(candiesAt(c->position()), 0);
}

// Repeats the row test with coins laid by the generator itself, so the tag and spacing it really
// uses are what the sweep has to recognise.
TEST_F(Powerups, SweetCandyTakesARowOfTheCoursesOwnCoins) {
    const Vec3 p = player().object().position();
    const Vec3 slot{p.x + 6, p.y, 0};
    game.find<CoinGenerator>("CoinGenerator").GenerateCoins(slot);
    std::vector<SceneObject*> row;
    for (CoinController* c : game.scene().all<CoinController>())
        if (c->active() && (c->object().position() - slot).length() < 3) row.push_back(&c->object());
    // The radius of 3 around the slot must catch exactly one row: a stray coin or a missed one
    // would make the checks below meaningless.
    ASSERT_EQ(row.size(), size_t(CoinGenerator::kRowLength));
    SceneObject* middle = nullptr;
    for (SceneObject* c : row)
        if (c->tag == "middlecoin") middle = c;
    ASSERT_NE(middle, nullptr);
    // Copied by value before the sweep, so the later search does not depend on what happens to the
    // coin.
    const Vec3 m = middle->position();
    game.frames(2);
    player().activeSweetcandy(5);
    game.frames(1);
    for (SceneObject* c : row) EXPECT_FALSE(c->shownSelf()) << c->name();
    EXPECT_EQ(candiesAt(m), 1);
}

TEST_F(Powerups, SteadyPlayWithEveryPowerupOnAllocatesNothing) {
    for (const Kind& k : kinds()) k.activate(player(), 20);
    placed("spikes far ahead", {40, 0});  // a sweep that finds something it does not take
    player().rottenHit(1, 20, 0, 0);
    game.keyDown("C");
    game.seconds(2.0);  // pools, lists and textless widgets settle
    // Made only after the settling time, so it counts just the two seconds that follow. About 4 of
    // the 20 seconds have passed by the end, which means no powerup starts or ends while counting.
    test::AllocCounter allocs;
    game.seconds(2.0);
    EXPECT_EQ(allocs.count(), 0u);
    game.keyUp("C");
}

// ---------------------------------------------------------------- countdown widgets

TEST_F(Powerups, WidgetsFillEmptyAndHideThemselves) {
    // After 1 of 2 seconds the share left is 0.5, but the ring eases toward it and so still stands
    // a little above. At 2 s the share is zero and the ring is nearly empty yet shown; at 3.05 s
    // it is hidden and filled again, ready for the next start.
    TimerUIManager& t = timer("magnetUIManager");
    t.startUITimer(2);
    EXPECT_TRUE(t.effectObj->shownSelf());
    EXPECT_FLOAT_EQ(t.effectImage->fillAmount(), 1);
    game.seconds(1.0);
    EXPECT_GT(t.effectImage->fillAmount(), 0.5f) << "eases toward the share left";
    EXPECT_LT(t.effectImage->fillAmount(), 0.75f);
    game.seconds(1.0);
    EXPECT_LT(t.effectImage->fillAmount(), 0.25f);
    EXPECT_TRUE(t.effectObj->shownSelf());
    game.seconds(1.05);
    EXPECT_FALSE(t.effectObj->shownSelf()) << "hidden a second after the end";
    EXPECT_FLOAT_EQ(t.effectImage->fillAmount(), 1);

    t.startUITimer(5);
    game.seconds(1.0);
    player().pauseRun();
    const float left = t.effectTimeSG(), fill = t.effectImage->fillAmount();
    game.frames(30);
    EXPECT_FLOAT_EQ(t.effectTimeSG(), left) << "stands still while paused";
    EXPECT_FLOAT_EQ(t.effectImage->fillAmount(), fill);
    // Sets the scene's time running again directly, without going through the pause menu.
    game.scene().time().timeScale = 1;

    // The widget has to notice within a frame that its object was hidden by someone else and
    // refill the ring, or the next start would show an old fill.
    t.effectObj->hide();  // hidden from outside
    game.frames(1);
    EXPECT_FLOAT_EQ(t.effectImage->fillAmount(), 1) << "resets itself";
    t.startUITimer(3);
    // Unlike hiding from outside, this must take effect within the call: no frame is stepped
    // before the checks.
    t.resetTimer();
    EXPECT_FALSE(t.effectObj->shownSelf());
    EXPECT_FLOAT_EQ(t.effectImage->fillAmount(), 1);
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

// The look's animation events: the worn ghost look, the run again at half transparency when the
// ghost ends, idle when the run is set back, and hiding the object.
TEST_F(Powerups, TheLooksAnimationEventsPlayTheirStates) {
    SceneObject& lookObject = game.object("PlayerAnimator");
    AnimationController* look = lookObject.get<AnimationController>();
    ASSERT_NE(look, nullptr);
    Animator& anim = *player().playerAnimator;

    struct Case {
        int selected;
        const char* state;
    } cases[] = {{0, "ghost00"}, {3, "ghost03"}, {7, "ghost00"}, {-1, "ghost00"}};
    // 7 and -1 name no look and must fall back to ghost00. As 7 comes right after 3, the fallback
    // has to switch the state and cannot pass on what was already playing.
    for (const Case& c : cases) {
        shop().selectedGhost = c.selected;
        look->startGhostAnimation();
        EXPECT_TRUE(anim.isInState(c.state)) << c.selected;
    }
    // The loop leaves -1 selected, so a valid look is put back before the ghost starts.
    shop().selectedGhost = 0;

    // The ghost's end goes through the look: the run plays again and every part shows at half.
    player().activeGhost(4);
    game.frames(1);
    // Called by hand with most of the ghost's 4 seconds left, to test the event apart from the
    // timer. No frame follows before the checks, so the running ghost cannot change the alphas in
    // between. The flight hid the body parts and left the ghost look opaque, so both must move to
    // 0.5.
    look->endGhostAnimation();
    EXPECT_TRUE(anim.isInState("run"));
    std::vector<SpriteRenderer*> parts;
    lookObject.getAllInChildren(parts);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(parts.empty());
    for (SpriteRenderer* s : parts) EXPECT_FLOAT_EQ(s->color.a, 0.5f) << s->object().name();

    look->startAnimation();
    EXPECT_TRUE(anim.isInState("idle"));
    look->endAnimation();
    EXPECT_FALSE(lookObject.shownSelf());
}

}  // namespace
}  // namespace lm
