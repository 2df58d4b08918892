// The animator: loading definitions (with errors that say where), parameters and transitions,
// keyframe sampling, and the character's own definition on the real rig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/art_fixture.h"
#include "platform/art_library.h"
#include "platform/character_rig.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "platform/sprite_swap.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// All timing here is counted in these steps, so a duration in seconds times 60 gives the number of
// frames: 0.5 s is 30.
constexpr float kFrame = 1.0f / 60.0f;

// Only std::runtime_error is caught, so an exception of another kind escapes and fails the test.
// When nothing is thrown, the fixed text contains none of the expected fragments, and the failure
// message says so.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// A tiny rig (Root with Arm and Root/Arm/Hand) and a tiny art folder for focused cases.
class AnimatorTest : public ::testing::Test {
protected:
    // The order matters: the pictures are written before the library loads the folder, and loaded
    // before they are required. The arm rests at (1, 2), not at the origin, so a test can tell an
    // offset from an absolute position. The hand gets no SpriteRenderer, which a later test relies
    // on.
    void SetUp() override {
        dir.solid("a.svg", 10, 10);
        dir.solid("b.svg", 10, 10);
        art.load(dir.path());
        arm = &scene.create("Arm", &root);
        arm->setLocalPosition({1, 2, 0});
        armRenderer = arm->add<SpriteRenderer>();
        armRenderer->sprite = art.require("a");
        hand = &scene.create("Hand", arm);
        animator = root.add<Animator>();
        // The animator wakes without a definition here. Each test supplies its own through use().
        scene.wakePending();
    }

    // Parses only, and throws on a faulty definition. It does not look at the rig, so a part that
    // does not exist gets through here and is caught by setDefinition.
    std::shared_ptr<const AnimatorDef> define(const std::string& json) {
        return std::make_shared<const AnimatorDef>(AnimatorDef::parse(DefJson::parse(json), "test.json", art));
    }
    void use(const std::string& json) { animator->setDefinition(define(json)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }

    test::TempArtDir dir;
    ArtLibrary art;
    Scene scene;
    // Initialised from scene, so it has to stay declared after it: members are built in the order
    // they are declared.
    SceneObject& root = scene.create("Root");
    SceneObject* arm = nullptr;
    SceneObject* hand = nullptr;
    SpriteRenderer* armRenderer = nullptr;
    Animator* animator = nullptr;
};

// A key is a time followed by its values, and may end with an easing name. Position keys are
// offsets added to the rest position, which is why the arm's x at half time is 1 + 1 = 2 and its y
// is 2 - 2 = 0.
TEST_F(AnimatorTest, KeyframesInterpolateAtMidTimeAroundTheRestPose) {
    // The colour track mixes both notations, four numbers in the first key and a hex string in the
    // second. Halfway between opaque white and transparent black each channel is 0.5.
    use(R"({"states": {"move": {"duration": 1, "loop": false, "parts": {
        "Arm": {"position": [[0, 0, 0], [1, 2, -4]], "rotation": [[0, 0], [1, 90]],
                "scale": [[0, 1, 1], [1, 3, 0]], "color": [[0, 1, 1, 1, 1], [1, "#00000000"]]},
        "Arm/Hand": {"rotation": [[0, 0, "inOut"], [1, 100]]}}}}})");
    frames(30);  // 0.5 s
    EXPECT_NEAR(animator->clipTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(arm->localPosition().x, 2.0f, 1e-3f);  // rest 1 + half of 2
    EXPECT_NEAR(arm->localPosition().y, 0.0f, 1e-3f);  // rest 2 + half of -4
    EXPECT_NEAR(arm->localRotation(), 45.0f, 1e-2f);
    EXPECT_NEAR(arm->localScale().x, 2.0f, 1e-3f);
    EXPECT_NEAR(arm->localScale().y, 0.5f, 1e-3f);
    EXPECT_NEAR(armRenderer->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(armRenderer->color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(hand->localRotation(), 50.0f, 1e-2f);  // smoothstep is symmetric about the middle

    frames(15);  // 0.75 s: the eased track is ahead of a linear one
    // With smoothstep, 0.75 gives 3 * 0.5625 - 2 * 0.421875 = 0.84375, so the hand is near 84
    // degrees where a linear track would be at 75.
    EXPECT_NEAR(hand->localRotation(), 100.0f * applyEase(Ease::InOut, 0.75f), 0.05f);
    EXPECT_GT(hand->localRotation(), 75.0f);

    // The clock is now at 1.75 s in a clip of 1 s that does not loop, so the pose has to stay at
    // the key for time 1.
    frames(60);  // past the end: a one-shot clip holds its last key
    EXPECT_NEAR(arm->localRotation(), 90.0f, 1e-3f);
}

// Rotation and sprite are given back on leaving a clip, but colour is not, so that a fade done by
// game code is not overwritten.
TEST_F(AnimatorTest, LeavingAClipPutsPartsBackAtRestButLeavesColourToTheGame) {
    use(R"({"states": {
        "wave": {"duration": 1, "parts": {"Arm": {"rotation": [[0, 30]], "color": [[0, "#FF0000FF"]],
                                                  "sprite": [[0, "b"]]}}},
        "still": {"duration": 1}}})");
    // No frame has run yet: setting a definition applies the first pose at once. With no "start"
    // given, the first state listed is the one that plays.
    EXPECT_FLOAT_EQ(arm->localRotation(), 30.0f);
    EXPECT_EQ(armRenderer->sprite, art.require("b"));
    EXPECT_EQ(armRenderer->color, (Color{1, 0, 0, 1}));

    // The new state has no parts of its own, so whatever the arm shows now comes from the reset,
    // which also happens without waiting for a frame.
    ASSERT_TRUE(animator->play("still"));
    EXPECT_FLOAT_EQ(arm->localRotation(), 0.0f);
    EXPECT_EQ(armRenderer->sprite, art.require("a"));
    armRenderer->color = Color::transparent(0.5f);  // game code fades the part
    // Three frames are run because a state that wrote colour every frame would undo the fade here.
    frames(3);
    EXPECT_EQ(armRenderer->color, Color::transparent(0.5f));
}

