// The character's four actions, their costs and the on-screen buttons that follow them, driven
// through keys and held on-screen buttons as a player would.
#include <cmath>

#include "core/energy_manager.h"
#include "platform/animator.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/mission_manager.h"
#include "run_fixture.h"

namespace lm {
namespace {

// Every test starts in a run with the character on the ground, sends presses to it and reads the
// result from the player's state, the energy and the buttons. Most tests first set the energy and
// stop its regeneration, so any difference afterwards is the price of an action. Presses need
// frames to take effect, and the ground check lags by one frame, so the number of frames between
// steps matters. Limits that apply once per stay in the air are tested by pressing again before
// landing, and some tests then land to see them lifted.
class PlayerActions : public RunFixture {
protected:
    void SetUp() override {
        startRun();
        untilGrounded();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // character still in the air.
        ASSERT_TRUE(player().grounded);
    }
    MissionManager& missions() { return game.find<MissionManager>("MissionManager"); }
    // A press held for a few frames, as a finger or a key is: a release in the very next frame
    // still finds the character on the ground (the ground check is the previous frame's).
    void hold(const char* key, int frames = 4) {
        game.keyDown(key);
        game.frames(frames);
        game.keyUp(key);
        game.frames(1);
    }
    // Jumps and rises clear of the ground.
    void jumpAndRise() {
        hold("C");
        ASSERT_FALSE(player().grounded);
    }
    // Any amount can be set, not just a full bar, such as exactly the price of an action. The
    // value goes both to the player and to the energy manager so that the two agree, and with
    // regeneration at 0 only costs can change it.
    void fillEnergy(float e) {
        player().currentEnergy = e;
        game.find<EnergyManager>("EnergyManager").setValues(e, 0, player().playerFullEnergy);
        game.find<EnergyManager>("EnergyManager").energyRegen = 0;
    }
    std::vector<int> missionIds() {
        std::vector<int> ids;
        for (auto& r : missions().reports) ids.push_back(r.number);
        return ids;
    }
};

TEST_F(PlayerActions, JumpCounterAllowsOneDoubleJumpPerStayInTheAir) {
    fillEnergy(100);
    // Cleared after the setup, so the list compared at the end holds only what the jumps report.
    missions().reports.clear();
    jumpAndRise();
    EXPECT_EQ(player().canDoubleJump, 1) << "the release of the ground jump counts";
    EXPECT_FLOAT_EQ(player().currentEnergy, 100) << "a ground jump is free";
    hold("C", 2);
    EXPECT_FLOAT_EQ(player().currentEnergy, 100 - player().doubleJumpEnergy);
    EXPECT_GT(body().velocity().y, 10) << "the double jump gives the jump velocity again";
    EXPECT_FALSE(player().jumpBtn->interactable());
    EXPECT_FALSE(missions().doubleJumpNoFlag);
    const float afterDouble = player().currentEnergy;
    // The third press still moves the counter on to 3, but it takes no energy. Only landing brings
    // the counter back to 0 and makes the button usable again.
    hold("C", 2);
    EXPECT_EQ(player().canDoubleJump, 3);
    EXPECT_FLOAT_EQ(player().currentEnergy, afterDouble) << "a third press does nothing";
    untilGrounded(4);
    game.frames(1);
    EXPECT_EQ(player().canDoubleJump, 0);
    EXPECT_TRUE(player().jumpBtn->interactable());
    // Two reports for the ground jump and two for the double jump; the refused third press adds
    // none.
    EXPECT_EQ(missionIds(), (std::vector<int>{37, 8, 38, 9}));
}

// Two different comparisons meet at the exact cost. With a cost of 10 and an energy of 10, the
// warning stays hidden because 10 is not below 10, yet the jump is refused because 10 is not above
// 10. At 9.5 the warning shows.
TEST_F(PlayerActions, EnergyComparisonsAreStrict) {
    // The jump comes before the energy is set, so that the press tested next is a double jump,
    // which costs energy, and not a free one from the ground.
    jumpAndRise();
    fillEnergy(player().doubleJumpEnergy);
    game.frames(1);
    EXPECT_FALSE(player().jumpNoMana->shownSelf()) << "exactly the cost is not 'too little'";
    game.tap("C");
    game.frames(2);
    EXPECT_FLOAT_EQ(player().currentEnergy, player().doubleJumpEnergy) << "exactly the cost is refused";
    fillEnergy(player().doubleJumpEnergy - 0.5f);
    game.frames(1);
    EXPECT_TRUE(player().jumpNoMana->shownSelf());
}

TEST_F(PlayerActions, RunningOffAnEdgeGivesAFreeGroundTypeJump) {
    // Lift the character off the ground without a jump press: as if it ran off an edge.
    body().setVelocity({body().velocity().x, 2});
    player().object().translate({0, 1.0f, 0});
    game.frames(3);
    ASSERT_FALSE(player().grounded);
    fillEnergy(50);
    game.tap("C");
    game.frames(2);
    EXPECT_FLOAT_EQ(player().currentEnergy, 50) << "the first press in the air is a free ground jump";
    EXPECT_EQ(player().canDoubleJump, 1);
    // The free jump has been used by the first press, so this one is a double jump and is paid
    // for.
    game.tap("C");
    game.frames(2);
    EXPECT_FLOAT_EQ(player().currentEnergy, 50 - player().doubleJumpEnergy);
}

// The on-screen button makes the drop and the key then tries to repeat it, which shows that both
// share one limit. Landing lifts it.
TEST_F(PlayerActions, InstantDropOncePerStayInTheAirFromButtonAndKeyAlike) {
    fillEnergy(100);
    jumpAndRise();
    game.press("Drop");
    game.frames(1);
    game.release("Drop");
    game.frames(1);
    EXPECT_FLOAT_EQ(player().currentEnergy, 100 - player().dropEnergy);
    EXPECT_LT(body().velocity().y, 0);
    EXPECT_FALSE(player().dropBtn->interactable());
    game.tap("X");
    game.frames(2);
    EXPECT_FLOAT_EQ(player().currentEnergy, 100 - player().dropEnergy) << "the key is refused too";
    untilGrounded(3);
    game.frames(1);
    EXPECT_TRUE(player().dropBtn->interactable());
}

TEST_F(PlayerActions, DropThroughWorksOnlyOnUpperLanePlatforms) {
    // On the starting platform (the floor lane) the drop key never drops through.
    game.frames(5);
    ASSERT_NE(player().platformDropCollider, nullptr);
    EXPECT_EQ(player().platformDropCollider->tag(), "Floor");
    game.tap("X");
    game.frames(2);
    EXPECT_TRUE(player().platformDropCollider->enabled());
    EXPECT_TRUE(player().grounded);

    // Marked as a first-lane platform, the one underfoot turns its collider off for 0.5 s.
    Collider2D* under = player().platformDropCollider;
    // The tag alone decides whether a platform can be dropped through, so renaming the starting
    // platform is enough and no upper lane has to be reached.
    under->object().tag = "First";
    game.tap("X");
    game.frames(2);
    EXPECT_FALSE(under->enabled());
    // Together with the two frames already run, this is just past the 0.5 s for which the collider
    // stays off.
    game.seconds(0.5);
    EXPECT_TRUE(under->enabled());
    under->object().tag = "Floor";
}

TEST_F(PlayerActions, DashIsInvisibleFastAndWeightlessThenImmune) {
    fillEnergy(100);
    game.tap("D");
    game.frames(2);
    PlayerController& p = player();
    EXPECT_TRUE(p.dashFlag);
    EXPECT_FALSE(p.box()->enabled());
    EXPECT_FLOAT_EQ(body().gravityScale(), 0);
    EXPECT_FLOAT_EQ(body().velocity().x, p.dashForce);
    EXPECT_FLOAT_EQ(body().velocity().y, 0);
    EXPECT_FLOAT_EQ(p.currentEnergy, 100 - p.dashEnergy);
    // One body part stands for the whole figure. Its alpha goes from 0 during the dash to 0.5
    // while immune and back to 1 afterwards.
    auto* part = p.playerAnimator->object().getInChildren<SpriteRenderer>();
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->color.a, 0) << "invisible while dashing";
    EXPECT_TRUE(p.dashCDSecTimerText->object().shownSelf());
    EXPECT_FALSE(p.dashBtn->interactable());

