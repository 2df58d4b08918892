// Scene objects, activity, hook order and templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {
namespace {

// The hooks take no argument through which a test could pass its log, so they reach it here. The
// fixture sets it before each test and clears it after, so a logging hook may run only in between.
std::vector<std::string>* gLog = nullptr;

// Records each hook it gets as its id and the hook's name, such as "a.wake", so that one vector
// shows the order across objects.
struct Hooked : Component {
    std::string id;
    explicit Hooked(std::string i) : id(std::move(i)) {}
    void wake() override { gLog->push_back(id + ".wake"); }
    void sceneStart() override { gLog->push_back(id + ".start"); }
    void update(float) override { gLog->push_back(id + ".update"); }
    void afterUpdate() override { gLog->push_back(id + ".after"); }
};

// Shows another object during its update; the shown object starts next frame.
struct Shower : Component {
    // Null leaves the component idle, which lets a test add it first and choose the object
    // afterwards.
    SceneObject* target = nullptr;
    void update(float) override {
        // The shownSelf check makes this a single call to show: once the target is shown, later
        // frames leave it alone.
        if (target && !target->shownSelf()) target->show();
    }
};

class SceneTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Scene scene;
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
};

TEST_F(SceneTest, HooksRunInCreationOrderAndUpdateBeforeAfterUpdate) {
    scene.create("A").add<Hooked>("a");
    scene.create("B").add<Hooked>("b");
    // Wakes the components without running a frame, so both wakes precede the first start. The
    // frame then goes through all starts, all updates and all later updates, not object by object.
    scene.wakePending();
    scene.frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"a.wake", "b.wake", "a.start", "b.start", "a.update", "b.update",
                                             "a.after", "b.after"}));
}

struct OnlyUpdates : Component {
    std::string id;
    explicit OnlyUpdates(std::string i) : id(std::move(i)) {}
    void update(float) override { gLog->push_back(id + ".update"); }
};
struct OnlyAfterUpdates : Component {
    std::string id;
    explicit OnlyAfterUpdates(std::string i) : id(std::move(i)) {}
    void afterUpdate() override { gLog->push_back(id + ".after"); }
};
// Its hooks come from Hooked, one class up, so a scene that looked only at the component's own
// class would miss them.
struct InheritsHooks : Hooked {  // declares no hook of its own
    using Hooked::Hooked;
};
// Has a start but nothing to run per frame, so it must appear once in the log and never in the
// update lists.
struct NoFrameHooks : Component {
    void sceneStart() override { gLog->push_back("plain.start"); }
};

// The scene calls update and afterUpdate only on components whose class (or a class between it
// and Component) has them, still in creation order, also after objects were hidden and shown.
TEST_F(SceneTest, EachFrameHookRunsOnTheComponentsThatHaveItInCreationOrder) {
    SceneObject& a = scene.create("A");
    a.add<OnlyUpdates>("a");
    scene.create("P").add<NoFrameHooks>();
    SceneObject& b = scene.create("B");
    b.add<InheritsHooks>("b");
    b.add<OnlyAfterUpdates>("b2");
    scene.create("C").add<Hooked>("c");
    // There is no wakePending call here: the frame wakes what is waiting before it starts
    // anything. OnlyUpdates and OnlyAfterUpdates log no wake, so just b and c show one.
    scene.frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"b.wake", "c.wake", "plain.start", "b.start", "c.start", "a.update",
                                             "b.update", "c.update", "b.after", "b2.after", "c.after"}));
    log.clear();
    a.hide();
    b.hide();
    scene.frame(1.0f / 60);
    // C was started in the first frame, so no second start appears for it.
    EXPECT_EQ(log, (std::vector<std::string>{"c.update", "c.after"}));
    log.clear();
    b.show();  // shown again in the other order: the hooks still follow creation
    a.show();
    scene.frame(1.0f / 60);
    // Showing an object again repeats neither its wake nor its start.
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "c.update", "b.after", "b2.after", "c.after"}));
}