// With a SpriteSwap on the part, the look to give back is the swap's first sprite as it stands
// when the clip ends, not the one the renderer had when the clip began.
TEST_F(AnimatorTest, ASpriteSwapGivesBackItsNormalLookEvenWhenItChangedMeanwhile) {
    auto* swap = arm->add<SpriteSwap>();
    swap->sprites = {art.require("a"), art.require("b")};
    use(R"({"states": {"ko": {"duration": 1, "parts": {"Arm": {"sprite": [[0, "b"]]}}},
                       "ok": {"duration": 1}}})");
    EXPECT_EQ(armRenderer->sprite, art.require("b"));
    // The id only has to differ from those of the two pictures, so that an old sprite put back by
    // the animator would be noticed.
    swap->sprites[0] = SpriteId(7);  // the normal look is changed while the swap shows
    animator->play("ok");
    EXPECT_EQ(armRenderer->sprite, SpriteId(7));
}

// A clip of 0.5 s ends on frame 30 and one of 0.25 s on frame 15, so each change is checked one
// frame before and on the frame itself. State "a" needs both its condition and the end of the
// clip, while "b" moves on by its end alone.
TEST_F(AnimatorTest, ExitTimeWaitsForTheClipToFinishOnce) {
    use(R"({"parameters": {"go": false},
            "states": {
              "a": {"duration": 0.5, "loop": true, "transitions": [{"to": "b", "exitTime": true, "when": [{"param": "go", "is": true}]}]},
              "b": {"duration": 0.25, "loop": false, "transitions": [{"to": "c", "exitTime": true}]},
              "c": {"duration": 1}}})");
    animator->setBool("go", true);
    frames(29);
    EXPECT_TRUE(animator->isInState("a"));  // the condition holds but the clip has not ended
    frames(1);
    EXPECT_TRUE(animator->isInState("b"));
    frames(14);
    EXPECT_TRUE(animator->isInState("b"));
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "c");
}

// The transition stays true after it has fired. Were it allowed to lead into its own target, the
// state would restart each frame and its clock would never get past zero.
TEST_F(AnimatorTest, AnyStateTransitionFiresFromEveryStateButNotIntoItself) {
    use(R"({"parameters": {"dead": false},
            "anyState": [{"to": "dead", "when": [{"param": "dead", "is": true}]}],
            "states": {"a": {"duration": 1}, "b": {"duration": 1}, "dead": {"duration": 1, "loop": false}}})");
    for (const char* from : {"a", "b"}) {
        SCOPED_TRACE(from);
        // Cleared before playing the next state. In the second round the flag is still true from
        // the first, and would pull the character straight back to "dead" during the frame below.
        animator->setBool("dead", false);
        ASSERT_TRUE(animator->play(from));
        frames(1);
        animator->setBool("dead", true);
        frames(1);
        EXPECT_TRUE(animator->isInState("dead"));
        frames(20);  // still true: the state runs on instead of starting over every frame
        // The frame that makes the change does not count towards the new state's time, so after 20
        // more frames the clock shows 20 steps and not 21.
        EXPECT_NEAR(animator->stateElapsed(), 20 * kFrame, 1e-4);
    }
}