    // The extra 0.05 s carries the check past the end of the dash but leaves it inside the immune
    // time that follows.
    game.seconds(p.dashTimeSec + 0.05);
    EXPECT_FALSE(p.dashFlag);
    EXPECT_TRUE(p.box()->enabled());
    EXPECT_TRUE(p.playerTransFlag) << "immune after the dash";
    EXPECT_FLOAT_EQ(part->color.a, 0.5f);
    EXPECT_TRUE(p.immuneFloor->shownSelf());
    // The remaining cooldown is cut to whole seconds, so 4.7 shows as "4".
    EXPECT_EQ(p.dashCDSecTimerText->text(), std::to_string(int(std::floor(p.dashCDSecTimer))));

    game.seconds(p.immuneTimeSec);
    EXPECT_FALSE(p.playerTransFlag);
    EXPECT_FLOAT_EQ(part->color.a, 1);
    EXPECT_FALSE(p.immuneFloor->shownSelf());
}

TEST_F(PlayerActions, DashIsRefusedDuringCooldownInAPitAndWhileGhost) {
    fillEnergy(100);
    game.tap("D");
    // The first dash has to be over by now. Otherwise its own flag would still be up and look like
    // a second dash that was accepted.
    game.seconds(0.6);
    const float e = player().currentEnergy;
    game.tap("D");
    game.frames(2);
    EXPECT_FALSE(player().dashFlag) << "cooldown";
    EXPECT_FLOAT_EQ(player().currentEnergy, e);

    game.seconds(player().dashCDSec);
    // Shows that the cooldown has ended, so the refusal that follows can only be due to the ghost.
    EXPECT_TRUE(player().dashBtn->interactable());
    player().ghostFlag = true;
    game.tap("D");
    game.frames(2);
    EXPECT_FALSE(player().dashFlag) << "ghost";
    player().ghostFlag = false;

    // At or below the start height minus 0.1 (in a pit) the dash is refused.
    body().setGravityScale(0);
    body().setVelocity({0, 0});
    player().object().setPosition({player().object().position().x, player().maxToDash - 2, 0});
    game.frames(1);
    ASSERT_LE(player().object().position().y, player().maxToDash);
    game.tap("D");
    game.frames(1);
    EXPECT_FALSE(player().dashFlag) << "too low";
}

TEST_F(PlayerActions, ParachuteCostsOncePerStayInTheAirAndGlides) {
    fillEnergy(100);
    jumpAndRise();
    game.tap("F");
    game.frames(2);
    EXPECT_TRUE(player().parachuteFlag);
    EXPECT_TRUE(player().parachuteObject->shownSelf());
    EXPECT_FLOAT_EQ(player().currentEnergy, 100 - player().parachuteEnergyCode);
    game.tap("F");
    game.frames(2);
    EXPECT_FALSE(player().parachuteFlag) << "pressing again closes it";
    game.tap("F");
    game.frames(2);
    EXPECT_TRUE(player().parachuteFlag);
    EXPECT_FLOAT_EQ(player().currentEnergy, 100 - player().parachuteEnergyCode) << "reopening is free";
    game.seconds(1.0);
    EXPECT_NEAR(body().velocity().y, -player().parachuteForceSG(), 0.2f) << "glides at the sink speed";
    EXPECT_FLOAT_EQ(body().velocity().x, player().moveSpeed);
    // Glide down onto the starting platform.
    player().object().setPosition({player().playerControllerStart.x - 2, player().playerControllerStart.y + 0.4f, 0});
    untilGrounded(3);
    game.frames(1);
    EXPECT_FALSE(player().parachuteFlag) << "landing closes it";
    // The first opening takes the full price, after which reopening is free until the landing puts
    // parachuteEnergy back to parachuteEnergyCode.
    EXPECT_FLOAT_EQ(player().parachuteEnergy, player().parachuteEnergyCode) << "and restores the cost";
}

TEST_F(PlayerActions, OnScreenButtonsAndKeysShareTheActions) {
    fillEnergy(100);
    game.press("Jump");
    game.frames(4);
    game.release("Jump");
    game.frames(2);
    EXPECT_FALSE(player().grounded);
    EXPECT_EQ(player().canDoubleJump, 1);
    // The jump button changes its picture once the ground jump is used, and the parachute button
    // does so while the parachute is open.
    EXPECT_EQ(player().jumpBtn->object().get<UiImage>()->sprite, player().jumpTwoSprite);
    game.press("Parachute");
    game.frames(1);
    game.release("Parachute");
    game.frames(1);
    EXPECT_TRUE(player().parachuteFlag);
    EXPECT_EQ(player().parachuteBtn->object().get<UiImage>()->sprite, player().parachuteActiveSprite);
}

// Both keys must pause in the same way, and a second press while paused must not close the screen
// again. The loop undoes the pause by hand, because the second key needs a running run to act on.
TEST_F(PlayerActions, EscapeAndVPauseARunningRunOnly) {
    for (const char* key : {"Escape", "V"}) {
        game.tap(key);
        game.frames(1);
        EXPECT_FALSE(player().runningSG()) << key;
        EXPECT_EQ(game.scene().time().timeScale, 0) << key;
        EXPECT_TRUE(game.object("pauseUI").shownSelf()) << key;
        // Paused: the keys do nothing more.
        game.tap(key);
        game.frames(1);
        EXPECT_TRUE(game.object("pauseUI").shownSelf());
        // Back to running for the next key (the resume screen comes later).
        game.object("pauseUI").hide();
        game.scene().time().timeScale = 1;
        player().runningSG(true);
    }
}

}  // namespace
}  // namespace lm
