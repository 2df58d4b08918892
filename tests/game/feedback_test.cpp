// How the run reads and answers: collected things fly to their counters, hits flash and knock,
// a death gets its beat, the floor lane stands on cake with pits between, good things bob and
// glow, the dash button shows its cooldown on itself, the camera keeps the character clear of the
// HUD, the countdown shows one pause button, and the end-of-run screen keeps the best distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/saved_keys.h"
#include "course/coin_controller.h"
#include "course/coin_generator.h"
#include "course/candy_generator.h"
#include "course/floor_column.h"
#include "course/pickup_shine.h"
#include "course/taffy_generator.h"
#include "platform/camera.h"
#include "platform/particle_emitter.h"
#include "platform/prefs_store.h"
#include "platform/renderable.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_rect.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "pickup_fixture.h"
#include "screens/death_menu.h"
#include "screens/run_feedback.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// Adds to PickupFixture the lookups that the feedback tests share. The accessors dereference what
// they find without a check, so a renamed scene object stops the test at the lookup and does not
// show up as a failed expectation.
class Feedback : public PickupFixture {
protected:
    RunFeedback& feedback() { return game.find<RunFeedback>("RunFeedback"); }
    UiRect& rect(const char* name) { return *game.object(name).get<UiRect>(); }

    // A run under way, the character on the starting platform and the course near it cleared.
    void running() {
        // The order matters: the character has to stand still in height before its position is
        // used to place things, and the course is cleared last so that nothing laid while it was
        // landing can be collected by accident. The closing frame lets the cleared state settle.
        startRun();
        untilGrounded();
        clearCourse();
        game.frames(1);
    }
    // Gives a point at the character's own height. A distance of 30 keeps a freshly placed row out
    // of reach, so that only the item a test moves with onCharacter is collected; the small
    // distances are for items that are moved at once.
    Vec3 nearCharacter(float dx) {
        const Vec3 p = player().object().position();
        return {p.x + dx, p.y, 0};
    }
    // Returns the first active object in list order, or null when all are hidden. It can't tell a
    // new item from an old one, so the callers depend on clearCourse having emptied the pools
    // before they place anything.
    SceneObject* lastShown(const std::vector<SceneObject*>& list) {
        for (SceneObject* o : list)
            if (o->active()) return o;
        return nullptr;
    }
};