TEST_F(SceneTest, HiddenObjectsRunNoHookAndStartWhenFirstActive) {
    SceneObject& parent = scene.create("Parent");
    SceneObject& child = scene.create("Child", &parent);
    child.add<Hooked>("c");
    parent.hide();
    // active() takes the ancestors into account, shownSelf() is the object's own flag. Hiding the
    // parent changes the first and leaves the second.
    EXPECT_FALSE(child.active());
    EXPECT_TRUE(child.shownSelf());
    scene.frame(1.0f / 60);
    // A hidden object is still woken; its start waits for the first frame in which it is active.
    EXPECT_EQ(log, (std::vector<std::string>{"c.wake"}));
    parent.show();
    EXPECT_TRUE(child.active());
    scene.frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"c.wake", "c.start", "c.update", "c.after"}));
}

TEST_F(SceneTest, ObjectShownDuringUpdateStartsTheNextFrame) {
    auto* shower = scene.create("Shower").add<Shower>();
    SceneObject& late = scene.create("Late");
    late.add<Hooked>("late");
    late.hide();
    // Set after both objects exist, since the shower is created first and its update therefore
    // comes before anything of the late object.
    shower->target = &late;
    scene.frame(1.0f / 60);
    // The object became active in the middle of this frame's updates, yet got neither start nor
    // update in it.
    EXPECT_EQ(log, (std::vector<std::string>{"late.wake"}));
    scene.frame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"late.wake", "late.start", "late.update", "late.after"}));
    // The two are the shower and the component on the late object, which counts now that it is
    // shown.
    EXPECT_EQ(scene.activeComponentCount(), 2u);
}

TEST_F(SceneTest, FindByNameChildrenAndComponentsOfAType) {
    SceneObject& root = scene.create("Root");
    SceneObject& a = scene.create("A", &root);
    SceneObject& b = scene.create("B", &root);
    // B gets its component before A, so the search below shows that getInChildren goes by the
    // order of the children and not by that of the components.
    b.add<Hooked>("b");
    a.add<Hooked>("a");
    EXPECT_EQ(scene.find("B"), &b);
    EXPECT_EQ(scene.find("Nope"), nullptr);
    EXPECT_THROW(scene.require("Nope"), std::runtime_error);
    EXPECT_EQ(root.child(1), &b);
    EXPECT_EQ(root.child(2), nullptr);
    EXPECT_EQ(root.getInChildren<Hooked>()->id, "a");
    a.hide();
    std::vector<Hooked*> act;
    // The hidden A drops out here, while all() further down still counts its component.
    scene.allActive(act);
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0]->id, "b");
    EXPECT_EQ(scene.all<Hooked>().size(), 2u);
}

TEST_F(SceneTest, ChildPositionsFollowParentTransform) {
    SceneObject& parent = scene.create("P");
    SceneObject& child = scene.create("C", &parent);
    parent.setPosition({10, 5, 0});
    child.setLocalPosition({1, 0, 0});
    EXPECT_FLOAT_EQ(child.position().x, 11);
    // A quarter turn takes the child's offset (1, 0) to (0, 1), so from the parent at (10, 5) it
    // lands on (10, 6).
    parent.setLocalRotation(90);
    EXPECT_NEAR(child.position().x, 10, 1e-5);
    EXPECT_NEAR(child.position().y, 6, 1e-5);
    // The world offset is (2, 0) from the parent; turned back by 90 degrees it becomes the local
    // position (0, -2).
    child.setPosition({12, 5, 0});
    EXPECT_NEAR(child.localPosition().x, 0, 1e-5);
    EXPECT_NEAR(child.localPosition().y, -2, 1e-5);
}