// A successful play resets the clock at once, even for the state already playing. A refused one
// returns false and changes nothing, neither the state nor its time.
TEST_F(AnimatorTest, PlayJumpsToTimeZeroAndRefusesUnknownNames) {
    use(R"({"states": {"a": {"duration": 1}, "b": {"duration": 1}}})");
    frames(10);
    ASSERT_TRUE(animator->play("b"));
    EXPECT_EQ(animator->currentStateName(), "b");
    EXPECT_EQ(animator->stateElapsed(), 0.0);
    frames(10);
    ASSERT_TRUE(animator->play("b"));  // playing the current state starts it over
    EXPECT_EQ(animator->stateElapsed(), 0.0);
    frames(5);

    EXPECT_FALSE(animator->play("nope"));
    EXPECT_FALSE(animator->play(""));
    // States can also be played by index, and an index past the end is refused in the same way as
    // an unknown name.
    EXPECT_FALSE(animator->play(99));
    EXPECT_EQ(animator->currentStateName(), "b");
    EXPECT_NEAR(animator->stateElapsed(), 5 * kFrame, 1e-5);
    EXPECT_FALSE(animator->isInState("nope"));

    Animator bare;  // no definition: nothing to play, no crash
    EXPECT_FALSE(bare.play("a"));
    EXPECT_EQ(bare.currentStateName(), "");
}

// Traced: 15 frames reach 0.25 s, 30 frames at speed 0 add nothing, and 15 frames at speed 2 add
// 0.5 s. The total of 0.75 s puts the arm at 0.75 * 60 = 45 degrees.
TEST_F(AnimatorTest, SpeedZeroFreezesThePoseAndSpeedScalesTime) {
    use(R"({"states": {"swing": {"duration": 1, "parts": {"Arm": {"rotation": [[0, 0], [1, 60]]}}}}})");
    frames(15);
    float before = arm->localRotation();
    animator->speed = 0;
    frames(30);
    EXPECT_FLOAT_EQ(arm->localRotation(), before);
    EXPECT_NEAR(animator->stateElapsed(), 0.25, 1e-4);
    animator->speed = 2;
    frames(15);
    EXPECT_NEAR(animator->stateElapsed(), 0.75, 1e-4);
    EXPECT_NEAR(arm->localRotation(), 45.0f, 0.05f);
}

// The JSON value decides a parameter's type: 1.5 makes a float and true makes a bool. Writing with
// the wrong setter or to an unknown name leaves everything as it was, and reading an unknown float
// gives 0.
TEST_F(AnimatorTest, ParametersKeepTheirTypesAndSettingByNameDoesNotAllocate) {
    use(R"({"parameters": {"speed": 1.5, "jump": true}, "states": {"a": {"duration": 1}}})");
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1.5f);
    EXPECT_TRUE(animator->getBool("jump"));
    animator->setBool("speed", false);  // wrong type: ignored
    animator->setFloat("jump", 0.0f);
    animator->setFloat("unknown", 3.0f);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1.5f);
    EXPECT_TRUE(animator->getBool("jump"));
    EXPECT_FLOAT_EQ(animator->getFloat("unknown"), 0.0f);
    // Indices follow the order in the definition, not the alphabet, which would put "jump" first.
    EXPECT_EQ(animator->parameterIndex("jump"), 1);

    // Two frames run before counting begins, so that memory set aside on first use is not held
    // against the loop.
    frames(2);
    test::AllocCounter allocs;
    for (int i = 0; i < 100; ++i) {
        animator->setFloat("speed", float(i));
        animator->setBool("jump", i % 2 == 0);
        (void)animator->isInState("a");
        scene.frame(kFrame);
    }
    // Covers the scene's frames as well as the setters and the state query, since all of them run
    // inside the counted loop.
    EXPECT_EQ(allocs.count(), 0u);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 99.0f);
}

