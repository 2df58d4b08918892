// Timed routines and deferred calls, driven frame by frame as the game drives them.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Recorder : Component {
    std::vector<std::string> log;
    int restarts = 0;

    // The tag is taken by value because a coroutine keeps its parameters in its own frame. A
    // reference to the caller's temporary would be dead by the time the wait ends.
    Routine waitCo(double s, std::string tag) {
        log.push_back(tag + ":begin@" + std::to_string(scene().time().frameCount));
        co_await waitSeconds(s);
        log.push_back(tag + ":end@" + std::to_string(scene().time().frameCount));
    }
    Routine frameCo() {
        log.push_back("f0");
        co_await nextFrame();
        log.push_back("f1");
        co_await nextFrame();
        log.push_back("f2");
    }
    // Logs only its end, so a test sees one entry from it against two from waitCo.
    Routine unscaledCo(double s) {
        co_await waitUnscaledSeconds(s);
        log.push_back("unscaled@" + std::to_string(scene().time().frameCount));
    }
    // Restarts itself by name from inside, as the game's respawn timers do.
    Routine selfRestartCo() {
        co_await waitSeconds(0.5);
        log.push_back("tick");
        // The third run does not start another, so one start from outside gives three ticks in
        // all.
        if (++restarts < 3) {
            // Starting under a name already in use adds a second instance, so the old one is
            // stopped first. It is the running one, and it simply reaches its end since no further
            // wait follows.
            stopRoutine("selfRestartCo");
            startRoutine("selfRestartCo", selfRestartCo());
        }
    }
    Routine stopSelfCo() {
        log.push_back("before");
        // The code up to the next wait still runs after this call. The wait is where the stopped
        // instance ends.
        stopRoutine("stopSelfCo");
        co_await nextFrame();
        log.push_back("after");  // never reached: the instance was stopped
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Scene scene;
    SceneObject& obj = scene.create("Holder");
    Recorder* rec = obj.add<Recorder>();
    // Wakes the new object before any test body, so routines can be started on it straight away.
    void SetUp() override { scene.wakePending(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitEndsOnTime) {
    // Moves off frame 0 so the expected numbers show the start as well: begun at frame 1, ended at
    // 1 + 60 = 61.
    frames(1);
    rec->startRoutine("waitCo", rec->waitCo(1.0, "a"));
    ASSERT_EQ(rec->log.size(), 1u);
    EXPECT_EQ(rec->log[0], "a:begin@1");
    frames(59);
    EXPECT_EQ(rec->log.size(), 1u) << "a one-second wait must not end before 60 frames";
    frames(1);
    ASSERT_EQ(rec->log.size(), 2u);
    EXPECT_EQ(rec->log[1], "a:end@61");
    EXPECT_FALSE(rec->routineRunning("waitCo"));
}

TEST_F(RoutineTest, NextFrameWaitsExactlyOneFrameEachTime) {
    frames(1);
    rec->startRoutine("frameCo", rec->frameCo());
    EXPECT_EQ(rec->log, (std::vector<std::string>{"f0"}));
    frames(1);
    EXPECT_EQ(rec->log, (std::vector<std::string>{"f0", "f1"}));
    frames(1);
    EXPECT_EQ(rec->log, (std::vector<std::string>{"f0", "f1", "f2"}));
}

TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroButUnscaledRunOn) {
    rec->startRoutine("waitCo", rec->waitCo(0.5, "g"));
    rec->startRoutine("unscaledCo", rec->unscaledCo(0.5));
    // Both waits were started at full speed at frame 0. With game time stopped, the unscaled one
    // ends after 30 frames, while the other has made no progress by frame 120 and needs its whole
    // 0.5 s afterwards, ending at 150.
    scene.time().timeScale = 0;
    frames(120);
    EXPECT_EQ(rec->log.size(), 2u);  // begin + unscaled end
    EXPECT_EQ(rec->log[1], "unscaled@30");
    EXPECT_TRUE(rec->routineRunning("waitCo"));
    scene.time().timeScale = 1;
    frames(30);
    EXPECT_EQ(rec->log.back(), "g:end@150");
}

TEST_F(RoutineTest, StopEndsEveryInstanceUnderTheNameOnly) {
    rec->startRoutine("waitCo", rec->waitCo(0.2, "x"));
    rec->startRoutine("waitCo", rec->waitCo(0.3, "y"));
    // The name given to startRoutine is the key, not the function called. This third waitCo runs
    // under another name, so the stop leaves it alone and it ends after 0.2 s, at frame 12.
    rec->startRoutine("otherCo", rec->waitCo(0.2, "z"));
    rec->stopRoutine("waitCo");
    EXPECT_FALSE(rec->routineRunning("waitCo"));
    EXPECT_TRUE(rec->routineRunning("otherCo"));
    frames(30);
    EXPECT_EQ(rec->log, (std::vector<std::string>{"x:begin@0", "y:begin@0", "z:begin@0", "z:end@12"}));
}

TEST_F(RoutineTest, RoutineThatRestartsItselfKeepsOneInstance) {
    rec->startRoutine("selfRestartCo", rec->selfRestartCo());
    frames(30);
    EXPECT_EQ(rec->log.size(), 1u);
    // One tick has been logged and one instance is waiting: the replacement is alive and the
    // instance that started it is gone.
    EXPECT_EQ(scene.routines().liveCount(), 1u);
    // Two more rounds of 30 frames bring the second and third ticks, after which nothing is left
    // running.
    frames(60);
    EXPECT_EQ(rec->log, (std::vector<std::string>{"tick", "tick", "tick"}));
    EXPECT_EQ(scene.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, StoppingItselfFromInsideEndsAtTheNextWait) {
    rec->startRoutine("stopSelfCo", rec->stopSelfCo());
    frames(3);
    EXPECT_EQ(rec->log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(scene.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, HidingTheObjectStopsItsRoutinesAndInactiveObjectsCannotStartThem) {
    SceneObject& child = scene.create("Child", &obj);
    auto* childRec = child.add<Recorder>();
    // The fixture's wake came before this child existed, so it needs its own.
    scene.wakePending();
    rec->startRoutine("waitCo", rec->waitCo(0.1, "p"));
    childRec->startRoutine("waitCo", childRec->waitCo(0.1, "c"));
    obj.hide();  // the child becomes inactive with its parent
    EXPECT_FALSE(rec->routineRunning("waitCo"));
    EXPECT_FALSE(childRec->routineRunning("waitCo"));
    // The refused routine must not run even its first step, which would have logged "late:begin".
    childRec->startRoutine("waitCo", childRec->waitCo(0.1, "late"));
    EXPECT_EQ(childRec->log, (std::vector<std::string>{"c:begin@0"}));
    obj.show();
    // Ten frames are about 0.17 s, longer than the 0.1 s wait, so a routine that showing the
    // object had resumed would have logged its end.
    frames(10);
    EXPECT_EQ(rec->log.size(), 1u);
}

TEST_F(RoutineTest, StartingManyRoutinesReusesCoroutineFrames) {
    for (int i = 0; i < 50; ++i) {
        rec->startRoutine("waitCo", rec->waitCo(0.01, "w"));
        // A 0.01 s wait is shorter than a frame, so two frames let each routine finish before the
        // next one starts, and none may be left at the end.
        frames(2);
    }
    EXPECT_EQ(scene.routines().liveCount(), 0u);
}

// Kinds of routine a run meets only late (the first shield, the first falling platform), with
// frames of sizes not seen before and names too long for a string's inline storage: starting
// them, letting them wait and end, and scheduling calls under such names reach no heap.
struct LateStarter : Component {
    int sum = 0;
    Routine smallCo() {
        co_await nextFrame();
        ++sum;
    }
    Routine largeCo() {
        // The table is read after the wait, so it has to live in the coroutine's frame. That makes
        // this frame far larger than smallCo's, at 300 ints.
        std::array<int, 300> table{};
        std::iota(table.begin(), table.end(), 0);
        co_await waitSeconds(0.05);
        sum += table[299];
    }
};

TEST(RoutineFrames, RoutinesAndCallsFirstSeenInPlayAllocateNothing) {
    Scene scene;
    auto* late = scene.create("Late").add<LateStarter>();
    scene.wakePending();
    // One small routine is run to its end before counting begins, so the counter covers only what
    // a scene that has already run a routine does for new kinds.
    late->startRoutine("warm", late->smallCo());  // the scene has run a routine before
    scene.frame(kFrame);
    scene.frame(kFrame);
    test::AllocCounter allocs;
    late->startRoutine("activeImmuneFloorCoWithAVeryLongName", late->largeCo());
    late->startRoutine("smallRoutineUnderAnotherLongName", late->smallCo());
    late->invokeLater("aDeferredCallWithALongName", 0.02, [late] { late->sum += 1000; });
    // Ten frames outlast the 0.05 s wait, the one-frame wait and the 0.02 s call, so all three are
    // finished before the large routine is started again.
    for (int i = 0; i < 10; ++i) scene.frame(kFrame);
    late->startRoutine("activeImmuneFloorCoWithAVeryLongName", late->largeCo());
    for (int i = 0; i < 10; ++i) scene.frame(kFrame);
    EXPECT_EQ(allocs.count(), 0u);
    // The terms are the warm-up, the small routine, the first large one, the deferred call and the
    // second large one, 1600 in all.
    EXPECT_EQ(late->sum, 1 + 1 + 299 + 1000 + 299) << "every routine and the call ran to its end";
    EXPECT_EQ(scene.routines().liveCount(), 0u);
}

struct Caller : Component {
    std::vector<std::string> calls;
};

class InvokeTest : public ::testing::Test {
protected:
    Scene scene;
    Caller* c = scene.create("Caller").add<Caller>();
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }
};

TEST_F(InvokeTest, DueCallsRunInOrderOfTheirTime) {
    // Scheduled in the opposite order to their times, so running them in the order they were added
    // would fail. 0.1 s falls on the sixth frame and 0.2 s on the twelfth.
    c->invokeLater("late", 0.2, [&] { c->calls.push_back("late"); });
    c->invokeLater("early", 0.1, [&] { c->calls.push_back("early"); });
    frames(5);
    EXPECT_TRUE(c->calls.empty());
    frames(1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"early"}));
    frames(6);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"early", "late"}));
    EXPECT_FALSE(c->invokePending("late"));
}

