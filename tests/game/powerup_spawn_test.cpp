// PowerupSpawn on the course: the timer, the kinds held back while their pre-run boost runs, the
// retry allowance of a run, and the collection that hands the powerup to the character.
#include <map>
#include <string>

#include "course/platform_generator.h"
#include "course/powerup_controller.h"
#include "course/powerup_generator.h"
#include "core/timer_ui_manager.h"
#include "pickup_fixture.h"
#include "powerup_placing.h"
#include "platform/particle_emitter.h"
#include "progression/powerup_shop_menu.h"
#include "progression/score_manager.h"
#include "progression/shop_run_manager.h"

namespace lm {
namespace {

// Checks when the powerup generator places something, which kinds it holds back, and what a
// contact gives the character. Placement tests send many requests through placePowerups, which
// hides each copy again so that the pools need not grow. Pickup tests take a free copy from a pool
// and lay it on the character, once per kind. The kind number 0 to 5 indexes this list, the
// generator's pools, the mission numbers and the widget names alike, so these must keep the same
// order.
constexpr const char* kKinds[6] = {"magnet", "shield", "ghost", "nomana", "doublecoin", "sweetcandy"};

class PowerupSpawn : public PickupFixture {
protected:
    PowerupGenerator& gen() { return game.find<PowerupGenerator>("PowerupGenerator"); }
    ShopRunManager& boosts() { return game.find<ShopRunManager>("ShopRunManager"); }