// One faulty definition with the fragments its message must contain. All of them have to be found,
// in any order.
struct BadDef {
    const char* what;
    const char* json;
    std::vector<std::string> mentions;
};

// The errors come from parsing alone, before any rig is involved. Each message starts with the
// file name and leads to the fault by state, part, track and key where these apply.
TEST_F(AnimatorTest, BadDefinitionsNameTheFileTheStateAndTheProblem) {
    // Keys are counted from one in the messages: in [[0, 1], [0.7, 2]] with a clip of 0.5 s, the
    // late key is "key 2". A transition with neither a condition nor exitTime is refused, because
    // it would fire on every frame.
    const BadDef cases[] = {
        {"unknown target", R"({"states": {"run": {"duration": 1, "transitions": [{"to": "fly", "exitTime": true}]}}})",
         {"state \"run\"", "no state \"fly\""}},
        {"unknown parameter", R"({"states": {"run": {"duration": 1, "transitions": [{"to": "run", "when": [{"param": "spd", "greater": 1}]}]}}})",
         {"state \"run\"", "no parameter \"spd\""}},
        {"bool compared as a number", R"({"parameters": {"jump": false}, "states": {"run": {"duration": 1,
            "transitions": [{"to": "run", "when": [{"param": "jump", "greater": 0}]}]}}})",
         {"state \"run\"", "\"jump\" is a bool"}},
        {"key past the clip", R"({"states": {"run": {"duration": 0.5, "parts": {"Arm": {"rotation": [[0, 1], [0.7, 2]]}}}}})",
         {"state \"run\"", "part \"Arm\"", "rotation", "key 2", "outside the clip"}},
        {"keys out of order", R"({"states": {"run": {"duration": 1, "parts": {"Arm": {"rotation": [[0.5, 1], [0.2, 2]]}}}}})",
         {"state \"run\"", "increasing order"}},
        {"wrong number of values", R"({"states": {"run": {"duration": 1, "parts": {"Arm": {"position": [[0, 1]]}}}}})",
         {"state \"run\"", "position", "key 1"}},
        {"unknown sprite", R"({"states": {"dead": {"duration": 1, "parts": {"Arm": {"sprite": [[0, "character/nope"]]}}}}})",
         {"state \"dead\"", "no sprite \"character/nope\""}},
        {"mistyped field", R"({"states": {"run": {"duration": 1, "parts": {"Arm": {"rotaton": [[0, 1]]}}}}})",
         {"state \"run\"", "unknown field \"rotaton\""}},
        {"missing duration", R"({"states": {"run": {"loop": true}}})", {"state \"run\"", "missing field \"duration\""}},
        {"unknown ease", R"({"states": {"run": {"duration": 1, "ease": "bouncy"}}})", {"state \"run\"", "unknown ease"}},
        {"transition that always fires", R"({"states": {"run": {"duration": 1, "transitions": [{"to": "run"}]}}})",
         {"state \"run\"", "needs conditions"}},
        {"unknown start", R"({"start": "nap", "states": {"run": {"duration": 1}}})", {"start", "no state \"nap\""}},
        {"no states", R"({"states": {}})", {"needs at least one state"}},
    };
    for (const BadDef& c : cases) {
        SCOPED_TRACE(c.what);
        std::string msg = errorOf([&] { define(c.json); });
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the file name.
        EXPECT_EQ(msg.rfind("test.json: ", 0), 0u) << msg;
        for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg;
    }
}

TEST_F(AnimatorTest, UnreadableOrBrokenFilesAndMissingPartsAreNamed) {
    // The text is cut off in the middle of an object. The path returned by write is kept, because
    // the message must contain it in full.
    auto broken = dir.write("anim/broken.json", "{\"states\": {\"run\": ");
    std::string msg = errorOf([&] { AnimatorDef::load(broken, art); });
    EXPECT_NE(msg.find(broken.string()), std::string::npos) << msg;
    EXPECT_NE(msg.find("not valid JSON"), std::string::npos) << msg;

    msg = errorOf([&] { AnimatorDef::load(dir.path() / "anim/missing.json", art); });
    EXPECT_NE(msg.find("missing.json: cannot be read"), std::string::npos) << msg;

    // Parsing succeeds, as the definition knows nothing of the rig. The part is looked up when the
    // definition is set, and for every state: "run" is reported although "idle" is the one that
    // would play first.
    auto def = define(R"({"states": {"idle": {"duration": 1}, "run": {"duration": 1, "parts": {"Arm/Finger": {"rotation": [[0, 1]]}}}}})");
    msg = errorOf([&] { animator->setDefinition(def); });
    EXPECT_NE(msg.find("test.json: state \"run\": part \"Arm/Finger\" is not found under \"Root\""), std::string::npos)
        << msg;
    // The hand exists this time but has nothing to draw with. That is reported when the definition
    // is set, not when the state is first played.
    def = define(R"({"states": {"run": {"duration": 1, "parts": {"Arm/Hand": {"sprite": [[0, "a"]]}}}}})");
    msg = errorOf([&] { animator->setDefinition(def); });
    EXPECT_NE(msg.find("part \"Arm/Hand\" has colour or sprite keys but no SpriteRenderer"), std::string::npos) << msg;
}