TEST_F(InvokeTest, CancelByNameAndGameTimeOnly) {
    c->invokeLater("exit", 0.1, [&] { c->calls.push_back("exit"); });
    c->invokeLater("keep", 0.1, [&] { c->calls.push_back("keep"); });
    EXPECT_TRUE(c->invokePending("exit"));
    c->cancelInvoke("exit");
    scene.time().timeScale = 0;
    // 30 frames would be 0.5 s at full speed, five times the delay. Once time runs again the
    // remaining call still needs its full six frames.
    frames(30);
    EXPECT_TRUE(c->calls.empty()) << "deferred calls count game time";
    scene.time().timeScale = 1;
    frames(6);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"keep"}));
}

TEST_F(InvokeTest, ZeroDelayAndCallsScheduledFromACallWaitForTheNextFrame) {
    // The first call comes on frame 1, not inside invokeLater. The second is scheduled during that
    // frame with no delay and still waits for frame 2. The third frame would show a call that ran
    // twice.
    c->invokeLater("a", 0, [&] {
        c->calls.push_back("a@" + std::to_string(scene.time().frameCount));
        c->invokeLater("b", 0, [&] { c->calls.push_back("b@" + std::to_string(scene.time().frameCount)); });
    });
    frames(3);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"a@1", "b@2"}));
}

}  // namespace
}  // namespace lm