TEST_F(Feedback, WhatIsCollectedFliesToItsOwnCounterWhichPulsesWhenItLands) {
    running();
    struct Case {
        const char* what;
        RunFeedback::Kind kind;
        const char* icon;
    } cases[] = {{"coin", RunFeedback::Kind::Coin, "coinIcon"},
                 {"candy", RunFeedback::Kind::Candy, "candyIcon"},
                 {"taffy", RunFeedback::Kind::Taffy, "taffyIcon"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measured before the pickup, since the pulse changes the size of the icon. The last check
        // of the case compares with this value exactly, so a pulse that left a small remainder
        // behind would fail.
        const Vec2 iconSize = rect(c.icon).size;
        const Vec3 at = nearCharacter(30);
        SceneObject* item = nullptr;
        if (std::string(c.what) == "coin") {
            game.find<CoinGenerator>("CoinGenerator").GenerateCoins(at);
            item = lastShown(pool("CoinPool").pooledObjects);
        } else if (std::string(c.what) == "candy") {
            auto& gen = game.find<CandyGenerator>("CandyGenerator");
            gen.GenerateCandy(at, false);
            // The candy pool holds a list of lists, unlike the flat coin and taffy pools, so each
            // inner list is searched. With a cleared course a single candy is active and the order
            // of the lists does not matter.
            for (auto& list : gen.candyPool->pooledObjects)
                if (SceneObject* o = lastShown(list)) item = o;
        } else {
            game.find<TaffyGenerator>("TaffyGenerator").GenerateTaffy(at);
            item = lastShown(pool("TaffyPool").pooledObjects);
        }
        ASSERT_NE(item, nullptr);
        onCharacter(*item);
        ASSERT_EQ(feedback().flying(), 1);
        SceneObject* flyer = nullptr;
        // The flyers are a fixed set of widgets named by index, from 0 to kFlyers - 1. Since
        // flying() was just checked to be 1, the loop finds the one widget in use whatever its
        // index is.
        for (int i = 0; i < RunFeedback::kFlyers; ++i)
            if (game.object("flyingPickup" + std::to_string(i)).active()) flyer = &game.object("flyingPickup" + std::to_string(i));
        ASSERT_NE(flyer, nullptr);
        EXPECT_EQ(flyer->get<UiImage>()->sprite, game.object(c.icon).get<UiImage>()->sprite)
            << "it flies as its counter's icon";
        const Vec2 target = rect(c.icon).box().centre();
        const float startDistance = (flyer->get<UiRect>()->box().centre() - target).length();
        // The two waits add up to 1.1 flights. The first stops at 0.6, with the flyer still
        // travelling, and the second ends a tenth of a flight after the landing, early enough that
        // the counter's pulse has not died down yet.
        game.seconds(RunFeedback::kFlightSec * 0.6);
        EXPECT_LT((flyer->get<UiRect>()->box().centre() - target).length(), startDistance) << "on its way";
        game.seconds(RunFeedback::kFlightSec * 0.5);
        EXPECT_EQ(feedback().flying(), 0);
        EXPECT_FALSE(flyer->active());
        EXPECT_GT(feedback().pulse(c.kind), 0);
        EXPECT_GT(rect(c.icon).size.x, iconSize.x) << "the counter pulses as it lands";
        game.seconds(RunFeedback::kPulseSec + 0.1);
        EXPECT_EQ(rect(c.icon).size, iconSize) << "and settles back";
        clearCourse();
    }
}

TEST_F(Feedback, OnlyACoinWorthMoreUnderDoubleCoinsShowsItsWorth) {
    running();
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled);
        player().doublecoinFlagSG(doubled);
        // A call places a row of four coins, but just one of them is moved onto the character.
        // That is why at most one worth label may appear, and a count above 1 would mean that a
        // single pickup showed itself twice.
        game.find<CoinGenerator>("CoinGenerator").GenerateCoins(nearCharacter(30));
        onCharacter(*lastShown(pool("CoinPool").pooledObjects));
        int shown = 0;
        for (int i = 0; i < RunFeedback::kPops; ++i) {
            SceneObject& pop = game.object("coinPop" + std::to_string(i));
            if (!pop.active()) continue;
            ++shown;
            EXPECT_EQ(pop.get<UiText>()->text(), "+" + std::to_string(int(CoinController::kDoubleCoinValue)));
        }
        EXPECT_EQ(shown, doubled ? 1 : 0);
        // Waits out the label's life before the next pass. A label still showing would otherwise
        // be counted among those of the next coin.
        game.seconds(RunFeedback::kPopSec + 0.1);
        for (int i = 0; i < RunFeedback::kPops; ++i) EXPECT_FALSE(game.object("coinPop" + std::to_string(i)).active());
        clearCourse();
    }
}