// ---------------------------------------------------------------- the character

class PlayerAnimatorTest : public ::testing::Test {
protected:
    // The rig is built before the definition is set, because setDefinition looks up each part
    // under the animator's object and throws if one is missing.
    void SetUp() override {
        art.load(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "art");
        rig = buildCharacterParts(root, art);
        animator = root.add<Animator>();
        animator->setDefinition(std::make_shared<const AnimatorDef>(
            AnimatorDef::load(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "anim/player.json", art)));
        scene.wakePending();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }
    // What the character's controller writes every frame.
    void air(bool inAir, float vy, float vx) {
        animator->setBool("jump", inAir);
        animator->setFloat("jumpVelocity", vy);
        animator->setFloat("speed", vx);
        frames(1);
    }

    ArtLibrary art;
    Scene scene;
    SceneObject& root = scene.create("PlayerAnimator");
    CharacterRig rig;
    Animator* animator = nullptr;
};

// The rows form one continuous story: each starts in the state the row before it left. "fall" is
// reached from "jump" and also straight from "run", and a speed of 0.05 counts as standing.
TEST_F(PlayerAnimatorTest, ParametersDriveIdleRunJumpFallAndDeath) {
    EXPECT_EQ(animator->currentStateName(), "idle");
    struct Step {
        bool inAir;
        float vy, vx;
        const char* expect;
    };
    const Step steps[] = {
        {false, 0, 0, "idle"},   {false, 0, 6, "run"},   {true, 8, 6, "jump"},  {true, 2, 6, "jump"},
        {true, -1, 6, "fall"},   {false, 0, 6, "run"},   {true, -2, 6, "fall"}, {false, 0, 0.05f, "idle"},
        {true, 5, 0, "jump"},    {false, 0, 0, "idle"},
    };
    for (const Step& s : steps) {
        air(s.inAir, s.vy, s.vx);
        EXPECT_EQ(animator->currentStateName(), s.expect) << "in air " << s.inAir << " vy " << s.vy << " vx " << s.vx;
    }

    air(true, 3, 6);
    ASSERT_TRUE(animator->isInState("jump"));
    animator->setBool("dead", true);
    frames(1);
    EXPECT_TRUE(animator->isInState("dead"));
    air(false, 0, 6);  // a dead character does not get up and run
    EXPECT_TRUE(animator->isInState("dead"));
    // The speed is still 6 from the call above, yet the first state after death is "idle" and not
    // "run".
    animator->setBool("dead", false);
    frames(1);
    EXPECT_TRUE(animator->isInState("idle"));
}

// These states must ignore the air and speed parameters and outlast their own clips, hence the
// full second of frames. Death is the one parameter that gets the character out of them.
TEST_F(PlayerAnimatorTest, CodePlayedStatesStayUntilCodeOrDeathEndsThem) {
    for (const char* state : {"dash", "ghost00", "ghost01", "ghost02", "ghost03"}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(animator->play(state));
        air(false, 0, 6);
        air(true, -3, 6);
        frames(60);
        EXPECT_TRUE(animator->isInState(state));
    }
    animator->setBool("dead", true);
    frames(1);
    EXPECT_TRUE(animator->isInState("dead"));
}

