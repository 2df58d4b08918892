// Coins, candy, cupcakes and taffy on the real course: placing, collecting (once), the counters
// and the HUD, the magnet and candy pulls, the timed items and the reset between runs.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/energy_manager.h"
#include "core/game_manager.h"
#include "course/candy_controller.h"
#include "course/candy_generator.h"
#include "course/coin_controller.h"
#include "course/coin_generator.h"
#include "course/medicine_controller.h"
#include "course/medicine_generator.h"
#include "course/platform_generator.h"
#include "course/powerup_generator.h"
#include "course/taffy_controller.h"
#include "course/taffy_generator.h"
#include "pickup_fixture.h"
#include "support/alloc_counter.h"
#include "platform/audio.h"
#include "platform/particle_emitter.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/powerup_shop_menu.h"
#include "screens/audio_manager.h"
#include "screens/resume_menu.h"

namespace lm {
namespace {

// Each test puts the game in a known state, lays an item with a place helper or a generator,
// brings the character into contact with it or lets frames pass, and then compares counters,
// mission reports, sounds and the item's look. The checks share one log of reports and sounds, so
// mark() has to come before the contact whose effects are read back. Tests with a table of cases
// run them in one game, so state carries over from case to case: counters are compared with a
// value read just before, and flags and items are put back at the end of each pass.
class Pickups : public PickupFixture {};

TEST_F(Pickups, ACoinRowIsFourCoinsAtTheSlotHeightWithOnlyTheFirstMarked) {
    standing();
    // The height is a platform at 0.1 plus 1.5, the same gap that the timed taffy is checked for
    // further down.
    const Vec3 slot{40, 0.1f + 1.5f, 0};
    std::vector<SceneObject*> row = placeRow(slot);
    ASSERT_EQ(row.size(), 4u);
    const auto& dist = coins().distBetweenCoins;
    int marked = 0;
    for (SceneObject* c : row) {
        EXPECT_FLOAT_EQ(c->position().y, slot.y);
        // The comparison gives 0 or 1, so the sum is the number of marked coins in the row.
        marked += c->tag == "middlecoin";
        EXPECT_TRUE(isFresh(c->get<CoinController>()->look()));
        EXPECT_FALSE(c->get<CoinController>()->effect()->isEmitting());
    }
    EXPECT_EQ(marked, 1);
    EXPECT_FLOAT_EQ(row[0]->position().x, slot.x + dist[0]) << "the first coin of the row is the marked one";
    for (size_t i = 1; i < row.size(); ++i) {
        const float dx = row[i]->position().x - slot.x;
        // The later coins may use the listed distances in whatever order, so each offset is looked
        // for among all entries after the first. Two coins sharing one distance would pass. The
        // small tolerance covers the rounding of adding an offset to x = 40 and subtracting 40
        // again.
        EXPECT_TRUE(std::any_of(dist.begin() + 1, dist.end(), [dx](float d) { return std::abs(d - dx) < 1e-4f; }))
            << dx;
    }
}

// Coins are met in an ordinary run instead of being placed by hand. Every expected amount is
// derived from the number taken, since the course decides how many that is.
TEST_F(Pickups, TheCourseLaysCoinRowsAndEveryCoinTakenPaysTwoOnce) {
    startRun();
    // The character glides at its running height (no gravity), so it meets the floor lane's items
    // instead of falling into the first gap.
    body().setGravityScale(0);
    // Only the vertical speed is dropped. Without gravity any leftover would carry the character
    // away from the lane for the whole eight seconds.
    body().setVelocity({body().velocity().x, 0});
    mark();
    game.seconds(8);
    // If the run had ended early, the counts below would describe a shorter stretch, so the test
    // stops here instead.
    ASSERT_TRUE(player().runningSG());
    std::vector<int> ids = missionIds();
    // A coin reports 31 and then 2, so the number of 31s is the number of coins taken, and the 2s
    // must match it. With 5 coins taken, the counter must hold 10 and the text must read "10".
    const auto taken = std::count(ids.begin(), ids.end(), 31);
    EXPECT_GE(taken, 4) << "the run's first filler slots are coin rows";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), taken);
    EXPECT_FLOAT_EQ(score().coinCountSG(), 2.0f * float(taken));
    EXPECT_EQ(score().coinText->text(), std::to_string(2 * taken));
    // Rows still ahead: each marked coin has three unmarked fresh neighbours at its height.
    const auto& coinsNow = pool("CoinPool").pooledObjects;
    int rowsAhead = 0;
    for (SceneObject* mid : coinsNow) {
        // A coin loses its mark when it is taken, so an active marked coin is the head of a row
        // not yet collected. Pools also hold inactive copies, which are skipped.
        if (!mid->active() || mid->tag != "middlecoin") continue;
        ++rowsAhead;
        int mates = 0;
        // Mates are found by an exactly equal height, which works because all coins of a row are
        // given the slot's y. The limit of 2 in x keeps other rows in the same lane out of the
        // count.
        for (SceneObject* c : coinsNow)
            if (c != mid && c->active() && c->position().y == mid->position().y &&
                std::abs(c->position().x - mid->position().x) <= 2.0f) {
                EXPECT_EQ(c->tag, "Untagged");
                EXPECT_TRUE(isFresh(c->get<CoinController>()->look()));
                ++mates;
            }
        EXPECT_EQ(mates, 3) << mid->name();
        // Taking off the 1.5 above the platform leaves the lane's height, and lanes lie 3.5 apart
        // from -3.4 upwards. A coin at -1.9 gives -1.9 - 1.5 + 3.4 = 0, and one at 1.6 gives 3.5,
        // which also leaves no remainder.
        EXPECT_NEAR(std::fmod(mid->position().y - 1.5f + 3.4f, 3.5f), 0.0f, 1e-4) << "at a lane's slot height";
    }
    EXPECT_GT(rowsAhead, 0);
}