    // Returns how often each kind came in n requests. A kind that never came has no entry, which
    // is why the tests look at the map's size and count().
    std::map<std::string, int> place(int n) { return placePowerups(gen(), {80, 20, 0}, n); }
    // Total number of copies in the pools. It goes up when a pool had no free copy to give, so an
    // unchanged sum shows that rejected copies were released.
    int poolSizes() {
        int n = 0;
        for (ObjectPooler* p : gen().powerupPools) n += int(p->pooledObjects.size());
        return n;
    }
};

TEST_F(PowerupSpawn, OnePoolPerKindWithItsNameAndTag) {
    launch();
    ASSERT_EQ(gen().powerupPools.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_FALSE(gen().powerupPools[i]->pooledObjects.empty());
        SceneObject* copy = gen().powerupPools[i]->pooledObjects[0];
        EXPECT_TRUE(copy->nameContains(kKinds[i]));
        // The tag is the kind with Po after it, such as magnetPo for the first pool.
        EXPECT_EQ(copy->tag, std::string(kKinds[i]) + "Po");
        EXPECT_FALSE(copy->active()) << "start-up copies are free after the first second";
    }
    std::map<std::string, int> kinds = place(600);
    EXPECT_EQ(kinds.size(), 6u);
    // 600 requests over 6 equally likely kinds give about 100 each. The spread is about 9, so a
    // margin of 35 leaves chance failures rare.
    for (const auto& [name, count] : kinds) EXPECT_NEAR(count, 100, 35) << name;
}

TEST_F(PowerupSpawn, TheTimerRaisesTheFlagAndTheNextFreeSlotTakesOne) {
    launch();
    PlatformGenerator& g = floorSlotsOneByOne();
    // The count of placed copies further down covers all the pools, so the course has to be empty
    // first.
    clearCourse();
    const float wait = gen().powerupTimerSec;
    // The checks look 0.1 seconds before and after the timer's end, which needs a wait clearly
    // longer than that.
    ASSERT_GT(wait, 1);
    // Started here by hand, so that the wait is measured from this line.
    gen().startRoutine("PowerupTimerCo", gen().PowerupTimerCo());
    game.seconds(wait - 0.1);
    EXPECT_FALSE(gen().powerupTimerFlagSG());
    game.seconds(0.2);
    ASSERT_TRUE(gen().powerupTimerFlagSG());
    const int filler = manager().stuffOnPlatNum;
    buildNextPlatform(g);
    EXPECT_FALSE(gen().powerupTimerFlagSG());
    EXPECT_TRUE(game.scene().routines().running(gen(), "PowerupTimerCo")) << "the next one is due a timer later";
    // The powerup takes the slot without being counted among the things on the platform, so the
    // number stays as it was.
    EXPECT_EQ(manager().stuffOnPlatNum, filler);
    int placed = 0;
    for (ObjectPooler* p : gen().powerupPools)
        for (SceneObject* o : p->pooledObjects)
            if (o->active()) {
                ++placed;
                EXPECT_FLOAT_EQ(o->position().y, g.object().position().y + 1.5f);
            }
    EXPECT_EQ(placed, 1);
    game.seconds(wait - 0.1);
    EXPECT_FALSE(gen().powerupTimerFlagSG());
    game.seconds(0.2);
    EXPECT_TRUE(gen().powerupTimerFlagSG());
}

TEST_F(PowerupSpawn, AKindWhoseBoostRunsIsHeldBackUntilTheBoostEnds) {
    launch();
    struct Case {
        const char* kind;
        // A pointer to the member, so one loop can switch each kind's own flag on and off by way
        // of the table.
        bool ShopRunManager::*boost;
    } cases[] = {
        {"magnet", &ShopRunManager::magnetFlag},   {"shield", &ShopRunManager::shieldFlag},
        {"ghost", &ShopRunManager::ghostFlag},     {"nomana", &ShopRunManager::nomanaFlag},
        {"doublecoin", &ShopRunManager::doublecoinFlag}, {"sweetcandy", &ShopRunManager::sweetcandyFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int sizes = poolSizes();
        boosts().*c.boost = true;
        std::map<std::string, int> held = place(300);
        EXPECT_EQ(held.count(c.kind), 0u);
        EXPECT_EQ(held.size(), 5u) << "the other kinds still come";
        EXPECT_EQ(poolSizes(), sizes) << "a rejected copy stays free, so its pool does not grow";
        boosts().*c.boost = false;
        // A kind missing from the map reads as 0 here, so its absence fails the check.
        EXPECT_GT(place(300)[c.kind], 0) << "and again once the boost has ended";
        // Rejections add to a retry count that lasts between requests. Setting it back gives the
        // next kind the full allowance.
        gen().resetOnRun();
    }
}

TEST_F(PowerupSpawn, TheRetryAllowanceIsSharedByTheWholeRun) {
    launch();
    // Only magnets and ghosts may come, and both have their boost running.
    const std::vector<ObjectPooler*> all = gen().powerupPools;
    // The generator's list is swapped for two pools, and the full list is put back at the end of
    // the test.
    gen().powerupPools = {&pool("MagnetPool"), &pool("GhostPool")};
    ShopRunManager& s = boosts();
    s.magnetFlag = s.ghostFlag = true;
    // Taken after the swap, so the later comparison covers the same two pools.
    const int sizes = poolSizes();
    EXPECT_TRUE(place(1).empty()) << "while every kind's boost runs, nothing is placed";
    EXPECT_EQ(gen().x, 4) << "51 retries, then the 52nd rejection gives up";
    EXPECT_TRUE(place(1).empty());
    // Both requests stop at the same limit: 0 + 51 and 4 + 47 are both 51, and the rejection after
    // that gives up and leaves the count at 4.
    EXPECT_EQ(gen().x, 4) << "47 retries from 4, then the 48th rejection gives up";
    EXPECT_EQ(poolSizes(), sizes);
    // The ghost's boost ends: the rejections before a ghost spend the allowance, and the
    // placement does not give it back.
    s.ghostFlag = false;
    std::map<std::string, int> placed;
    // A request can still fail if it draws nothing but magnets until the allowance is gone.
    // Several tries make the test independent of such a run.
    for (int i = 0; i < 5 && placed.empty(); ++i) {
        const int before = gen().x;
        placed = place(1);
        EXPECT_GE(gen().x, before);
    }
    EXPECT_EQ(placed, (std::map<std::string, int>{{"ghost", 1}}));
    EXPECT_GT(gen().x, 0);
    gen().powerupPools = all;
    gen().resetOnRun();
    EXPECT_EQ(gen().x, 0);
}

class PowerupPickup : public PowerupSpawn, public ::testing::WithParamInterface<int> {
protected:
    // Whether the character shows the kind's effect.
    bool effectOn(int kind) {
        PlayerController& p = player();
        switch (kind) {
            case 0: return p.magnetFlagSG();
            case 1: return p.shieldNumberCode > 0;
            case 2: return p.ghostFlagSG();
            case 3: return p.nomanaFlag;
            case 4: return p.doublecoinFlagSG();
            default: return p.sweetcandyFlagSG();
        }
    }
    SceneObject& copyOf(int kind) { return *gen().powerupPools[size_t(kind)]->GetPooledObject(); }
};

// Mission identifiers of the six kinds: collectmagnet, collectshield, collectghost, collectnomana,
// collectDoublecoin, collectsweetcandy.
constexpr int kKindMission[6] = {18, 19, 20, 22, 21, 23};

TEST_P(PowerupPickup, ARunningCharacterTakesItOnceForTheShopsDuration) {
    const int kind = GetParam();
    startRun();
    untilGrounded();
    clearCourse();
    mark();
    SceneObject& copy = copyOf(kind);
    onCharacter(copy, {0.3f, 0});
    EXPECT_FALSE(copy.active()) << "a taken powerup hides itself";
    EXPECT_TRUE(effectOn(kind));
    // For a magnet this is 35, 6, 18. The first two also come when the powerup is merely touched,
    // and the kind's own number is added only when it is taken.
    EXPECT_EQ(missionIds(), (std::vector<int>{35, 6, kKindMission[kind]}));
    EXPECT_TRUE(played(sounds(), "powerupSound"));
    EXPECT_TRUE(player().powerupPS->isPlaying());
    EXPECT_FALSE(missions().powerupNoFlag);
    static constexpr const char* kWidgets[6] = {"magnetUIManager", "shieldUIManager",     "ghostUIManager",
                                                "nomanaUIManager", "doublecoinUIManager", "sweetcandyUIManager"};
    const float duration = copy.get<PowerupController>()->durationOf(size_t(kind));
    // Rules out a duration of zero, with which a widget that never started could still match.
    EXPECT_GT(duration, 0);
    EXPECT_FLOAT_EQ(game.find<TimerUIManager>(kWidgets[kind]).effectTimerMaxSG(), duration)
        << "the effect lasts the duration bought in the shop";
}

TEST_P(PowerupPickup, AStandingCharacterOnlyHearsItAndLeavesItThere) {
    const int kind = GetParam();
    // Launched without starting the run, so the character stands. That is the one difference that
    // decides between taking the powerup and leaving it.
    launch();
    untilGrounded();
    clearCourse();
    mark();
    SceneObject& copy = copyOf(kind);
    onCharacter(copy);
    EXPECT_TRUE(copy.active()) << "it stays on the course untaken";
    EXPECT_FALSE(effectOn(kind));
    EXPECT_EQ(missionIds(), (std::vector<int>{35, 6}));
    EXPECT_TRUE(played(sounds(), "powerupSound"));
}

// The upper end of the range is not included, so the kinds run from 0 to 5 and each test carries
// the name of its kind.
INSTANTIATE_TEST_SUITE_P(SixKinds, PowerupPickup, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(kKinds[p.param]); });

}  // namespace
}  // namespace lm