TEST_F(Feedback, MorePickupsThanFlyersAllCountAndNothingIsMade) {
    running();
    auto& gen = game.find<CoinGenerator>("CoinGenerator");
    const float before = score().coinCountSG();
    // Rounding down loses at most 3 coins and the two extra rows add 8, so there are at least 5
    // coins more than flyers for whatever value kFlyers has. With 10 flyers it would be 10 / 4 + 2
    // = 4 rows, or 16 coins.
    const int rows = RunFeedback::kFlyers / 4 + 2;  // more coins than flyers, all at once
    // Every coin placed is put on the character at once.
    auto onto = [&] {
        // The position is read once, before any frame runs, so all the coins land on the same
        // spot. The three frames afterwards give the triggers time to take them.
        const Vec3 p = player().object().position();
        for (SceneObject* o : pool("CoinPool").pooledObjects)
            if (o->active()) o->setPosition(p);
        game.frames(3);
    };
    auto burst = [&] {
        for (int r = 0; r < rows; ++r) gen.GenerateCoins(nearCharacter(3));
        onto();
        game.seconds(RunFeedback::kFlightSec + RunFeedback::kPulseSec + 0.1);
        clearCourse();
    };
    burst();
    // Pickups that found no free flyer must still be paid: the score has to rise by the value of
    // all rows * 4 coins, however many of them were seen flying.
    EXPECT_FLOAT_EQ(score().coinCountSG(), before + float(rows * 4) * CoinController::kCoinValue);
    burst();  // pools and texts settle
    game.dumpJson();
    // Made only after two full bursts and the dump, so that growth of pools and buffers falls
    // outside the count. From here on the placing, the pickup, the flight and the pulse are all
    // measured, so even a temporary string in one of them would fail the test.
    test::AllocCounter allocs;
    gen.GenerateCoins(nearCharacter(3));
    onto();
    EXPECT_EQ(feedback().flying(), 4);
    game.seconds(RunFeedback::kFlightSec + RunFeedback::kPulseSec + 0.1);
    EXPECT_EQ(allocs.count(), 0u) << "flights use the widgets made with the scene";
}

