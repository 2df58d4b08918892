// The tutorial, driven as a player drives it: a fresh data folder opens it by itself; each lesson's
// card waits for its action (the course frozen at the top of the jump for the moves made in the
// air) and closes when the tutorial's character does it, by the button or by its key; it pauses on
// unscaled time, restarts and is left; the first leaving opens the looks screen once and the
// first-launch flag holds across a relaunch; the title screen's door opens it again; and the
// built-in player takes it like a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "platform/art_library.h"
#include "platform/body2d.h"
#include "platform/presentation.h"
#include "platform/camera.h"
#include "platform/prefs_store.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/customize_menu.h"
#include "progression/mission_manager.h"
#include "screens/main_menu.h"
#include "support/game_harness.h"
#include "tutorial/game_manager_tut.h"
#include "tutorial/player_controller_tut.h"
#include "tutorial/tutorial_dialog.h"
#include "tutorial/tutorial_menu.h"

namespace lm {
namespace {

// The course's standing heights: the character's centre on the floor, first and second lane.
constexpr float kOnFloor = 497.72f, kOnFirst = 501.22f, kOnSecond = 504.72f;

// Passing plain HarnessOptions instead gives a launch at the title screen, which is what
// TutorialDoor does.
HarnessOptions firstLaunch() {
    HarnessOptions o;
    o.firstLaunch = true;
    return o;
}

// The lesson helpers form a chain: each expects the card its predecessor waited for and returns
// once the next one is up. An ASSERT inside a helper returns from that helper alone, so the test
// body goes on after the failure is recorded, and the first failure in the output is the one to
// read.
class Tutorial : public ::testing::Test {
protected:
    explicit Tutorial(HarnessOptions options = firstLaunch()) : game(std::move(options)) {}

    GameHarness game;