TEST_F(Pickups, ACoinPaysTwoOrThreeWithDoubleCoinsAndNeverTwice) {
    struct Case {
        bool doubleCoin;
        float paid;
    } cases[] = {{false, 2}, {true, 3}};
    standing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doubleCoin);
        player().doublecoinFlagSG(c.doubleCoin);
        // The row is laid 30 away and only its first coin is then brought to the character, so the
        // other three do not add to the sums.
        std::vector<SceneObject*> row = placeRow(nearCharacter(30));
        SceneObject& coin = *row[0];
        CoinController& ctl = *coin.get<CoinController>();
        // Read anew in each case because the counter runs on: it goes from 0 to 2 in the first
        // case and from 2 to 5 in the second.
        const float before = score().coinCountSG();
        mark();
        onCharacter(coin);
        EXPECT_FLOAT_EQ(score().coinCountSG(), before + c.paid);
        EXPECT_EQ(missionIds(), (std::vector<int>{31, 2}));
        // Coins log their sound under the name of the coin object itself, while candy, taffy and
        // cupcakes each use one fixed sound name.
        EXPECT_TRUE(played(sounds(), coin.name())) << "the coin's own sound";
        EXPECT_TRUE(ctl.effect()->isPlaying());
        EXPECT_TRUE(isCollected(ctl.look()));
        EXPECT_EQ(coin.tag, "Untagged");
        EXPECT_TRUE(coin.active()) << "a taken coin stays in place";

        // There is no new mark() before this contact, so a repeated report would make the list
        // longer than the two ids expected below.
        touchAgain(coin);
        EXPECT_FLOAT_EQ(score().coinCountSG(), before + c.paid) << "a second contact pays nothing";
        EXPECT_EQ(missionIds(), (std::vector<int>{31, 2}));
        for (SceneObject* o : row) o->hide();
    }
}

// The sound setting must silence the coin without touching its pay, so the missing sound is
// checked together with the counter.
TEST_F(Pickups, ACoinIsSilentWithTheSoundOff) {
    standing();
    game.find<AudioManager>("AudioManager").soundFlag = false;
    SceneObject& coin = *placeRow(nearCharacter(30))[0];
    mark();
    onCharacter(coin);
    EXPECT_FALSE(played(sounds(), coin.name()));
    EXPECT_FLOAT_EQ(score().coinCountSG(), 2);
}