TEST_F(Feedback, AHitFlashesInTheColourOfTheBarItHurtsAndKnocksTheCharacterBack) {
    running();
    // The character's look is drawn knocked back; its body stays on its path.
    SpriteRenderer& face = *game.object("PlayerAnimator").findChild("Body")->get<SpriteRenderer>();
    UiImage& flash = *game.object("hitFlashUI").get<UiImage>();
    struct Case {
        const char* what;
        std::function<void(PlayerController&)> hit;
        bool energy;
    } cases[] = {
        {"health rock", [](PlayerController& p) { p.rockHit(1, 0, 0, 5, 0); }, false},
        {"energy rock", [](PlayerController& p) { p.rockHit(2, 0, 0, 5, 5); }, true},
        {"spikes", [](PlayerController& p) { p.spikeHit(1, 0, 0, 5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both bars are refilled for each case, so that the damage of earlier hits can't add up
        // and end the run before the later cases are checked.
        player().currentHealth = player().currentEnergy = 100;
        c.hit(player());
        // Only one frame passes between the hit and the checks, because the flash fades and its
        // alpha is expected to be above 0.5 while it is fresh.
        game.frames(1);
        ASSERT_TRUE(flash.object().active());
        EXPECT_GT(flash.color.a, 0.5f);
        if (c.energy)
            EXPECT_GT(flash.color.b, flash.color.r) << "blue raspberry";
        else
            EXPECT_GT(flash.color.r, flash.color.b) << "strawberry";
        EXPECT_LT(face.offset.x, -0.1f) << "knocked back";
        game.seconds(RunFeedback::kFlashSec + 0.1);
        EXPECT_FALSE(flash.object().active());
        EXPECT_EQ(face.offset.x, 0);
    }
    // A hit the shield takes is no hit.
    player().activeShield(10);
    // The loop has just shown the flash to be off, so if it is on after the next hit, that hit
    // must have got past the shield.
    game.frames(2);
    player().rockHit(1, 0, 0, 5, 0);
    game.frames(1);
    EXPECT_FALSE(flash.object().active());
}

TEST_F(Feedback, ADeathDimsTheViewUntilTheRevivalAndAFallOutOfTheViewPuffs) {
    running();
    UiImage& flash = *game.object("hitFlashUI").get<UiImage>();
    ParticleEmitter& puff = *game.object("deathPuffPS").get<ParticleEmitter>();
    Camera& cam = *game.object("MainCamera").get<Camera>();
    // Off the course: below the bottom of the view, still running.
    const Vec3 c = cam.object().position();
    // Three units under the lower edge of the view, and 4 to the left of its centre. The sideways
    // shift lets the puff's position be told apart from the camera's own.
    player().object().setPosition({c.x - 4, c.y - cam.viewHalfHeight() - 3.0f, 0});
    game.frames(2);
    EXPECT_TRUE(puff.isPlaying());
    EXPECT_NEAR(puff.object().position().x, c.x - 4, 0.5f) << "where the character left the view";
    // Waits at most 120 frames, two seconds at 60 frames a second, for the fall to end the run.
    // The bound turns a run that never ends into a failed assertion instead of a hanging test.
    for (int i = 0; i < 120 && player().runningSG(); ++i) game.frames(1);
    ASSERT_FALSE(player().runningSG()) << "the fall ends the run's life";
    game.seconds(1.0);
    // The dimming is drawn with the same widget as the hit flash. Being active is therefore not
    // enough to tell the two apart, and the checks on dim() and on the low red value do that.
    EXPECT_TRUE(flash.object().active());
    EXPECT_GT(feedback().dim(), 0.4f) << "the beat before the offer";
    EXPECT_LT(flash.color.r, 0.3f) << "a licorice dimming, not a hit's colour";
    for (int i = 0; i < 300 && !game.object("revivalUI").active(); ++i) game.frames(1);
    ASSERT_TRUE(game.click("RevivalMenu.freeReviveBtn"));
    game.seconds(0.5);
    EXPECT_EQ(feedback().dim(), 0);
    EXPECT_FALSE(flash.object().active());
}

TEST_F(Feedback, OnlyFloorLanePlatformsStandOnACakeColumn) {
    launch();
    struct Case {
        const char* tag;
        size_t drawn;
    } cases[] = {{"Floor", 3}, {"First", 0}, {"Second", 0}};
    ObjectPooler& shortPlats = pool("Platform0Pool3");
    SceneObject& plat = *shortPlats.GetPooledObject();
    FloorColumn* column = plat.get<FloorColumn>();
    ASSERT_NE(column, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The same pooled copy is given a new tag for each case, so the column has to read the tag
        // when it draws. A choice stored when the copy was made would fail here, since copies can
        // be reused.
        plat.tag = c.tag;
        DrawList list;
        column->draw(list);
        ASSERT_EQ(list.items().size(), c.drawn);
        if (c.drawn == 0) continue;
        const DrawItem& body = list.items()[0];
        EXPECT_LT(body.position.y, plat.position().y) << "the column hangs below the platform";
        EXPECT_LT(body.sortingOrder, 10) << "behind the slab";
        EXPECT_GT(list.items()[1].scale.x * list.items()[2].scale.x, -1.01f) << "one cliff face mirrored";
        EXPECT_LT(list.items()[1].position.x, list.items()[2].position.x);
    }
    EXPECT_EQ(pool("Platform0Pool4").GetPooledObject()->get<FloorColumn>(), nullptr)
        << "a falling platform is a bridge over the pit";
}

TEST_F(Feedback, GoodThingsBobAndGlowUntilTakenWithoutMovingTheirTrigger) {
    running();
    game.find<CoinGenerator>("CoinGenerator").GenerateCoins(nearCharacter(30));
    SceneObject& coin = *lastShown(pool("CoinPool").pooledObjects);
    PickupShine& shine = *coin.get<PickupShine>();
    const Vec3 at = coin.position();
    // Low starts above and high below the expected offsets, so the first sample replaces both. The
    // checks after the loop ask for a swing larger than kBobHeight with a top no higher than
    // kBobHeight, which means the look must also dip below its resting place.
    float low = 1, high = -1;
    for (int i = 0; i < 90; ++i) {
        game.frames(1);
        low = std::min(low, shine.look()->offset.y);
        high = std::max(high, shine.look()->offset.y);
    }
    // Compared exactly, because the trigger sits on the coin object: bobbing may move only the
    // offset of the look, or the height at which a coin can be collected would change with time.
    EXPECT_EQ(coin.position(), at) << "the coin itself stays put";
    EXPECT_GT(high - low, PickupShine::kBobHeight) << "it bobs";
    EXPECT_LE(high, PickupShine::kBobHeight + 1e-4f);
    DrawList list;
    shine.draw(list);
    ASSERT_EQ(list.items().size(), 1u) << "a halo behind it";
    EXPECT_LT(list.items()[0].sortingOrder, shine.look()->sortingOrder);
    onCharacter(coin);
    DrawList after;
    shine.draw(after);
    EXPECT_TRUE(after.items().empty()) << "a taken coin has no halo";
}

TEST_F(Feedback, TheDashButtonShowsItsCooldownOnItself) {
    running();
    UiImage& face = *game.object("dashCooldownFace").get<UiImage>();
    EXPECT_FALSE(face.object().active());
    player().currentEnergy = 100;
    game.tap("D");
    game.frames(2);
    // Proves that the key press really started a dash. Without it the checks below would be
    // reading a cooldown that never began.
    ASSERT_TRUE(player().dashCDFlag);
    EXPECT_TRUE(face.object().active());
    const float early = face.fillAmount();
    // The cooldown is waited out in two halves, the first to compare the fill with the early
    // value, the second with 0.1 seconds to spare so that rounding to whole frames can't leave the
    // flag set.
    game.seconds(player().dashCDSec * 0.5);
    EXPECT_GT(face.fillAmount(), early) << "the face comes back round the dial";
    EXPECT_TRUE(game.object("dashCDSecTimerText").active()) << "with the seconds left on it";
    game.seconds(player().dashCDSec * 0.5 + 0.1);
    EXPECT_FALSE(player().dashCDFlag);
    EXPECT_FALSE(face.object().active());
}

TEST_F(Feedback, TheCameraKeepsTheCharacterClearOfTheBarsAndCountersAtEveryHeight) {
    running();
    Camera& cam = *game.object("MainCamera").get<Camera>();
    const UiBox canvas = rect("controlUI").box();
    const char* hud[] = {"HealthBar", "EnergyBar", "HealthIcon", "EnergyIcon", "meterPanel",
                         "coinPanel", "candyPanel", "taffyPanel", "pauseBtn"};
    // Without gravity the character stays at the height the loop gives it, and does not fall
    // during the frame in which the camera reacts.
    player().body()->setGravityScale(0);
    player().parachuteObject->show();  // the open canopy counts as the character
    // From the floor lane to well past the top of a double jump from the second lane, up and
    // back down again, as the camera's two regimes meet.
    std::vector<float> heights;
    // Each direction gives 64 heights in steps of 0.25. The way up ends at 13.45 and the way down
    // starts at 13.5, so the two passes also test slightly different heights.
    for (float y = -2.3f; y <= 13.5f; y += 0.25f) heights.push_back(y);
    for (float y = 13.5f; y >= -2.3f; y -= 0.25f) heights.push_back(y);
    for (float y : heights) {
        SCOPED_TRACE(y);
        // Read again at each step because the character keeps running: only its height is set, and
        // an old x would pull it back along the course.
        const Vec3 p = player().object().position();
        player().object().setPosition({p.x, y, 0});
        game.frames(1);
        // The character's box and the canopy above it, on the canvas.
        const Vec3 lo = cam.worldToViewport({p.x - 0.98f, y - 0.7f, 0});
        const Vec3 hi = cam.worldToViewport({p.x + 0.98f, y + 1.94f, 0});
        // The viewport gives fractions of the view, which the canvas size turns into canvas units:
        // a corner at 0.5 lands on half of canvas.w. The box is 1.96 units wide and 2.64 high,
        // from 0.7 below the character's centre to 1.94 above it.
        const UiBox character{lo.x * canvas.w, lo.y * canvas.h, (hi.x - lo.x) * canvas.w, (hi.y - lo.y) * canvas.h};
        for (const char* name : hud) {
            const UiBox b = rect(name).box();
            EXPECT_TRUE(intersect(character, b).empty()) << name;
        }
    }
}

TEST_F(Feedback, TheCountdownShowsOnePauseButtonWhereTheHudsIs) {
    running();
    game.tap("Escape");
    game.frames(1);
    ASSERT_TRUE(game.click("PauseMenu.resumeGame"));
    game.frames(1);
    ASSERT_TRUE(game.object("resumeUI").active());
    // The HUD's button stays active under that of the countdown. The player sees one button only
    // because both boxes are equal, so moving either one alone breaks this.
    EXPECT_TRUE(score().pauseBtn->active());
    EXPECT_EQ(rect("resumePauseBtn").box(), score().pauseBtn->get<UiRect>()->box()) << "one over the other";
    game.seconds(0.5);
    ASSERT_TRUE(game.click("ResumeMenu.pauseBtn"));
    EXPECT_TRUE(game.object("pauseUI").active());
}

class BestDistance : public PickupFixture {
protected:
    DeathMenu& results() { return game.find<DeathMenu>("DeathMenu"); }
    // Ends a run of that many meters from the pause screen.
    void runOf(float meters) {
        startRun();
        game.tap("Escape");
        game.frames(1);
        // Set while the game is paused, so that running on can't add to it before the menu button
        // ends the run. A failed ASSERT in this helper leaves only the helper, and the calling
        // test goes on.
        player().meterCount = meters;
        ASSERT_TRUE(game.click("PauseMenu.tomenuGame"));
        game.frames(1);
    }
};

TEST_F(BestDistance, TheEndOfRunScreenKeepsTheBestAndCelebratesANewOne) {
    enum class Saved { Nothing, Float, Text };
    struct Case {
        // Selects which of the next two fields counts: value is stored only for Float and text
        // only for Text. For Nothing the key stays deleted.
        Saved saved;  // what the store holds before the run
        float value;
        const char* text;
        float run;
        bool record;
        float kept;
    } cases[] = {
        {Saved::Nothing, 0, "", 40, true, 40},  // the first run is a record
        {Saved::Float, 100, "", 40, false, 100},  // a shorter run is not
        {Saved::Float, 100, "", 100.2f, true, 100.2f},
        {Saved::Float, -5, "", 12, true, 12},  // a broken value counts as nothing
        {Saved::Text, 0, "lots", 12, true, 12},
        {Saved::Nothing, 0, "", 0.2f, false, 0},  // standing still is no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.run));
        PrefsStore& store = game.prefs();
        // Makes the cases independent, as each run may save a new best. It also matters after the
        // loop: the last case starts from a deleted key and saves nothing, so the relaunched game
        // must read 0. A case added at the end would change that expected value.
        store.deleteKey(keys::bestDistance);
        if (c.saved == Saved::Float) store.setFloat(keys::bestDistance, c.value);
        if (c.saved == Saved::Text) store.setString(keys::bestDistance, c.text);
        runOf(c.run);
        ASSERT_TRUE(results().deathUI->active());
        // The record label and the best text exclude each other. A gain of 0.2 over 100 is a
        // record while a run of 0.2 over nothing is not, so the comparison with the stored value
        // can't be the whole rule.
        EXPECT_EQ(results().newRecordUI->active(), c.record);
        EXPECT_EQ(results().bestText->object().active(), !c.record);
        EXPECT_NEAR(results().bestDistance(), c.kept, 1e-3);
        if (c.record) {
            EXPECT_EQ(game.object("newRecordUI").get<UiText>()->text(), "New record!");
        } else {
            EXPECT_EQ(results().bestText->text(), "Best " + std::to_string(int(std::lround(c.kept))));
        }
        ASSERT_TRUE(game.click("DeathMenu.exitGame"));
        game.frames(1);
    }
    game.relaunch();
    EXPECT_NEAR(game.find<DeathMenu>("DeathMenu").bestDistance(), 0, 1e-3) << "the last case saved nothing new";
}

}  // namespace
}  // namespace lm