namespace lm {
namespace {

// A second bought in the shop is what the next powerup of that kind lasts.
TEST_F(PowerupSpawn, ASecondBoughtInTheShopLengthensTheNextPowerupTaken) {
    startRun();
    untilGrounded();
    clearCourse();
    auto& shop = game.find<PowerupShopMenu>("PowerupShopMenu");
    // Enough coins for both purchases, so that the price does not decide the result.
    game.find<ScoreManager>("ScoreManager").totalCoinCountSG(100000);
    shop.timeIncrease("doublecoinTime");
    shop.timeIncrease("doublecoinTime");
    // Each call buys one second, so two calls give the shortest time plus 2. Index 4 is
    // doublecoin, here as in the pools.
    const float bought = float(shop.powerupMinTimes[4] + 2);
    // Makes sure that both seconds were really bought before the pickup is judged by them.
    ASSERT_EQ(float(shop.powerupTimes[4]), bought);
    SceneObject& copy = *gen().powerupPools[4]->GetPooledObject();
    onCharacter(copy, {0.3f, 0});
    ASSERT_TRUE(player().doublecoinFlagSG());
    EXPECT_FLOAT_EQ(game.find<TimerUIManager>("doublecoinUIManager").effectTimerMaxSG(), bought);
    EXPECT_TRUE(player().routineRunning("activeDoublecoinCo"));
}

}  // namespace
}  // namespace lm