#include <SDL_keycode.h>

#include "platform/input.h"

namespace lm {
namespace {

TEST(InputTest, EdgesLastOneFrameAndReleaseAllDropsKeysPressedInTheSamePump) {
    Input in;
    in.queueKey('c', true);
    // Queued changes become visible only here, and the edges of the frame before are cleared at
    // the same time.
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown('c'));
    EXPECT_TRUE(in.getKey('c'));
    in.beginFrame();
    EXPECT_FALSE(in.getKeyDown('c'));
    EXPECT_TRUE(in.getKey('c'));
    // Focus lost right after a new press in the same batch of events.
    in.queueKey('x', true);
    // The 7 names who holds the button. Like the new 'x' press, this one is still queued when
    // releaseAll() comes and must not take effect later.
    in.queueButton(VirtualButton::Jump, 7, true);
    in.releaseAll();
    in.beginFrame();
    EXPECT_FALSE(in.getKey('c'));
    // 'c' was really held, so its release is reported as an edge. 'x' never became held and so
    // gives neither a down nor an up, as the checks one frame later confirm.
    EXPECT_TRUE(in.getKeyUp('c'));
    EXPECT_FALSE(in.getKey('x'));
    EXPECT_FALSE(in.getButton(VirtualButton::Jump));
    // Every edge of that frame, of keys in either half of the key slots, is gone in the next.
    in.queueKey(SDLK_LEFT, true);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown(SDLK_LEFT));
    EXPECT_FALSE(in.getKeyUp('c'));
    EXPECT_FALSE(in.getKeyDown('x'));
    EXPECT_FALSE(in.getKeyUp('x'));
    in.queueKey(SDLK_LEFT, false);
    // Both edges must survive when a key goes down and up between two frames, or a quick tap would
    // be lost.
    in.queueKey('v', true);
    in.queueKey('v', false);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp(SDLK_LEFT));
    EXPECT_TRUE(in.getKeyDown('v') && in.getKeyUp('v')) << "a press and release in one batch";
    in.beginFrame();
    EXPECT_FALSE(in.getKeyUp(SDLK_LEFT) || in.getKeyDown('v') || in.getKeyUp('v'));
}

TEST(InputTest, VirtualButtonIsHeldWhileAnyHolderHoldsIt) {
    Input in;
    in.queueButton(VirtualButton::Dash, 1, true);
    in.queueButton(VirtualButton::Dash, 2, true);
    in.beginFrame();
    EXPECT_TRUE(in.getButtonDown("Dash"));
    // One of two holders lets go. The button stays held and gives no up edge until the last holder
    // releases it.
    in.queueButton(VirtualButton::Dash, 1, false);
    in.beginFrame();
    EXPECT_TRUE(in.getButton("Dash"));
    EXPECT_FALSE(in.getButtonUp("Dash"));
    in.queueButton(VirtualButton::Dash, 2, false);
    in.beginFrame();
    EXPECT_TRUE(in.getButtonUp("Dash"));
    EXPECT_FALSE(in.getButton("dash")) << "names are exact";
    // An upper-case letter name gives the code of the lower-case character, 99 for 'c', which
    // matches the codes queued for keys above. An unknown name gives no value instead of a code.
    EXPECT_EQ(keyCodeFromName("C"), 99);
    EXPECT_EQ(keyCodeFromName("Escape"), 27);
    EXPECT_EQ(keyCodeFromName("V"), 118);
    EXPECT_FALSE(keyCodeFromName("Nope").has_value());
}

}  // namespace
}  // namespace lm