TEST_F(PlayerAnimatorTest, RunCycleMovesLegsAgainstArmsAndBobsTheBody) {
    air(false, 0, 6);
    ASSERT_TRUE(animator->isInState("run"));
    // The extremes start the wrong way round, so the first frame sets them all.
    float minLeg = 1e9f, maxLeg = -1e9f, minBodyY = 1e9f, maxBodyY = -1e9f;
    for (int i = 0; i < 24; ++i) {  // one 0.4 s stride
        air(false, 0, 6);
        float leg = rig.legFront->localRotation();
        minLeg = std::min(minLeg, leg);
        maxLeg = std::max(maxLeg, leg);
        minBodyY = std::min(minBodyY, rig.body->localPosition().y);
        maxBodyY = std::max(maxBodyY, rig.body->localPosition().y);
        // The front arm swings against the front leg.
        if (std::abs(leg) > 10) {
            // A negative product means opposite signs. It is asked only when the leg is more than
            // 10 degrees out, since near the middle of the swing either limb may be crossing zero.
            EXPECT_LT(leg * rig.armFront->localRotation(), 0.0f) << "frame " << i;
        }
        // The two angles add up to 5 rather than 0: with the front leg at 30 degrees, the back leg
        // is at -25.
        EXPECT_NEAR(rig.legBack->localRotation() + leg, 5.0f, 0.01f) << "legs swing opposite each other";
    }
    // The checks in the loop would also hold for legs that hardly move, so the size of the swing
    // and of the bob is asked for separately.
    EXPECT_GT(maxLeg - minLeg, 50.0f);
    EXPECT_GT(maxBodyY - minBodyY, 0.02f);
}

// Death and the ghost each change several parts, and the test checks both the change and its
// complete undoing, since a closed eye or an invisible body left behind would show in the next
// state.
TEST_F(PlayerAnimatorTest, DeathClosesTheEyesAndTheGhostShowsOnTheRootOnly) {
    SpriteRenderer* eyes = rig.eyes->get<SpriteRenderer>();
    const SpriteId open = art.require("character/eyes");
    EXPECT_EQ(eyes->sprite, open);
    animator->setBool("dead", true);
    frames(40);
    EXPECT_EQ(eyes->sprite, art.require("character/eyes_closed"));
    EXPECT_GT(root.localRotation(), 60.0f) << "the character falls over";

    animator->setBool("dead", false);
    frames(1);
    EXPECT_EQ(eyes->sprite, open);
    EXPECT_FLOAT_EQ(root.localRotation(), 0.0f);

    // An id of -1 stands for no picture, so the root draws nothing of its own until a ghost state
    // gives it one.
    EXPECT_EQ(rig.ghostLook->sprite, SpriteId(-1));
    animator->play("ghost02");
    frames(30);
    EXPECT_EQ(rig.ghostLook->sprite, art.require("effects/ghost_2")) << "ghost look 2";
    // The body is hidden by scaling it to zero, which takes the parts attached to it along, such
    // as the eyes. The ghost is drawn on the root and is not affected.
    EXPECT_EQ(rig.body->localScale(), (Vec2{0, 0}));
    EXPECT_NEAR(root.localPosition().y, 0.05f, 0.005f) << "floating half a second in";
    // No frame runs after this, so the picture and the scale must be given back by play itself.
    animator->play("idle");
    EXPECT_EQ(rig.ghostLook->sprite, SpriteId(-1));
    EXPECT_EQ(rig.body->localScale(), (Vec2{1, 1}));
}

// Positions are relative to the parent and compared exactly, so a part hung on another parent or a
// changed offset shows up here and not only on screen.
TEST_F(PlayerAnimatorTest, RigUsesTheArtGuideOffsetsAndOrders) {
    EXPECT_EQ(scene.find("Body")->parent(), &root);
    EXPECT_EQ(scene.find("Eyes")->parent(), rig.body);
    EXPECT_EQ(rig.legFront->localPosition(), (Vec3{0.12f, -0.34f, 0}));
    EXPECT_EQ(rig.hat->localPosition(), (Vec3{0.0f, 0.76f, 0}));
    EXPECT_EQ(rig.hat->name(), "hat");
    EXPECT_EQ(rig.mask->name(), "mask");
    // The back arm has a lower sorting order than the front one, and the numbers between them
    // leave room for parts drawn between the arms.
    EXPECT_EQ(rig.armBack->get<SpriteRenderer>()->sortingOrder, 301);
    EXPECT_EQ(rig.armFront->get<SpriteRenderer>()->sortingOrder, 310);
    EXPECT_FALSE(rig.parachute->shownSelf());
    // The first entry is the look the animator gives back when a clip ends, so the open eyes have
    // to come first.
    ASSERT_EQ(rig.eyesSwap->sprites.size(), 2u);
    EXPECT_EQ(rig.eyesSwap->normal(), art.require("character/eyes"));
}

}  // namespace
}  // namespace lm