    // These look their object up by name on each call and keep nothing, so a test can go on using
    // them after game.relaunch().
    PlayerControllerTut& tut() { return game.find<PlayerControllerTut>("PlayerControllerTut"); }
    GameManagerTut& lessons() { return game.find<GameManagerTut>("GameManagerTut"); }
    MainMenu& title() { return game.find<MainMenu>("MainMenu"); }
    bool up(const char* name) { return game.object(name).active(); }
    float y() { return tut().object().position().y; }
    float vy() { return tut().body()->velocity().y; }
    float timeScale() { return game.scene().time().timeScale; }
    // The handler has taken effect by the time this returns, so tests check its results without
    // stepping a frame. A refused click fails the test here; where a refusal is the expected
    // result, call game.click directly.
    void click(const char* handler) {
        auto done = game.click(handler);
        ASSERT_TRUE(done) << done.reason;
    }
    // Frames until `what` holds, at most `seconds` of unscaled time; whether it came.
    bool waitFor(const std::function<bool()>& what, double seconds) {
        // Counts frames at 60 a second, so it also runs out while the time scale is 0: 2 seconds
        // is at most 120 frames. The condition is tried before the first frame, so one that
        // already holds costs none, and it is called once more for the result, so it must have no
        // side effects.
        for (int i = 0; i < int(seconds * 60) && !what(); ++i) game.frames(1);
        return what();
    }
    // Frames until the character stands at `height`; whether it got there.
    bool landOn(float height) {
        // Height alone is not enough, since a jump passes the same heights in the air; grounded
        // rules that out. The lanes are 3.5 apart, so a tolerance of 0.05 cannot take one for
        // another.
        return waitFor([&] { return tut().grounded && std::abs(y() - height) < 0.05f; }, 2);
    }
    // The first launch's tutorial, running with its first card up.
    void toFirstLesson() {
        // The tutorial opens about a second after the launch and the card follows a second later,
        // so 3 seconds leaves room to spare.
        ASSERT_TRUE(waitFor([&] { return up("singleJumpDialog"); }, 3));
    }
    // Jump onto the first lane, then take the double jump up to the second.
    void jumpLesson() {
        click("PlayerControllerTut.jumpBtnClick");
        ASSERT_TRUE(waitFor([&] { return up("doubleJumpDialog"); }, 2));
    }
    // Two presses of the same button: the first leaves the floor, and the second is held back
    // until the time scale is 0, the moment at which the lesson asks for it.
    void doubleJumpLesson() {
        ASSERT_TRUE(landOn(kOnFloor));  // on the floor again: the first lane went with the card
        click("PlayerControllerTut.jumpBtnClick");
        ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
        click("PlayerControllerTut.jumpBtnClick");
        ASSERT_TRUE(waitFor([&] { return up("dropDialog"); }, 3));
    }
    // Starts on the second lane, where the double jump ended. The move is made standing, so there
    // is no freeze to wait for.
    void dropLesson() {
        click("PlayerControllerTut.dropBtnClick");
        ASSERT_TRUE(waitFor([&] { return up("insDropDialog"); }, 3));
    }
    // The character may still be falling from the drop when this card opens, hence the wait for
    // the floor. The drop button is pressed only in the frozen jump, which is what makes it the
    // instant drop.
    void insDropLesson() {
        ASSERT_TRUE(landOn(kOnFloor));
        click("PlayerControllerTut.jumpBtnClick");
        ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
        click("PlayerControllerTut.dropBtnClick");
        ASSERT_TRUE(waitFor([&] { return up("dashDialog"); }, 3));
    }
    // Made on the run, with neither a jump nor a freeze.
    void dashLesson() {
        click("PlayerControllerTut.dashBtnClick");
        ASSERT_TRUE(waitFor([&] { return up("parachuteDialog"); }, 3));
    }
    // Same shape as the instant drop: land, jump, wait for the freeze, then press the lesson's
    // button. It leaves the finish card up.
    void parachuteLesson() {
        ASSERT_TRUE(landOn(kOnFloor));
        click("PlayerControllerTut.jumpBtnClick");
        ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
        click("PlayerControllerTut.parachuteBtnClick");
        ASSERT_TRUE(waitFor([&] { return up("finishDialog"); }, 3));
    }
    // The order is fixed, because each lesson starts where the one before it left the character
    // and the cards.
    void allLessons() {
        toFirstLesson();
        jumpLesson();
        doubleJumpLesson();
        dropLesson();
        insDropLesson();
        dashLesson();
        parachuteLesson();
    }
    // Whether the button shows that picture.
    bool shows(const char* button, const char* sprite) {
        return game.object(button).get<UiImage>()->sprite == game.scene().service<ArtLibrary>()->find(sprite);
    }
    // Counts over all the dialogs, the finish card included, so a result of 1 also shows that no
    // earlier card was left open.
    int openCards() {
        int n = 0;
        for (SceneObject* d : lessons().dialogs()) n += d->active() ? 1 : 0;
        return n;
    }
};

// ---------------------------------------------------------------- opening

TEST_F(Tutorial, AFreshDataFolderOpensItByItselfASecondAfterTheLaunch) {
    // 0.9 s and then 1.15 s bracket the one-second delay, so opening too early fails as surely as
    // opening too late.
    game.seconds(0.9);
    EXPECT_FALSE(up("tutorialControlUI"));
    EXPECT_TRUE(title().mainCamera->enabled);
    game.seconds(0.25);
    EXPECT_TRUE(up("TutorialAll"));
    EXPECT_TRUE(up("tutorialControlUI")) << "the run starts without a click: no start screen";
    EXPECT_FALSE(up("tutorialUI"));
    EXPECT_FALSE(title().mainCamera->enabled);
    EXPECT_TRUE(title().mainCameraTut->enabled);
    EXPECT_FALSE(up("mainUI"));
    EXPECT_FALSE(up("scoreUI"));
    EXPECT_FALSE(game.find<MissionManager>("MissionManager").missionUI->active());
    EXPECT_FALSE(up("loadingUI"));
    EXPECT_FALSE(tut().runningSG());
    // Now 1.65 s after the launch: past the half second before the run, but short of the full
    // second before the card, so no card may be open yet.
    game.seconds(0.5);
    EXPECT_TRUE(tut().runningSG()) << "half a second after the start";
    EXPECT_GT(tut().body()->velocity().x, 0);
    EXPECT_EQ(openCards(), 0);
    game.seconds(0.5);
    EXPECT_TRUE(up("singleJumpDialog")) << "the first card a second after the start";
    EXPECT_TRUE(up("tutJumpBtn"));
    EXPECT_TRUE(up("jumpPS"));
    EXPECT_FALSE(up("tutDropBtn"));
}

// ---------------------------------------------------------------- the lessons

TEST_F(Tutorial, EachCardWaitsForItsActionAndClosesWhenItIsDone) {
    // Plays the whole course once with checks between the steps, so it presses keys and buttons
    // itself instead of using the lesson helpers.
    toFirstLesson();
    // Nothing but the asked action closes a card: the run goes on under it.
    game.seconds(3);
    EXPECT_TRUE(up("singleJumpDialog"));
    EXPECT_NEAR(y(), kOnFloor, 0.05f);
    // Calls the harness directly because the click must be refused; the fixture's click() would
    // report that as a failure.
    EXPECT_FALSE(game.click("PlayerControllerTut.dropBtnClick")) << "only the lesson's button is out";
    click("PlayerControllerTut.jumpBtnClick");
    EXPECT_FALSE(up("singleJumpDialog"));
    EXPECT_FALSE(up("jumpPS"));
    EXPECT_FALSE(game.object("tutJumpBtn").get<UiButton>()->interactable());
    // Long enough to land, yet short of the 1.5 s at which the next card opens and takes the first
    // lane away. A longer wait would find the character back on the floor.
    game.seconds(1.2);
    EXPECT_NEAR(y(), kOnFirst, 0.05f) << "the jump rises through the first lane and lands on it";

    ASSERT_TRUE(waitFor([&] { return up("doubleJumpDialog"); }, 1));
    EXPECT_TRUE(landOn(kOnFloor)) << "the first lane went: the second is the goal now";
    click("PlayerControllerTut.jumpBtnClick");
    // Three frames are 0.05 s, so the character is still rising.
    game.frames(3);
    EXPECT_EQ(timeScale(), 1) << "the freeze waits for the top of the jump";
    EXPECT_TRUE(lessons().doubleJumpFlag);
    EXPECT_FALSE(up("jumpPS"));
    ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
    EXPECT_LE(vy(), 0);
    EXPECT_TRUE(up("jumpPS"));
    EXPECT_TRUE(shows("tutJumpBtn", "hud/btn_jump_two")) << "in the air the button offers the double jump";
    // The heights are compared exactly further down: with the time scale at 0 nothing may move,
    // not even by a rounding step.
    const float top = y();
    game.seconds(2);  // unscaled time goes by; the course stands still
    EXPECT_EQ(y(), top);
    EXPECT_TRUE(up("doubleJumpDialog"));
    game.tap("C");  // the key does what the button does
    // A tap needs frames to be read, unlike click(), which has acted when it returns.
    game.frames(2);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(lessons().doubleJumpFlag);
    EXPECT_FALSE(up("doubleJumpDialog"));
    // The character hung at the top with no upward speed, so rising now can only come from the
    // second jump.
    EXPECT_GT(vy(), 0);

    ASSERT_TRUE(waitFor([&] { return up("dropDialog"); }, 3));
    EXPECT_NEAR(y(), kOnSecond, 0.05f);
    game.tap("C");  // the jump is not this lesson's
    game.frames(3);
    EXPECT_NEAR(y(), kOnSecond, 0.05f);
    game.tap("X");
    game.frames(2);
    EXPECT_FALSE(up("dropDialog"));
    // Time for the whole fall of 7 units, from 504.72 to 497.72. Ending on the floor also shows
    // that the first lane does not catch the character on the way.
    game.seconds(1.5);
    EXPECT_NEAR(y(), kOnFloor, 0.05f) << "dropped through the second lane";

    ASSERT_TRUE(waitFor([&] { return up("insDropDialog"); }, 1));
    game.tap("C");
    ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
    EXPECT_TRUE(up("dropPS"));
    EXPECT_TRUE(lessons().insDropFlag);
    EXPECT_TRUE(shows("tutDropBtn", "hud/btn_drop_inst"));
    EXPECT_TRUE(game.object("tutDropBtn").get<UiButton>()->interactable());
    EXPECT_FALSE(game.object("tutJumpBtn").get<UiButton>()->interactable()) << "only the lesson's button";
    game.tap("X");
    game.frames(2);
    EXPECT_FALSE(up("insDropDialog"));
    EXPECT_LT(vy(), -20) << "the instant drop";

    ASSERT_TRUE(waitFor([&] { return up("dashDialog"); }, 3));
    game.tap("D");
    game.frames(2);
    EXPECT_FALSE(up("dashDialog"));
    EXPECT_TRUE(tut().dashFlag);
    game.seconds(0.5);
    EXPECT_FALSE(tut().dashFlag);
    std::vector<SpriteRenderer*> look;
    game.object("PlayerAnimatorTut").getAllInChildren(look);
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(look.empty());
    for (const SpriteRenderer* r : look) EXPECT_EQ(r->color.a, 1) << "opaque again right after the dash";

    ASSERT_TRUE(waitFor([&] { return up("parachuteDialog"); }, 3));
    EXPECT_TRUE(up("tutParachuteBtn"));
    game.tap("C");
    ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
    EXPECT_TRUE(up("parachutePS"));
    game.tap("F");
    game.frames(2);
    EXPECT_FALSE(up("parachuteDialog"));
    EXPECT_TRUE(tut().parachuteFlag);
    EXPECT_TRUE(tut().parachuteObject->active());
    game.seconds(0.5);
    EXPECT_GT(vy(), -2) << "gliding down";

    ASSERT_TRUE(waitFor([&] { return up("finishDialog"); }, 3));
    // Cards are numbered from 0: single jump 0, double jump 1, drop 2, instant drop 3, dash 4,
    // parachute 5, finish 6.
    EXPECT_EQ(lessons().dialogNumber, 6);
    game.seconds(5);
    EXPECT_TRUE(up("finishDialog")) << "the last card stays until the player leaves";
    EXPECT_EQ(openCards(), 1);
    EXPECT_FALSE(tut().parachuteFlag) << "closed on landing";
}

// The two waits add up to 1.45 s and 1.55 s after the click, which pins the delay between cards to
// about a second and a half.
TEST_F(Tutorial, EachCardOpensAMomentAfterThePreviousOneWasDone) {
    toFirstLesson();
    click("PlayerControllerTut.jumpBtnClick");
    game.seconds(1.45);
    EXPECT_FALSE(up("doubleJumpDialog"));
    game.seconds(0.1);
    EXPECT_TRUE(up("doubleJumpDialog"));
    EXPECT_EQ(lessons().dialogNumber, 1);
}

// The floor holds: a drop there teaches the move without sending the character out of the course.
TEST_F(Tutorial, ADropOnTheFloorLaneClosesTheLessonAndKeepsTheCharacterOnIt) {
    toFirstLesson();
    jumpLesson();
    ASSERT_TRUE(landOn(kOnFloor));
    // Miss the second lane: only a single jump, landing on the floor again.
    click("PlayerControllerTut.jumpBtnClick");
    ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
    // The double jump is made here too, since the drop card follows it; the short landing is
    // staged afterwards by taking the second lane away.
    click("PlayerControllerTut.jumpBtnClick");
    ASSERT_TRUE(waitFor([&] { return up("dropDialog"); }, 3));
    lessons().disablePlat(2);  // as if the jump had fallen short
    game.seconds(1.5);
    // An ASSERT, because a drop from anywhere but the floor would make the checks below say
    // nothing about the floor.
    ASSERT_NEAR(y(), kOnFloor, 0.05f);
    click("PlayerControllerTut.dropBtnClick");
    EXPECT_FALSE(up("dropDialog"));
    // The same 1.5 s that a drop from the second lane gets to reach the floor, so a floor that let
    // the character through would show by now.
    game.seconds(1.5);
    EXPECT_NEAR(y(), kOnFloor, 0.05f);
}

// ---------------------------------------------------------------- pause, restart, leave

TEST_F(Tutorial, PausesByKeyOrButtonOnUnscaledTimeAndTheBackKeyResumes) {
    toFirstLesson();
    // The second pass relies on the first one ending with the course running again.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "back key" : "pause button");
        if (byKey)
            game.tap("Escape");
        else
            click("PlayerControllerTut.pauseRun");
        game.frames(1);
        EXPECT_TRUE(up("tutorialPauseUI"));
        EXPECT_EQ(timeScale(), 0);
        EXPECT_FALSE(tut().runningSG());
        // The run moves along x, so an unchanged x over a second shows that the course really
        // stands still.
        const float x = tut().object().position().x;
        game.seconds(1);
        EXPECT_EQ(tut().object().position().x, x);
        EXPECT_TRUE(up("tutorialPauseUI")) << "the pausing press does not resume too";
        game.tap("Escape");
        game.frames(1);
        EXPECT_TRUE(game.find<TutorialPauseMenu>("TutorialPauseMenu").resumeFlag);
        // Resuming by key waits 0.02 s. One frame is about 0.017 s and not enough, so the menu is
        // still up with resumeFlag set; two frames are about 0.033 s. Counted on scaled time, this
        // wait would never end, because the time scale is 0 until it does.
        game.frames(2);  // 0.02 s of unscaled time, though the game stands still
        EXPECT_FALSE(up("tutorialPauseUI"));
        EXPECT_EQ(timeScale(), 1);
        EXPECT_TRUE(tut().runningSG());
    }
    click("PlayerControllerTut.pauseRun");
    game.frames(1);
    click("TutorialPauseMenu.resumeBtn");
    // The resume button takes effect within the click, without the key's short wait.
    EXPECT_TRUE(tut().runningSG());
    EXPECT_TRUE(up("singleJumpDialog"));
}

// The hint on the button breathes on unscaled time: it keeps moving while the course is frozen.
TEST_F(Tutorial, TheHintBreathesWhileTheCourseIsFrozen) {
    toFirstLesson();
    jumpLesson();
    ASSERT_TRUE(landOn(kOnFloor));
    click("PlayerControllerTut.jumpBtnClick");
    ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
    const UiImage& glow = *game.object("jumpPS").get<UiImage>();
    float least = glow.color.a, most = glow.color.a;
    // Samples a full second, frame by frame, and keeps the extremes, so the check does not depend
    // on where in its swing the glow was when the freeze began.
    for (int i = 0; i < 60; ++i) {
        game.frames(1);
        least = std::min(least, glow.color.a);
        most = std::max(most, glow.color.a);
    }
    EXPECT_EQ(timeScale(), 0);
    EXPECT_GT(most - least, 0.3f);
}

TEST_F(Tutorial, GoingToTheBackgroundPausesItAndOnlyIt) {
    Presentation* p = game.scene().service<Presentation>();
    // An ASSERT, because calling through a null service or an unset handler would bring the test
    // program down instead of failing one test.
    ASSERT_TRUE(p && p->onAppPause);
    toFirstLesson();
    p->onAppPause();
    EXPECT_TRUE(up("tutorialPauseUI"));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_FALSE(up("pauseUI")) << "the run's pause screen stays shut";
    EXPECT_TRUE(shows("tutJumpBtn", "hud/btn_jump_one"));
}

// The pause and the lesson's freeze both use the time scale, so resuming must not simply leave it
// at 1: the character would fall before the player could make the second jump.
TEST_F(Tutorial, PausedDuringAFreezeItFreezesAgainOnResuming) {
    toFirstLesson();
    jumpLesson();
    ASSERT_TRUE(landOn(kOnFloor));
    click("PlayerControllerTut.jumpBtnClick");
    ASSERT_TRUE(waitFor([&] { return timeScale() == 0; }, 2));
    const float top = y();
    click("PlayerControllerTut.pauseRun");
    game.frames(1);
    click("TutorialPauseMenu.resumeBtn");
    game.frames(2);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_NEAR(y(), top, 0.05f) << "a frame of the course at most";
    // The press still counts as the double jump and closes its card, so the pause did not lose the
    // lesson's place.
    click("PlayerControllerTut.jumpBtnClick");
    EXPECT_FALSE(up("doubleJumpDialog"));
}

// Restarts from the third lesson, where the card number, the second lane and the drop button all
// differ from the start, so anything left over shows in the checks.
TEST_F(Tutorial, RestartHidesEveryCardAndBeginsAgainWithTheJump) {
    toFirstLesson();
    jumpLesson();
    doubleJumpLesson();
    ASSERT_TRUE(up("dropDialog"));
    click("PlayerControllerTut.pauseRun");
    game.frames(1);
    click("TutorialPauseMenu.restartBtn");
    // Everything up to the wait is checked without a frame in between: the restart is complete
    // when the click returns.
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(up("tutorialPauseUI"));
    EXPECT_EQ(openCards(), 0);
    EXPECT_EQ(lessons().dialogNumber, 0);
    EXPECT_FALSE(up("tutDropBtn"));
    EXPECT_FALSE(up("TutSecondLane"));
    EXPECT_NEAR(tut().object().position().x, 0, 0.01f);
    EXPECT_NEAR(y(), kOnFloor, 0.05f);
    EXPECT_FALSE(tut().runningSG());
    // The start delays apply again: running after half a second, the first card after a full one.
    game.seconds(0.55);
    EXPECT_TRUE(tut().runningSG());
    game.seconds(0.5);
    EXPECT_TRUE(up("singleJumpDialog"));
    EXPECT_EQ(openCards(), 1);
    jumpLesson();  // and the lessons go on from there
}

TEST_F(Tutorial, LeavingTheFirstTimeOpensTheLooksOnceAndTheFlagHoldsAcrossARelaunch) {
    allLessons();
    // Leaving goes through the pause menu's exit handler although the course is not paused.
    click("TutorialPauseMenu.exitBtn");  // the last card's way on
    EXPECT_FALSE(up("TutorialAll"));
    EXPECT_FALSE(up("tutorialControlUI"));
    EXPECT_TRUE(title().mainCamera->enabled);
    EXPECT_FALSE(title().mainCameraTut->enabled);
    EXPECT_TRUE(up("customizeUI")) << "the first leaving opens the looks screen";
    EXPECT_TRUE(up("scoreUI"));
    EXPECT_FALSE(title().firstTimeAppOpen);
    // The fallback "?" makes a key that was never written fail here instead of passing for a
    // stored value. The check above covers the value in memory, this one the value the next launch
    // reads.
    EXPECT_EQ(game.prefs().getString(keys::firstTimeAppOpen, "?"), "False");
    click("CustomizeMenu.exitBtn");
    EXPECT_TRUE(up("mainUI"));
    EXPECT_TRUE(game.find<MissionManager>("MissionManager").missionUI->active());

    // Through the door a second time: the lessons again, and leaving goes straight to the title.
    click("MainMenu.tutorialBtn");
    EXPECT_TRUE(up("tutorialUI"));
    EXPECT_FALSE(up("mainUI"));
    click("TutorialMenu.startBtn");
    EXPECT_FALSE(up("tutorialUI"));
    ASSERT_TRUE(waitFor([&] { return up("singleJumpDialog"); }, 2));
    click("PlayerControllerTut.pauseRun");
    game.frames(1);
    click("TutorialPauseMenu.exitBtn");
    EXPECT_FALSE(up("customizeUI"));
    EXPECT_TRUE(up("mainUI"));

    game.relaunch();
    // More than twice the second after which a first launch opens the tutorial, so a flag that did
    // not hold would show.
    game.seconds(2.5);
    EXPECT_TRUE(up("mainUI")) << "later launches start at the title screen";
    EXPECT_FALSE(up("TutorialAll"));
    EXPECT_TRUE(title().mainCamera->enabled);
    EXPECT_FALSE(title().firstTimeAppOpen);
}

// ---------------------------------------------------------------- the door and its start screen

class TutorialDoor : public Tutorial {
protected:
    // Default options, so these tests begin at the title screen and the tutorial opens only
    // through its door.
    TutorialDoor() : Tutorial(HarnessOptions{}) {}
};

TEST_F(TutorialDoor, TheTitleDoorOpensTheStartScreenWhoseBackKeyLeavesIt) {
    game.seconds(1.2);
    EXPECT_FALSE(up("TutorialAll")) << "past the first launch it stays shut";
    click("MainMenu.tutorialBtn");
    EXPECT_TRUE(up("TutorialAll"));
    EXPECT_TRUE(up("tutorialUI"));
    EXPECT_TRUE(title().mainCameraTut->enabled);
    // A run begins half a second after its start, so 2 seconds would reveal one that began without
    // the button.
    game.seconds(2);
    EXPECT_FALSE(tut().runningSG()) << "nothing starts before the start button";
    EXPECT_EQ(openCards(), 0);
    game.tap("Escape");
    // Three frames are 0.05 s, inside the tenth of a second before the screen closes; the 0.12 s
    // that follow bring it to 0.17 s, past it.
    game.frames(3);
    EXPECT_TRUE(up("tutorialUI")) << "the release leaves, a tenth of a second later";
    game.seconds(0.12);
    EXPECT_FALSE(up("tutorialUI"));
    EXPECT_FALSE(up("TutorialAll"));
    EXPECT_TRUE(up("mainUI"));
    EXPECT_FALSE(up("customizeUI"));
    EXPECT_FALSE(up("exitUI")) << "the press that left the tutorial asks nothing more";

    // Comes in a second time, to show that leaving by the back key did not spoil the door or the
    // lessons.
    click("MainMenu.tutorialBtn");
    click("TutorialMenu.startBtn");
    ASSERT_TRUE(waitFor([&] { return up("singleJumpDialog"); }, 2));
    click("PlayerControllerTut.jumpBtnClick");
    ASSERT_TRUE(waitFor([&] { return up("doubleJumpDialog"); }, 2));
}

// The card says what to press: the picture of its button and, for a keyboard, the key.
TEST_F(TutorialDoor, EveryLessonCardShowsItsTitleButtonAndKey) {
    game.frames(1);
    struct Card {
        const char* dialog;
        const char* button;
        const char* key;
    };
    // The finish card is not listed, as it asks for no move and so has no key to show. The two
    // jump lessons share a key but not a picture, and so do the two drops.
    const Card cards[] = {{"singleJumpDialog", "hud/btn_jump_one", "C"}, {"doubleJumpDialog", "hud/btn_jump_two", "C"},
                          {"dropDialog", "hud/btn_drop", "X"},        {"insDropDialog", "hud/btn_drop_inst", "X"},
                          {"dashDialog", "hud/btn_dash", "D"},        {"parachuteDialog", "hud/btn_parachute", "F"}};
    // The cards are read without opening the tutorial, so their texts and pictures must be in
    // place while they are hidden.
    for (const Card& c : cards) {
        SCOPED_TRACE(c.dialog);
        const auto& d = game.find<TutorialDialog>(c.dialog);
        EXPECT_FALSE(d.titleText->text().empty());
        EXPECT_GT(d.messageText->text().size(), 20u);
        EXPECT_EQ(d.buttonSprite, c.button);
        // The name checked above could be right with no picture behind it; this checks that the
        // image was given a sprite.
        EXPECT_GE(d.buttonPicture->sprite, 0);
        EXPECT_EQ(d.keyText->text(), c.key);
    }
    // The action buttons carry the same keys on their caps.
    for (auto [button, key] : {std::pair{"tutJumpBtn", "C"}, {"tutDropBtn", "X"}, {"tutDashBtn", "D"},
                               {"tutParachuteBtn", "F"}})
        EXPECT_EQ(game.object(button).getInChildren<UiText>()->text(), key) << button;
}

// ---------------------------------------------------------------- the built-in player

class TutorialAutoPlay : public Tutorial {
protected:
    TutorialAutoPlay() : Tutorial(autoplayHarness(1, true)) {}
};

// The test presses nothing itself: it steps frames, notes which card is up, and stops when the
// main game's character, not the tutorial's, starts running.
TEST_F(TutorialAutoPlay, TheBuiltInPlayerTakesEveryLessonThenRuns) {
    // Starting at -1 makes card 0 the only first card that counts as being in order.
    int lastCard = -1;
    bool inOrder = true;
    auto cardUp = [&] {
        for (int i = 0; i < GameManagerTut::kDialogs; ++i)
            if (lessons().dialogs()[size_t(i)]->active()) return i;
        return -1;
    };
    // At most 2400 frames, 40 seconds of play; if the run never comes, the loop ends and the
    // checks below fail.
    for (int i = 0; i < 60 * 40 && !game.find<PlayerController>("PlayerController").runningSG(); ++i) {
        game.frames(1);
        const int card = cardUp();
        // Frames between cards give -1 and are passed over, as are further frames of the same
        // card. A jump from card 0 to card 2 fails, since 2 is not 0 + 1, and inOrder then stays
        // false to the end.
        if (card >= 0 && card != lastCard) {
            inOrder = inOrder && card == lastCard + 1;
            lastCard = card;
        }
    }
    EXPECT_TRUE(inOrder);
    // Needed beside inOrder, which would also hold if no card had appeared. Together they prove
    // that every card from 0 to the last was seen.
    EXPECT_EQ(lastCard, GameManagerTut::kDialogs - 1) << "every card, the last one too";
    EXPECT_FALSE(title().firstTimeAppOpen);
    EXPECT_FALSE(up("TutorialAll"));
    EXPECT_TRUE(game.find<PlayerController>("PlayerController").runningSG()) << "and a run after the looks screen";
    // Exactly one, so the run through the tutorial is not counted as a run of the game.
    EXPECT_EQ(game.find<AutoPlayer>("AutoPlayer").runsStarted, 1);
}

}  // namespace
}  // namespace lm