// A move of an object reaches the moved hooks of every object below it, through objects without
// one, and follows the objects that change parents.
TEST_F(SceneTest, AMoveReachesTheHooksBelowWhereverTheyHang) {
    SceneObject& root = scene.create("Root");
    SceneObject& middle = scene.create("Middle", &root);
    SceneObject& leaf = scene.create("Leaf", &middle);
    SceneObject& other = scene.create("Other");
    // The hooks below hold references to these locals, so nothing may move once the test body has
    // ended.
    int rootMoves = 0, leafMoves = 0, leafSecond = 0;
    root.addMovedHook([&] { ++rootMoves; });
    leaf.addMovedHook([&] { ++leafMoves; });
    leaf.addMovedHook([&] { leafSecond = leafMoves; });  // runs after the first, which has counted

    root.setPosition({1, 0, 0});
    EXPECT_EQ(rootMoves, 1);
    EXPECT_EQ(leafMoves, 1);
    EXPECT_EQ(leafSecond, 1);
    // A change of scale counts as a move for the objects below, even though the middle object has
    // no hook to pass it on.
    middle.setLocalScale({2, 2});
    EXPECT_EQ(leafMoves, 2);

    leaf.setParent(&other);  // keeps its world position: a move of its own
    // The count is read again instead of being fixed at a number, so the test does not depend on
    // how often the change of parent itself calls the hook.
    const int afterReparent = leafMoves;
    root.setPosition({2, 0, 0});
    EXPECT_EQ(leafMoves, afterReparent) << "the leaf hangs elsewhere now";
    other.setPosition({0, 3, 0});
    EXPECT_EQ(leafMoves, afterReparent + 1);
    EXPECT_FLOAT_EQ(leaf.position().y, 3);

    leaf.setParent(&middle);
    const int back = leafMoves;
    other.setPosition({0, 4, 0});
    root.setLocalRotation(90);
    // The former parent's move adds nothing and the root's rotation adds one, through the middle
    // object.
    EXPECT_EQ(leafMoves, back + 1) << "only the move of its new ancestors reaches it";
}

TEST_F(SceneTest, TemplateCopiesAreNamedAfterTheTemplateAndWoken) {
    // The function builds each copy from its bare root. It gets the scene from the root, so that
    // it can add children of its own.
    Template t{"Short Plat", [](SceneObject& root) {
                   root.tag = "Floor";
                   root.add<Hooked>("plat");
                   root.scene().create("Deco", &root);
               }};
    SceneObject& one = scene.instantiate(t);
    SceneObject& two = scene.instantiate(t);
    EXPECT_EQ(one.name(), "Short Plat 1");
    EXPECT_EQ(two.name(), "Short Plat 2");
    EXPECT_TRUE(two.nameContains("Short Plat"));
    EXPECT_EQ(two.templateName(), "Short Plat");
    EXPECT_EQ(two.childCount(), 1u);
    // Both copies were woken inside instantiate, without a frame or a call to wakePending.
    EXPECT_EQ(log, (std::vector<std::string>{"plat.wake", "plat.wake"}));
}

TEST_F(SceneTest, ACopyWakesOnlyItsOwnTreeNotComponentsStillBeingAssembled) {
    scene.create("Early").add<Hooked>("early");  // waiting for its scene data
    Template t{"Copy", [](SceneObject& root) { root.add<Hooked>("copy"); }};
    scene.instantiate(t);
    EXPECT_EQ(log, (std::vector<std::string>{"copy.wake"}));
    scene.wakePending();
    EXPECT_EQ(log, (std::vector<std::string>{"copy.wake", "early.wake"}));
}

TEST_F(SceneTest, TimeScaleScalesFrameTimeAndLongFramesAreClamped) {
    scene.time().timeScale = 0.5f;
    scene.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(scene.time().deltaTime, 1.0f / 120);
    // Three seconds are cut to a tenth before the time scale applies, so a long stall does not
    // become one huge step.
    scene.frame(3.0f);
    EXPECT_FLOAT_EQ(scene.time().unscaledDeltaTime, 0.1f);
    EXPECT_EQ(scene.time().frameCount, 2);
}

}  // namespace
}  // namespace lm