TEST_F(Pickups, CandyAndTaffyCountOneOnceWithTheirSoundsAndMissions) {
    standing();
    // Candy and taffy follow the same rules, so one loop serves both. The functions capture the
    // fixture and choose which item is placed and which counter is read. The ids are compared as a
    // whole vector, so their order counts too.
    struct Case {
        const char* what;
        std::function<SceneObject*(Vec3)> place;
        std::function<float()> counter;
        const char* sound;
        std::vector<int> ids;
    } cases[] = {
        {"candy", [this](Vec3 at) { return placeCandy(at); }, [this] { return score().candyCountSg(); }, "candySound",
         {30, 1}},
        {"taffy", [this](Vec3 at) { return placeTaffy(at); }, [this] { return score().taffyCountSG(); }, "taffySound",
         {36, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* item = c.place(nearCharacter(30));
        ASSERT_NE(item, nullptr);
        const float before = c.counter();
        mark();
        onCharacter(*item);
        EXPECT_FLOAT_EQ(c.counter(), before + 1);
        EXPECT_EQ(missionIds(), c.ids);
        EXPECT_TRUE(played(sounds(), c.sound));
        // The visible sprite of these items sits on their first child, whereas a coin's is reached
        // through its controller.
        const SpriteRenderer* look = item->child(0)->get<SpriteRenderer>();
        EXPECT_TRUE(isCollected(look));
        EXPECT_TRUE(item->active());

        touchAgain(*item);
        EXPECT_FLOAT_EQ(c.counter(), before + 1) << "a second contact counts nothing";
        EXPECT_EQ(missionIds(), c.ids);
        item->hide();
    }
    // Neither item may pay coins as a side effect, which a check of its own counter would not
    // reveal.
    EXPECT_FLOAT_EQ(score().coinCountSG(), 0);
}

TEST_F(Pickups, CupcakesHealTheirBarOnceAndReportInOrder) {
    standing();
    // Pointers to members select the bar and the mission flag, so that player().*c.bar reads
    // health in one case and energy in the other. Both kinds report 32 and 3 first, followed by a
    // pair of their own.
    struct Case {
        const char* pool;
        float PlayerController::*bar;
        bool MissionManager::*noFlag;
        std::vector<int> ids;
    } cases[] = {
        {"HealthCupcakePool", &PlayerController::currentHealth, &MissionManager::medHpNoFlag, {32, 3, 33, 4}},
        {"EnergyCupcakePool", &PlayerController::currentEnergy, &MissionManager::medMpNoFlag, {32, 3, 34, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        // Both cases expect medNoFlag to be false at the end, so the missions are reset before
        // each one. Otherwise the first cupcake's result could pass for the second's.
        missions().resetOnRun();
        SceneObject* cake = placeCupcake(c.pool, nearCharacter(30));
        ASSERT_NE(cake, nullptr);
        const float size = cake->get<MedicineController>()->medSize;
        // A cupcake that heals nothing would make the check for a single heal meaningless.
        ASSERT_GT(size, 0);
        player().*c.bar = 40;
        // Regeneration would lift the energy bar during the frames of the contact and blur the
        // exact sum of 40 + size.
        game.find<EnergyManager>("EnergyManager").energyRegen = 0;
        mark();
        onCharacter(*cake);
        EXPECT_NEAR(player().*c.bar, 40 + size, 1e-3);
        EXPECT_EQ(missionIds(), c.ids);
        EXPECT_FALSE(missions().*c.noFlag);
        EXPECT_FALSE(missions().medNoFlag);
        EXPECT_TRUE(played(sounds(), "medicineSound"));
        EXPECT_TRUE(isCollected(cake->child(0)->get<SpriteRenderer>()));

        // Set back to 40, the bar would show a second heal as 40 + size again, even if the first
        // one had filled it.
        player().*c.bar = 40;
        touchAgain(*cake);
        EXPECT_NEAR(player().*c.bar, 40, 1e-3) << "a taken cupcake heals no more";
        EXPECT_EQ(missionIds(), c.ids);
        cake->hide();
    }
}

// With 400 fair draws the expected count is 200 and the standard deviation is sqrt(400 * 0.5 *
// 0.5) = 10. The tolerance of 40 is thus four deviations wide, so chance alone will hardly ever
// fail the test while a clear bias does.
TEST_F(Pickups, CupcakesAreHealthOrEnergyWithEqualChance) {
    standing();
    std::map<std::string, int> kinds;
    for (int i = 0; i < 400; ++i) {
        // One cupcake is made at a time and hidden again as soon as it is counted, so the pools do
        // not run down and no draw is counted twice.
        medicine().GenerateMedicine({60, 20, 0});
        for (ObjectPooler* p : medicine().medicinePools)
            for (SceneObject* o : p->pooledObjects)
                if (o->active()) {
                    kinds[o->tag] += 1;
                    o->hide();
                }
    }
    // This has to come before the two lookups below, because operator[] on a map inserts a missing
    // key and would bring the size up to 2 by itself. It also rules out a third tag.
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_NEAR(kinds["healthMed"], 200, 40);
    EXPECT_NEAR(kinds["energyMed"], 200, 40);
}

// Pooled copies are reused, so a copy must keep its collected look while it lies on the course and
// lose it when it is handed out again. The same steps are run for all four kinds of item, with a
// function for placing each and one for finding its sprite.
TEST_F(Pickups, ATakenCopyStaysTransparentUntilTheCleanUpAndComesBackFresh) {
    standing();
    game.find<EnergyManager>("EnergyManager").energyRegen = 0;
    struct Case {
        const char* what;
        std::function<SceneObject*()> place;
        std::function<SpriteRenderer*(SceneObject&)> look;
    } cases[] = {
        {"coin", [this] { return placeRow(nearCharacter(30))[0]; },
         [](SceneObject& o) { return o.get<CoinController>()->look(); }},
        {"candy", [this] { return placeCandy(nearCharacter(30)); },
         [](SceneObject& o) { return o.child(0)->get<SpriteRenderer>(); }},
        {"taffy", [this] { return placeTaffy(nearCharacter(30)); },
         [](SceneObject& o) { return o.child(0)->get<SpriteRenderer>(); }},
        {"cupcake", [this] { return placeCupcake("EnergyCupcakePool", nearCharacter(30)); },
         [](SceneObject& o) { return o.child(0)->get<SpriteRenderer>(); }},
    };
    // Read once for all the cases, which relies on the point not moving while the character
    // stands.
    const float cut = game.object("PlatformDestructionPoint").position().x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* item = c.place();
        ASSERT_NE(item, nullptr);
        onCharacter(*item);
        ASSERT_TRUE(isCollected(c.look(*item)));
        game.seconds(1);
        EXPECT_TRUE(item->active()) << "it stays where it was taken";
        EXPECT_TRUE(isCollected(c.look(*item)));
        // Moved to just behind the clean-up point, by 0.01, so the item is hidden for its position
        // and not for its age or for having been taken.
        item->setPosition({cut - 0.01f, item->position().y, 0});
        game.frames(2);
        EXPECT_FALSE(item->active()) << "the clean-up hides it";
        // Its pool hands it out again (after any free copy before it), fresh.
        clearCourse();
        // Copies placed here stay active, so each further call has to use another free one until
        // this very copy has its turn. The limit of 60 ends the search if it never comes, and the
        // assertion after the loop then fails.
        for (int i = 0; i < 60 && !item->active(); ++i) c.place();
        ASSERT_TRUE(item->active());
        EXPECT_TRUE(isFresh(c.look(*item)));
        clearCourse();
    }
}

TEST_F(Pickups, TheMagnetPullsCoinsAheadWithinRangeUnlessDashing) {
    standing();
    PlayerController& p = player();
    const float range = pool("CoinPool").pooledObjects[0]->get<CoinController>()->coinRangeToMagnet;
    // The case at -4 must fail because the coin is behind, not because it is too far away. A range
    // above 4.5 makes sure of that, and it also puts the cases at 3 and -3.5 well inside.
    ASSERT_GT(range, 4.5f);
    struct Case {
        const char* what;
        float dx;
        bool magnet, dash, taken;
        bool pulled;
    } cases[] = {
        {"ahead, in range", 3.0f, true, false, false, true},
        {"behind by less than 4", -3.5f, true, false, false, true},
        {"behind by 4", -4.0f, true, false, false, false},
        {"out of range", range + 0.5f, true, false, false, false},
        {"while dashing", 3.0f, true, true, false, false},
        {"already taken", 3.0f, true, false, true, false},
        {"no magnet", 3.0f, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is laid 60 further on and only its first coin is moved to the tested spot, so
        // the other three stay out of the way.
        SceneObject& coin = *placeRow(nearCharacter(c.dx + 60))[0];
        CoinController& ctl = *coin.get<CoinController>();
        const Vec3 at = nearCharacter(c.dx);
        coin.setPosition(at);
        // A taken coin is told by its transparent look, so setting the colour alone stands in for
        // a collection without any contact or pay.
        if (c.taken) ctl.look()->color = Color::transparent(0);
        p.magnetFlagSG(c.magnet);
        p.dashFlagSG(c.dash);
        // A single frame both decides on the pull and makes the first step, so the distance can
        // already be compared.
        game.frames(1);
        EXPECT_EQ(ctl.goToPlayerCoin, c.pulled);
        if (c.pulled) {
            EXPECT_LT((coin.position() - p.object().position()).length(), (at - p.object().position()).length());
        }
        p.magnetFlagSG(false);
        p.dashFlagSG(false);
        // A coin that has started flying goes on after the magnet ends, so switching the magnet
        // off is not enough and the flag is cleared by hand before the next case.
        ctl.goToPlayerCoin = false;
        clearCourse();
    }
}

// The magnet only starts the flight. After that the coin moves by its own flag until it is
// collected.
TEST_F(Pickups, ACoinOnItsWayKeepsFlyingAfterTheMagnetEndsAndIsCollected) {
    standing();
    SceneObject& coin = *placeRow(nearCharacter(60))[0];
    coin.setPosition(nearCharacter(3) + Vec3{0, 1.0f, 0});
    player().magnetFlagSG(true);
    game.frames(1);
    // Switched off before the step is measured, so the movement in the next frame can only come
    // from the flight already begun.
    player().magnetFlagSG(false);
    ASSERT_TRUE(coin.get<CoinController>()->goToPlayerCoin);
    const float speed = coin.get<CoinController>()->coinSpeedToMagnet;
    const Vec3 before = coin.position();
    game.frames(1);
    // One frame lasts 1/60 s, so a speed of 30, for example, would move the coin by 0.5.
    EXPECT_NEAR((coin.position() - before).length(), speed / 60.0f, 1e-3) << "speed times frame time";
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(score().coinCountSG(), 2);
    EXPECT_FALSE(coin.get<CoinController>()->goToPlayerCoin) << "collection ends the flight";
}

// Looks are counted from 0, so the fourth is selectedGhost 3. Each refused case changes one
// condition of the first: the distance, the side, the look or the ghost itself.
TEST_F(Pickups, CandyFliesToAGhostOfTheFourthLookFromAheadWithinTen) {
    startRun();
    untilGrounded();
    clearCourse();
    PlayerController& p = player();
    auto& shop = game.find<PowerupShopMenu>("PowerupShopMenu");
    struct Case {
        const char* what;
        float dx;
        int look;
        bool ghost;
        bool pulled;
    } cases[] = {
        {"ahead within ten", 8.0f, 3, true, true},   {"ten ahead", 10.5f, 3, true, false},
        {"behind", -2.0f, 3, true, false},           {"another look", 8.0f, 2, true, false},
        {"no ghost", 8.0f, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shop.selectedGhost = c.look;
        SceneObject* sweet = placeCandy(nearCharacter(c.dx) + Vec3{0, 2.0f, 0});
        ASSERT_NE(sweet, nullptr);
        p.ghostFlagSG(c.ghost);
        game.frames(1);
        EXPECT_EQ(sweet->get<CandyController>()->goToPlayerCandy, c.pulled);
        p.ghostFlagSG(false);
        // Cleared together with the ghost flag, so the copy does not go back to its pool still
        // marked as flying.
        sweet->get<CandyController>()->goToPlayerCandy = false;
        sweet->hide();
    }
    // A pulled candy stops when the character stops running.
    shop.selectedGhost = 3;
    SceneObject* sweet = placeCandy(nearCharacter(8) + Vec3{0, 2.0f, 0});
    p.ghostFlagSG(true);
    game.frames(1);
    ASSERT_TRUE(sweet->get<CandyController>()->goToPlayerCandy);
    p.ghostFlagSG(false);
    p.runningSG(false);
    game.frames(1);
    EXPECT_FALSE(sweet->get<CandyController>()->goToPlayerCandy);
    // A cleared flag alone would not prove that the candy has stopped, so its position is compared
    // over two more frames.
    const Vec3 still = sweet->position();
    game.frames(2);
    EXPECT_EQ(sweet->position(), still);
}

// The sound setting is off throughout, so a sound that still plays shows that a magic candy
// ignores it. The second argument of placeCandy makes the candy magic, and the plain one placed
// after it must give no puff.
TEST_F(Pickups, AMagicCandyAppearsInAPuffWithItsOwnSoundWhateverTheSetting) {
    standing();
    game.find<AudioManager>("AudioManager").soundFlag = false;
    mark();
    SceneObject* sweet = placeCandy({30, 5, 0}, true);
    ASSERT_NE(sweet, nullptr);
    auto* ctl = sweet->get<CandyController>();
    EXPECT_TRUE(ctl->magicPuff()->isEmitting());
    EXPECT_TRUE(ctl->sound()->isPlaying());
    EXPECT_TRUE(isFresh(ctl->look()));
    SceneObject* plain = placeCandy({34, 5, 0}, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->templateName(), sweet->templateName()) << "never the same look twice in a row";
    EXPECT_FALSE(plain->get<CandyController>()->magicPuff()->isEmitting());
}

// Both items are due at the same moment and slots are built one at a time, which brings out the
// order: taffy takes the first slot and the cupcake the second. An item that is placed lowers its
// own flag and starts its timer again, while the one still waiting keeps its flag.
TEST_F(Pickups, TimedItemsTakeFreeSlotsTaffyFirstAndRestartTheirTimers) {
    launch();
    PlatformGenerator& g = floorSlotsOneByOne();
    clearCourse();
    taffy().taffyTimerFlagSG(true);
    medicine().medicineTimerFlagSG(true);
    // Remembered here to show later that two slots filled by timed items leave the position in the
    // filler cycle as it was.
    const int filler = manager().stuffOnPlatNum;
    auto activeIn = [&](const char* poolName) { return pool(poolName).activeCount(); };
    buildNextPlatform(g);
    EXPECT_EQ(activeIn("TaffyPool"), 1);
    EXPECT_FALSE(taffy().taffyTimerFlagSG());
    EXPECT_TRUE(medicine().medicineTimerFlagSG()) << "the cupcake waits for the next slot";
    EXPECT_TRUE(game.scene().routines().running(taffy(), "TaffyTimerCo"));
    buildNextPlatform(g);
    // The kind of cupcake is drawn at random, so the two pools are added up and exactly one copy
    // must be out.
    EXPECT_EQ(activeIn("HealthCupcakePool") + activeIn("EnergyCupcakePool"), 1);
    EXPECT_FALSE(medicine().medicineTimerFlagSG());
    EXPECT_TRUE(game.scene().routines().running(medicine(), "MedicineTimerCo"));
    EXPECT_EQ(manager().stuffOnPlatNum, filler) << "timed items do not advance the filler cycle";
    for (SceneObject* o : pool("TaffyPool").pooledObjects)
        if (o->active()) {
            // The taffy lies on the first of the two platforms, but the generator's height is read
            // after the second. The comparison holds because both slots are in the same lane.
            EXPECT_FLOAT_EQ(o->position().y, g.object().position().y + 1.5f);
        }
}

// Each flag is checked 0.1 s before and 0.1 s after its time. For a timer of 20 s, that means
// still down at 19.9 s and up at 20.1 s.
TEST_F(Pickups, TimersRaiseTheirFlagsAfterTheirTime) {
    standing();
    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<bool()> flag;
        float seconds;
    } cases[] = {
        {"taffy", [this] { taffy().startRoutine("TaffyTimerCo", taffy().TaffyTimerCo()); },
         [this] { return taffy().taffyTimerFlagSG(); }, taffy().taffyTimerSec},
        {"cupcake", [this] { medicine().startRoutine("MedicineTimerCo", medicine().MedicineTimerCo()); },
         [this] { return medicine().medicineTimerFlagSG(); }, medicine().medicineTimerSec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the first wait, which is the timer's length minus 0.1, positive and long enough to
        // mean something.
        ASSERT_GT(c.seconds, 1);
        c.start();
        game.seconds(c.seconds - 0.1);
        EXPECT_FALSE(c.flag());
        game.seconds(0.2);
        EXPECT_TRUE(c.flag());
    }
}

TEST_F(Pickups, TheRunStartsTheTimersAndTheResetLeavesNoFlagOrRoutine) {
    startRun();
    EXPECT_TRUE(game.scene().routines().running(taffy(), "TaffyTimerCo"));
    EXPECT_TRUE(game.scene().routines().running(medicine(), "MedicineTimerCo"));
    game.seconds(1);
    // After one second the timers are still going, so raising the flags by hand gives the reset
    // both a flag and a running routine to clear for each item.
    taffy().taffyTimerFlagSG(true);
    medicine().medicineTimerFlagSG(true);
    score().coinCountSG(12);
    score().candyCountSg(3);
    score().taffyCountSG(1);
    manager().resetOnRunAll();
    EXPECT_FALSE(taffy().taffyTimerFlagSG());
    EXPECT_FALSE(medicine().medicineTimerFlagSG());
    EXPECT_FALSE(game.scene().routines().running(taffy(), "TaffyTimerCo"));
    EXPECT_FALSE(game.scene().routines().running(medicine(), "MedicineTimerCo"));
    for (const char* name : {"CoinPool", "TaffyPool", "HealthCupcakePool", "EnergyCupcakePool"})
        EXPECT_EQ(pool(name).activeCount(), 0) << name;
    // Inactive copies are checked as well, since they are the ones used by the next run. A mark
    // left on one would give a row two marked coins, and a pull left on would send a fresh coin
    // flying.
    for (SceneObject* c : pool("CoinPool").pooledObjects) {
        EXPECT_EQ(c->tag, "Untagged");
        EXPECT_FALSE(c->get<CoinController>()->goToPlayerCoin);
    }
}

// The counter is first given a value that really shows, so that the zeros after the click on the
// run button prove a clearing and not just an untouched text.
TEST_F(Pickups, TheHudShowsWholeNumbersAndReadsZeroBeforeEveryRun) {
    launch();
    score().coinCountSG(14);
    game.frames(1);
    ASSERT_EQ(score().coinText->text(), "14");
    ASSERT_TRUE(game.click("MainMenu.runButton"));
    // justBeforeRun has cleared the counters: all four read "0" before the first frame.
    for (UiText* t : {score().meterText, score().coinText, score().candyText, score().taffyText}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), "0");
    }
    EXPECT_FLOAT_EQ(score().coinCountSG(), 0);
    // Halves go to the even neighbour: 2.5 shows 2, which rules out rounding up, and 3.5 shows 4,
    // which rules out cutting off. The last value makes sure that large counts are written in full
    // digits without an exponent.
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{2.5f, "2"}, {3.5f, "4"}, {7.0f, "7"}, {1234567.0f, "1234567"}};
    for (const Case& c : cases) {
        score().coinCountSG(c.value);
        score().candyCountSg(c.value);
        score().taffyCountSG(c.value);
        game.frames(1);
        EXPECT_EQ(score().coinText->text(), c.shown);
        EXPECT_EQ(score().candyText->text(), c.shown);
        EXPECT_EQ(score().taffyText->text(), c.shown);
    }
    // The metre count follows the same rounding, so 41.5 goes to the even 42.
    player().meterCount = 41.5f;
    game.frames(1);
    EXPECT_EQ(score().meterText->text(), "42");
    // The counters are on the HUD's panel, top right, with the pause button at the top centre.
    for (const char* name : {"meterPanel", "coinPanel", "candyPanel", "taffyPanel"}) {
        SceneObject& panel = game.object(name);
        EXPECT_EQ(panel.parent(), &game.object("scoreInGame"));
        EXPECT_EQ(panel.get<UiRect>()->anchor, UiAnchor::TopRight);
    }
    EXPECT_EQ(score().pauseBtn->get<UiRect>()->anchor, UiAnchor::Top);
}

// Pausing has to stop the run, freeze the time scale, bring up the pause screen and take away the
// button itself, all from one click.
TEST_F(Pickups, ThePauseButtonPausesARunningRun) {
    startRun();
    ASSERT_TRUE(score().pauseBtn->active());
    ASSERT_TRUE(game.click("InGameScoreManager.pauseButton"));
    EXPECT_FALSE(player().runningSG());
    EXPECT_FLOAT_EQ(game.scene().time().timeScale, 0);
    EXPECT_TRUE(game.object("pauseUI").active());
    EXPECT_FALSE(score().pauseBtn->active());
}

TEST_F(Pickups, ThePauseButtonGoesBackFromTheCountdownOnlyAfterItsFirstHalfUnit) {
    startRun();
    ASSERT_TRUE(game.click("InGameScoreManager.pauseButton"));
    auto& resume = game.find<ResumeMenu>("ResumeMenu");
    auto& mission = missions();
    // The countdown has begun: the pause screen and the mission panel give way to it.
    game.object("pauseUI").hide();
    mission.missionUI->hide();
    resume.resumeUI->show();
    score().pauseBtn->show();
    // The limit is strict: with a counterNumber of 3, the button is ignored at 2.9 and at exactly
    // 2.5 and works at 2.4. The accepted case has to come last, because it closes the countdown
    // that the refused ones need to find open.
    struct Case {
        float code;
        bool back;
    } cases[] = {{resume.counterNumber - 0.1f, false}, {resume.counterNumber - 0.5f, false},
                 {resume.counterNumber - 0.6f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        resume.counterNumberCode = c.code;
        // Shown again for each case, so that its disappearance can only come from the button
        // pressed in that case.
        mission.getMissionsBtn->show();
        score().pauseButton();
        EXPECT_EQ(resume.resumeUI->active(), !c.back);
        EXPECT_EQ(game.object("pauseUI").active(), c.back);
        EXPECT_EQ(mission.missionUI->active(), c.back);
        EXPECT_EQ(mission.getMissionsBtn->shownSelf(), !c.back);
        EXPECT_EQ(score().pauseBtn->shownSelf(), !c.back);
        EXPECT_FALSE(player().runningSG());
    }
}

TEST_F(Pickups, SteadyCollectingAllocatesNothing) {
    standing();
    player().magnetFlagSG(true);
    // Everything the loop needs is looked up before it (finding by name makes strings).
    CoinGenerator& coinGen = coins();
    CandyGenerator& candyGen = candy();
    TaffyGenerator& taffyGen = taffy();
    MissionManager& reports = missions();
    InGameScoreManager& counters = score();
    const Vec3 at = nearCharacter(0.2f);
    auto cycle = [&] {
        for (int i = 0; i < 6; ++i) {
            // Emptied in every round, so the list of reports does not keep growing from cycle to
            // cycle and need more memory.
            reports.reports.clear();
            coinGen.GenerateCoins(at + Vec3{2.0f + 0.3f * float(i), 0, 0});  // the magnet brings them in
            candyGen.GenerateCandy(at, false);
            taffyGen.GenerateTaffy(at);
            // Thirty frames are half a second, the time the magnet has to bring the whole row in
            // before the course is cleared.
            game.frames(30);
            clearCourse();
        }
    };
    cycle();  // the pools, the effects, the counters' texts and the sound log settle
    cycle();
    // Called before the counter exists, so whatever it allocates itself is left out of the count.
    game.dumpJson();
    const float coinsBefore = counters.coinCountSG();
    test::AllocCounter allocs;
    cycle();
    // Read straight after the cycle, before the checks, so that nothing they allocate can be
    // counted.
    const size_t made = allocs.count();
    EXPECT_EQ(made, 0u);
    // Six rows of four coins at 2 each make 48. Without this check, a cycle that collected nothing
    // could pass as one without allocations.
    EXPECT_FLOAT_EQ(counters.coinCountSG(), coinsBefore + 6 * 4 * 2) << "every coin came in and paid";
}

}  // namespace
}  // namespace lm
