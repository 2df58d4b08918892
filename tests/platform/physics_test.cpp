// 2D physics: bodies, colliders, contact and trigger events, queries, driven through Scene::frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"

namespace lm {
namespace {

// Builds small scenes of boxes and circles, runs them in steps of 1/60 s through the scene, and
// compares positions, queries and the sequence of events with what the numbers predict. A recorder
// component turns the events an object receives into a string of letters, so a whole contact
// history is one comparison. Objects are started in their first frame and their bodies join from
// the next step, so many tests run a few frames before they look. Later tests build their own
// scene and world to check determinism, destruction order and late registration.
constexpr float kDt = 1.0f / 60.0f;

// Writes one letter per event it receives: E/S/L trigger enter/stay/leave, C/T contact
// enter/stay; `frames` holds the frame of each letter and `others` the other collider's object.
struct Recorder : Component {
    // The three lists grow together in add(): index i in each describes the same event.
    std::string kinds;
    std::vector<int64_t> frames;
    std::vector<std::string> others;
    // Once set it stays set, and clear() leaves it alone, so an early event cannot be lost by
    // clearing the letters.
    bool eventBeforeStart = false;

    void add(char k, Collider2D& other) {
        if (!started()) eventBeforeStart = true;
        kinds += k;
        frames.push_back(scene().time().frameCount);
        others.push_back(other.object().name());
    }
    void onTriggerEnter(Collider2D& o) override { add('E', o); }
    void onTriggerStay(Collider2D& o) override { add('S', o); }
    void onTriggerLeave(Collider2D& o) override { add('L', o); }
    void onContactEnter(Collider2D& o) override { add('C', o); }
    void onContactStay(Collider2D& o) override { add('T', o); }

    void clear() {
        kinds.clear();
        frames.clear();
        others.clear();
    }
    // True when the letters from index `from` on came one per frame without a gap.
    bool oneEveryFrameFrom(size_t from) const {
        // Needs a difference of exactly 1, so two events in one frame fail as well as a missed
        // frame. With fewer than two letters after `from` there is nothing to compare and the
        // result is true.
        for (size_t i = from + 1; i < frames.size(); ++i)
            if (frames[i] != frames[i - 1] + 1) return false;
        return true;
    }
};

// Runs a function from a contact handler (to change the world while events are delivered).
struct OnEnter : Component {
    // Must be set before the first event arrives: calling an empty std::function throws.
    std::function<void(Collider2D&)> fn;
    void onTriggerEnter(Collider2D& o) override { fn(o); }
    void onContactEnter(Collider2D& o) override { fn(o); }
};

// The count is unsigned. A caller that passes size() - 2 needs at least two letters, since with
// one the count wraps to a huge value and the string constructor throws.
std::string repeat(char c, size_t n) { return std::string(n, c); }

// The world is declared after the scene and is therefore destroyed before it, while components
// still exist; PhysicsLifetime covers that order as well as the opposite one.
class PhysicsTest : public ::testing::Test {
protected:
    Scene scene;
    PhysicsWorld world;

    // The world is both provided to the scene and added as a subsystem, after which scene.frame()
    // drives it; the tests never step the world themselves.
    PhysicsTest() {
        scene.provide<PhysicsWorld>(&world);
        scene.addSubsystem(&world);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kDt);
    }
    // An object with a box collider, on a body of the given type or (none) a static one of its own.
    SceneObject& box(const std::string& name, Vec3 pos, Vec2 size, const BodyType* type = nullptr,
                     bool trigger = false) {
        // The object is placed before its components are added. With a null type no Body2D is
        // added, so get<Body2D>() has nothing to return for such an object.
        SceneObject& o = scene.create(name);
        o.setPosition(pos);
        if (type) o.add<Body2D>(*type);
        o.add<BoxCollider2D>(size)->setTrigger(trigger);
        return o;
    }
    SceneObject& dynamicBox(const std::string& name, Vec3 pos, Vec2 size = {1, 1}, float gravityScale = 1,
                            bool trigger = false) {
        // box() takes a pointer so that null can mean "no body"; this constant gives it an address
        // to point at.
        static const BodyType dynamic = BodyType::Dynamic;
        SceneObject& o = box(name, pos, size, &dynamic, trigger);
        o.get<Body2D>()->setGravityScale(gravityScale);
        return o;
    }
    SceneObject& staticBox(const std::string& name, Vec3 pos, Vec2 size = {1, 1}, bool trigger = false) {
        return box(name, pos, size, nullptr, trigger);
    }
    static Recorder& record(SceneObject& o) { return *o.add<Recorder>(); }
    // A box landed on a static ground, its recorder cleared after the landing.
    Recorder& landedBox(SceneObject*& ground, SceneObject*& b) {
        // The ground's top is at 0.5 and the box is 1 high, so it comes to rest at y = 1. From 1.1
        // it falls 0.1 in about 9 frames, which leaves the rest of the 30 for stays.
        ground = &staticBox("ground", {0, 0}, {10, 1});
        b = &dynamicBox("b", {0, 1.1f});
        Recorder& rec = record(*b);
        frames(30);
        EXPECT_EQ(rec.kinds.substr(0, 2), "CT");
        rec.clear();
        return rec;
    }
};

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, GravityScaleAndVelocityMoveBodiesAndPositionsFlowBack) {
    struct Case {
        const char* name;
        float gravityScale;
        Vec2 velocity;
        Vec2 afterOneSecond;  // displacement after 60 steps
    };
    // Semi-implicit Euler: after n steps y = -g dt^2 n (n + 1) / 2.
    const float fall = -9.81f * kDt * kDt * 60 * 61 / 2;
    const Case cases[] = {
        {"falls", 1, {0, 0}, {0, fall}},
        {"held", 0, {0, 0}, {0, 0}},
        {"moves", 0, {2, -1}, {2, -1}},
        {"half gravity", 0.5f, {0, 0}, {0, fall / 2}},
    };
    std::vector<SceneObject*> objs;
    for (const Case& c : cases) {
        // objs.size() is the index of the case being built: the objects stand 10 apart and do not
        // touch, and the check below subtracts the same offset.
        SceneObject& o = dynamicBox(c.name, {float(objs.size()) * 10, 0, 3.5f}, {1, 1}, c.gravityScale);
        o.get<Body2D>()->setVelocity(c.velocity);  // before the body exists: kept and applied
        objs.push_back(&o);
    }
    frames(1);  // scene start; bodies join the world from the next step
    for (size_t i = 0; i < objs.size(); ++i) EXPECT_EQ(objs[i]->position().y, 0.0f) << cases[i].name;
    frames(60);
    for (size_t i = 0; i < objs.size(); ++i) {
        Vec3 p = objs[i]->position();
        EXPECT_NEAR(p.x - float(i) * 10, cases[i].afterOneSecond.x, 1e-3) << cases[i].name;
        EXPECT_NEAR(p.y, cases[i].afterOneSecond.y, 1e-3) << cases[i].name;
        EXPECT_EQ(p.z, 3.5f) << cases[i].name;  // depth is the object's own
    }
    // Velocity is free of the stepping error: 60 steps of g / 60 add up to g.
    EXPECT_NEAR(objs[0]->get<Body2D>()->velocity().y, -9.81f, 1e-3);
}

TEST_F(PhysicsTest, SetPositionMovesTheBodyAndIsNotUndoneByTheStep) {
    SceneObject& mover = dynamicBox("mover", {0, 0}, {1, 1}, 0);
    SceneObject& area = staticBox("area", {20, 0}, {2, 2}, true);
    Recorder& rec = record(area);
    frames(3);
    // Moved between frames. If the step wrote back the body's old position, the mover would return
    // to the origin, so the comparison below is exact.
    mover.setPosition({20, 0.5f, 0});
    frames(1);
    EXPECT_EQ(mover.position(), Vec3(20, 0.5f, 0));
    frames(1);
    EXPECT_EQ(rec.kinds.substr(0, 1), "E");
    // A bare collider's static body follows its object too.
    rec.clear();
    // Puts the area at x = -20, well clear of the mover at 20, so the single letter must be a
    // leave.
    area.translate({-40, 0, 0});
    frames(2);
    EXPECT_EQ(rec.kinds, "L");
}

TEST_F(PhysicsTest, AChildObjectFollowsItsParentsMoveIntoTheBody) {
    SceneObject& parent = scene.create("parent");
    SceneObject& child = dynamicBox("child", {0, 0}, {1, 1}, 0);
    child.setParent(&parent);
    frames(2);
    parent.setPosition({7, -3, 0});
    frames(1);
    EXPECT_NEAR(child.position().x, 7, 1e-5);
    EXPECT_NEAR(child.position().y, -3, 1e-5);
    // Under a scaled, turned parent the body's world position flows back through the inverse.
    parent.setLocalScale({2, 2});
    parent.setLocalRotation(90);
    // World velocity: 3 * 10 / 60 = 0.5 to the right. Under a parent turned by 90 degrees at scale
    // 2 that is a local move of 0.25 along the parent's y axis; without the inverse the child
    // would go the wrong way and too far.
    child.get<Body2D>()->setVelocity({3, 0});
    frames(10);
    EXPECT_NEAR(child.position().x, 7 + 3 * 10 * kDt, 1e-3);
    EXPECT_NEAR(child.position().y, -3, 1e-3);
}

TEST_F(PhysicsTest, ARestingBodyFallsAsleepBecausePositionsFlowBackWithoutEcho) {
    SceneObject *ground, *b;
    landedBox(ground, b);
    // 3.5 s of rest. Were the position written back after a step taken for a move by the game, it
    // would wake the body each frame and it could not fall asleep.
    frames(210);
    EXPECT_FALSE(b->get<Body2D>()->awake());
    EXPECT_NEAR(b->position().y, 1.0f, 0.03f);
    b->translate({0, 2, 0});  // a move wakes it
    frames(1);
    EXPECT_TRUE(b->get<Body2D>()->awake());
}

TEST_F(PhysicsTest, BodyTypeChangesStaticDynamicStatic) {
    static const BodyType kStatic = BodyType::Static;
    SceneObject& plat = box("plat", {0, 0}, {4, 0.5f}, &kStatic);
    Body2D& body = *plat.get<Body2D>();
    // Stored while static, where it has no effect, and used once the type changes: 30 steps at
    // twice gravity give a speed of 9.81 and a drop of about 2.5.
    body.setGravityScale(2);
    frames(5);
    EXPECT_EQ(plat.position().y, 0.0f);
    body.setVelocity({1, 1});  // a static body has no velocity
    EXPECT_EQ(body.velocity(), Vec2(0, 0));

    body.setType(BodyType::Dynamic);
    frames(30);
    EXPECT_LT(plat.position().y, -1.0f);
    EXPECT_LT(body.velocity().y, -5.0f);

    body.setType(BodyType::Static);
    // Taken after the change but before the next frame, then compared exactly: a static body must
    // not move even by its last velocity.
    float y = plat.position().y;
    frames(30);
    EXPECT_EQ(plat.position().y, y);
    EXPECT_EQ(body.velocity(), Vec2(0, 0));
    EXPECT_EQ(body.type(), BodyType::Static);
}

TEST_F(PhysicsTest, ABodyStandingOnAPlatformKeepsItsContactWhileThePlatformChangesType) {
    static const BodyType kStatic = BodyType::Static;
    SceneObject& plat = box("plat", {0, 0}, {4, 0.5f}, &kStatic);
    SceneObject& player = dynamicBox("player", {0, 0.8f});
    Recorder& rec = record(player);
    frames(60);
    ASSERT_EQ(rec.kinds.substr(0, 1), "C");
    // Set before the type changes, so gravity does not pull the platform away while it is dynamic.
    plat.get<Body2D>()->setGravityScale(0);
    plat.get<Body2D>()->setType(BodyType::Dynamic);
    frames(10);
    plat.get<Body2D>()->setType(BodyType::Static);
    frames(10);
    // The expected string is one C followed by stays alone. A platform rebuilt on a type change
    // would end the pair and add a second C, or leave a gap in the frames.
    size_t stays = rec.kinds.size() - 1;
    EXPECT_EQ(rec.kinds, "C" + repeat('T', stays));
    EXPECT_TRUE(rec.oneEveryFrameFrom(0));
}

// ---------------------------------------------------------------- events

TEST_F(PhysicsTest, ALandingGivesContactEnterOnceThenStayEveryStep) {
    SceneObject& ground = staticBox("ground", {0, 0}, {10, 1});
    SceneObject& faller = dynamicBox("faller", {0, 3});
    Recorder& fell = record(faller);
    Recorder& under = record(ground);
    // The fall of 2 units takes about 0.64 s, so roughly two thirds of the 120 frames are spent
    // touching.
    frames(120);
    ASSERT_FALSE(fell.kinds.empty());
    EXPECT_EQ(fell.kinds, "C" + repeat('T', fell.kinds.size() - 1));
    EXPECT_TRUE(fell.oneEveryFrameFrom(0));
    // The stays must go on to the final frame, also when the box has long come to rest.
    EXPECT_EQ(fell.frames.back(), scene.time().frameCount);  // still touching in the last frame
    EXPECT_EQ(fell.others.front(), "ground");
    // Both objects of a pair get the same letters, each with the other's collider as the argument.
    EXPECT_EQ(under.kinds, fell.kinds);
    EXPECT_EQ(under.others.front(), "faller");
    EXPECT_NEAR(faller.position().y, 1.0f, 0.03f);
}

TEST_F(PhysicsTest, AMovingTriggerOnAWeightlessBodyEntersStaysAndLeavesAStaticBox) {
    SceneObject& wall = staticBox("wall", {0, 0}, {1, 4});
    SceneObject& sensor = dynamicBox("sensor", {-5, 0}, {1, 1}, 0, true);
    Recorder& seen = record(sensor);
    Recorder& wallSaw = record(wall);
    // The boxes overlap while the sensor's x is between -1 and 1. At 0.1 per step from -5 it
    // enters after about 40 steps, leaves after about 60 and ends near 7.
    sensor.get<Body2D>()->setVelocity({6, 0});
    frames(120);
    ASSERT_GE(seen.kinds.size(), 3u);
    EXPECT_EQ(seen.kinds, "E" + repeat('S', seen.kinds.size() - 2) + "L");
    EXPECT_TRUE(seen.oneEveryFrameFrom(0));
    EXPECT_EQ(wallSaw.kinds, seen.kinds);
    EXPECT_GT(sensor.position().x, 5);  // passed through, never pushed
    EXPECT_NEAR(sensor.position().y, 0, 1e-5);
}

TEST_F(PhysicsTest, ABodyFallingThroughATriggerAreaIsNotStopped) {
    SceneObject& area = staticBox("area", {0, 0}, {4, 1}, true);
    SceneObject& faller = dynamicBox("faller", {0, 3});
    Recorder& rec = record(area);
    // The overlap lasts from y = 1 to y = -1. Leaving needs a fall of 4, about 0.9 s, so 90 frames
    // include the leave and take the faller well below -5.
    frames(90);
    EXPECT_EQ(rec.kinds, "E" + repeat('S', rec.kinds.size() - 2) + "L");
    EXPECT_LT(faller.position().y, -5);
}

TEST_F(PhysicsTest, DisablingAColliderEndsItsContactsAndEnablingStartsNewOnes) {
    SceneObject& area = staticBox("area", {0, 0}, {4, 4}, true);
    SceneObject& body = dynamicBox("body", {0, 0}, {1, 1}, 0);
    Recorder& rec = record(body);
    Collider2D& areaCollider = *area.get<Collider2D>();
    frames(10);
    ASSERT_EQ(rec.kinds.substr(0, 2), "ES");

    rec.clear();
    areaCollider.setEnabled(false);
    frames(10);
    EXPECT_EQ(rec.kinds, "L");
    // Of the ten frames run since the change, frameCount - 9 is the first: the leave is not
    // delayed.
    EXPECT_EQ(rec.frames.front(), scene.time().frameCount - 9);  // on the next step

    rec.clear();
    areaCollider.setEnabled(true);
    frames(3);
    EXPECT_EQ(rec.kinds, "ESS");
    EXPECT_EQ(rec.frames.front(), scene.time().frameCount - 2);

    // Off and on again before the next step still ends the pair and begins a new one.
    rec.clear();
    areaCollider.setEnabled(false);
    areaCollider.setEnabled(true);
    frames(2);
    // The first of the two frames delivers both the leave and the new enter, the second the stay.
    EXPECT_EQ(rec.kinds, "LES");
}

TEST_F(PhysicsTest, ADisabledGroundStopsCarryingAndStaysEnd) {
    SceneObject *ground, *b;
    Recorder& rec = landedBox(ground, b);
    ground->get<Collider2D>()->setEnabled(false);
    frames(60);
    // The recorder has no letter for the end of a contact, so for solid pairs an ending shows only
    // as the stays stopping.
    EXPECT_EQ(rec.kinds, "");
    EXPECT_LT(b->position().y, -2);
}

TEST_F(PhysicsTest, TurningASolidColliderIntoATriggerLetsTheBodyFallThrough) {
    SceneObject *ground, *bp;
    Recorder& rec = landedBox(ground, bp);
    SceneObject& b = *bp;
    b.get<Collider2D>()->setTrigger(true);
    frames(60);
    ASSERT_GE(rec.kinds.size(), 2u);
    EXPECT_EQ(rec.kinds, "E" + repeat('S', rec.kinds.size() - 2) + "L");
    // The enter comes in the first of the 60 frames: the solid pair is replaced by a trigger pair
    // where the box stands, before it has fallen clear of the ground.
    EXPECT_EQ(rec.frames.front(), scene.time().frameCount - 59);
    EXPECT_LT(b.position().y, -1);

    // And back: solid again, it lands on a floor further down.
    staticBox("floor", {0, -30}, {10, 1});
    b.get<Collider2D>()->setTrigger(false);
    rec.clear();
    frames(120);
    EXPECT_EQ(rec.kinds.substr(0, 2), "CT");
    EXPECT_NEAR(b.position().y, -29, 0.05f);
}

TEST_F(PhysicsTest, HidingAnObjectEndsItsContactsAndItTakesNoneWhileHidden) {
    SceneObject& area = staticBox("area", {0, 0}, {4, 4}, true);
    SceneObject& b = dynamicBox("b", {0, 0}, {1, 1}, 0);
    Recorder& areaSaw = record(area);
    Recorder& bSaw = record(b);
    frames(5);
    areaSaw.clear();
    bSaw.clear();

    b.hide();
    frames(10);
    // The visible side of a pair still hears that it ended, once, although the other object is
    // hidden.
    EXPECT_EQ(areaSaw.kinds, "L");
    EXPECT_EQ(bSaw.kinds, "");  // hidden: no hooks at all

    // A pooled copy: moved while hidden, shown elsewhere; the old place sees nothing.
    areaSaw.clear();
    // The move is made while the object is hidden, so on show() its body has to appear at x = 30
    // and not first at the old place, where the area would report it.
    b.setPosition({30, 0, 0});
    b.show();
    frames(5);
    EXPECT_EQ(areaSaw.kinds, "");
    EXPECT_EQ(b.position(), Vec3(30, 0, 0));

    // Hidden and shown in one frame still ends the pair and begins it anew.
    b.setPosition({0, 0, 0});
    frames(3);
    areaSaw.clear();
    b.hide();
    b.show();
    frames(2);
    EXPECT_EQ(areaSaw.kinds, "LES");
}

// Copies resting in a pool are hidden: their bodies leave the world, so the step does not walk
// them, and come back where the copy is shown, moving as they were.
TEST_F(PhysicsTest, HiddenObjectsHaveNoBodyInTheWorldAndGetItBackMovingAsBefore) {
    staticBox("ground", {0, -20}, {100, 1});
    std::vector<SceneObject*> pooled;
    for (int i = 0; i < 10; ++i) pooled.push_back(&staticBox("platform " + std::to_string(i), {float(i) * 5, 0}, {4, 1}));
    SceneObject& rock = dynamicBox("rock", {0, 5}, {1, 1}, 0);
    rock.get<Body2D>()->setVelocity({3, 0});
    frames(2);
    // Read after two frames, when everything has joined. A collider without a Body2D counts too,
    // since it has a static body of its own: the 10 platforms and the rock make the 11 that go
    // missing below.
    const size_t allIn = world.bodyCount();
    for (SceneObject* p : pooled) p->hide();
    rock.hide();
    frames(1);
    EXPECT_EQ(world.bodyCount(), allIn - 11);

    rock.setPosition({40, 5, 0});
    rock.show();
    pooled[3]->show();
    frames(1);
    // Two of the eleven are back, the rock and one platform.
    EXPECT_EQ(world.bodyCount(), allIn - 9);
    // The velocity has to survive the time out of the world; nothing sets it again after the rock
    // is shown.
    EXPECT_EQ(rock.get<Body2D>()->velocity(), (Vec2{3, 0}));
    const float shownAt = rock.position().x;
    EXPECT_NEAR(shownAt, 40 + 3 * kDt, 1e-3);  // the step after it showed moved it once
    frames(30);
    EXPECT_NEAR(rock.position().x - shownAt, 3 * 30 * kDt, 1e-3);
    // The platform shown again carries what lands on it.
    SceneObject& box = dynamicBox("box", {15, 1.5f});
    Recorder& rec = record(box);
    frames(60);
    EXPECT_EQ(rec.kinds.substr(0, 1), "C");
    EXPECT_NEAR(box.position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, AHiddenParentTakesItsChildCollidersOutButAHiddenChildOnlyItsOwn) {
    SceneObject& area = staticBox("area", {0, 0}, {6, 6}, true);
    Recorder& rec = record(area);
    SceneObject& carrier = dynamicBox("carrier", {0, 0}, {1, 1}, 0, true);
    SceneObject& probe = scene.create("probe", &carrier);
    probe.add<BoxCollider2D>(Vec2{0.5f, 0.5f})->setTrigger(true);
    frames(5);
    // One enter for each of the two colliders: the carrier's and its child's are separate pairs
    // with the area. Letters are counted here because the order between the two pairs does not
    // matter.
    ASSERT_EQ(std::count(rec.kinds.begin(), rec.kinds.end(), 'E'), 2);
    rec.clear();
    probe.hide();
    frames(2);
    EXPECT_EQ(std::count(rec.kinds.begin(), rec.kinds.end(), 'L'), 1);  // the probe leaves
    EXPECT_EQ(std::count(rec.kinds.begin(), rec.kinds.end(), 'S'), 2);  // the carrier stays
    rec.clear();
    carrier.hide();
    // The probe's own flag is on again, but its parent is hidden, so it must not enter. The one
    // leave is the carrier's, as the probe's came earlier.
    probe.show();  // still inside a hidden parent
    frames(2);
    EXPECT_EQ(rec.kinds, "L");
}

TEST_F(PhysicsTest, ASleepingCarrierStillSeesPlatformsShownMovedAndSwitchedAroundIt) {
    // A detector carrier standing still falls asleep; static platforms placed, moved, enabled or
    // turned into triggers around it must still reach its detector.
    SceneObject& carrier = dynamicBox("carrier", {0, 0}, {2, 2}, 0, true);
    Recorder& rec = record(carrier);
    SceneObject& plat = staticBox("plat", {30, 0}, {1, 1});
    frames(2);  // started and built once, as a pooled copy that has been out before
    plat.hide();
    frames(120);
    ASSERT_FALSE(carrier.get<Body2D>()->awake());
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* kinds;  // over the next two frames
    };
    // The steps build on one another: each starts from the place and state the platform was left
    // in by the one before.
    const Step steps[] = {
        {"shown in place", [&] { plat.setPosition({0, 0, 0}); plat.show(); }, "ES"},
        {"moved away", [&] { plat.setPosition({30, 0, 0}); }, "L"},
        {"moved back", [&] { plat.setPosition({0.5f, 0, 0}); }, "ES"},
        {"disabled", [&] { plat.get<Collider2D>()->setEnabled(false); }, "L"},
        {"enabled", [&] { plat.get<Collider2D>()->setEnabled(true); }, "ES"},
        {"made a trigger", [&] { plat.get<Collider2D>()->setTrigger(true); }, "SS"},
        {"hidden", [&] { plat.hide(); }, "L"},
    };
    for (const Step& st : steps) {
        frames(60);  // asleep again
        // Checked before each step, since an awake carrier would see the change anyway and the
        // case would prove nothing.
        EXPECT_FALSE(carrier.get<Body2D>()->awake()) << st.name;
        rec.clear();
        st.act();
        frames(2);
        EXPECT_EQ(rec.kinds, st.kinds) << st.name;
    }
}

TEST_F(PhysicsTest, EventsReachTheColliderObjectAndTheBodyObject) {
    SceneObject& carrier = dynamicBox("carrier", {0, 0}, {1, 1}, 0, true);
    // The carrier's own collider is switched off, so the events it records can come only from its
    // child's.
    carrier.get<Collider2D>()->setEnabled(false);
    SceneObject& detector = scene.create("detector", &carrier);
    detector.setLocalPosition({3, 0, 0});
    auto* probe = detector.add<BoxCollider2D>(Vec2{1, 1});
    probe->setTrigger(true);
    Recorder& onCarrier = record(carrier);
    Recorder& onDetector = record(detector);
    SceneObject& plat = staticBox("plat", {3, 0}, {1, 1});
    Recorder& onPlat = record(plat);
    frames(4);  // scene start, then three steps
    // A collider on a child joins the body of its parent, which is why the events go to both
    // objects.
    EXPECT_EQ(probe->body(), carrier.get<Body2D>());
    EXPECT_EQ(onDetector.kinds, "ESS");
    EXPECT_EQ(onCarrier.kinds, "ESS");
    EXPECT_EQ(onPlat.kinds, "ESS");
    EXPECT_EQ(onPlat.others.front(), "detector");  // the other collider is the detector's

    // The child follows its own moves relative to the body, and the body's moves.
    onDetector.clear();
    // Moves the detector to x = -3 while the carrier stays at 0, which takes it off the platform.
    detector.setLocalPosition({-3, 0, 0});
    frames(2);
    EXPECT_EQ(onDetector.kinds, "L");
    onDetector.clear();
    // The detector is now at 6 - 3 = 3 in the world, back on the platform, through a move of the
    // carrier alone.
    carrier.setPosition({6, 0, 0});
    frames(2);
    EXPECT_EQ(onDetector.kinds, "ES");
}

TEST_F(PhysicsTest, ABodyAddedAfterItsColliderTakesItOver) {
    SceneObject& o = scene.create("o");
    o.add<BoxCollider2D>();
    o.add<Body2D>();  // collider first, body second, in the same object
    // Free fall over this time is more than 1 unit. A collider still tied to a static body of its
    // own would keep the object at 0.
    frames(30);
    EXPECT_LT(o.position().y, -1);  // the collider did not pin it to a static body
    EXPECT_EQ(o.get<Collider2D>()->body(), o.get<Body2D>());
}

TEST_F(PhysicsTest, NoHandlerRunsBeforeItsComponentHasStarted) {
    // Made mid-run, overlapping something already there: each joins once its components have
    // started, then enters.
    SceneObject& area = staticBox("area", {0, 0}, {4, 4}, true);
    SceneObject& resident = dynamicBox("resident", {20, 0}, {1, 1}, 0);
    Recorder& areaSaw = record(area);
    Recorder& residentSaw = record(resident);
    frames(3);
    SceneObject& lateBody = dynamicBox("late body", {0, 0}, {1, 1}, 0);
    SceneObject& lateTrigger = staticBox("late trigger", {20, 0}, {2, 2}, true);
    // One newcomer is a moving body inside an old area, the other an area around an old body, so
    // both kinds of late arrival are covered.
    Recorder* late[] = {&record(lateBody), &record(lateTrigger)};
    frames(3);
    // The older objects are checked as well: the flag must be false and the first letter an enter
    // on both sides of each pair.
    for (Recorder* r : {late[0], late[1], &areaSaw, &residentSaw}) {
        SCOPED_TRACE(r->object().name());
        EXPECT_FALSE(r->eventBeforeStart);
        EXPECT_EQ(r->kinds.substr(0, 1), "E");
    }
}

TEST_F(PhysicsTest, HandlersMayChangeTheOtherSideWhileEventsAreDelivered) {
    struct Case {
        const char* name;
        std::function<void(Collider2D&)> change;
    };
    const Case cases[] = {
        {"hide", [](Collider2D& o) { o.object().hide(); }},
        {"disable", [](Collider2D& o) { o.setEnabled(false); }},
        {"move away", [](Collider2D& o) { o.object().setPosition({500, 500, 0}); }},
        {"make static", [](Collider2D& o) { o.body()->setType(BodyType::Static); }},
        {"shrink and move", [](Collider2D& o) {
             // The cast holds because the collider passed in belongs to a body made by
             // dynamicBox(), which adds a BoxCollider2D.
             static_cast<BoxCollider2D&>(o).setSize({0.1f, 0.1f});
             o.setOffset({30, 0});
         }},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two areas overlap the same body; the first one's handler changes the body.
        SceneObject& first = staticBox(std::string(c.name) + " first", {x, 0}, {4, 4}, true);
        // The first area's handler is added before its recorder and changes the body while the
        // step's events are still being handed out. The second area must nevertheless get its
        // enter, and both get the leave afterwards.
        first.add<OnEnter>()->fn = c.change;
        Recorder& firstSaw = record(first);
        SceneObject& second = staticBox(std::string(c.name) + " second", {x, 0}, {4, 4}, true);
        Recorder& secondSaw = record(second);
        SceneObject& b = dynamicBox(std::string(c.name) + " body", {x, 0}, {1, 1}, 0);
        Recorder& bSaw = record(b);
        frames(6);
        EXPECT_EQ(firstSaw.kinds, "EL");
        EXPECT_EQ(secondSaw.kinds, "EL");  // what happened in the step is delivered
        if (std::string(c.name) == "hide") {
            EXPECT_EQ(bSaw.kinds, "");  // hidden before its turn came
        }
        // The cases share one scene, so each gets its own stretch of x. The offset of 30 in the
        // last case leads from 80 to 110, where no area stands.
        x += 20;
    }
}

TEST_F(PhysicsTest, AHandlerMayHideItsOwnObjectAndShowOthers) {
    SceneObject& area = staticBox("area", {0, 0}, {4, 4}, true);
    SceneObject& spare = staticBox("spare", {0, 0}, {4, 4}, true);
    spare.hide();
    SceneObject& b = dynamicBox("b", {0, 0}, {1, 1}, 0);
    Recorder& bSaw = record(b);
    auto* h = area.add<OnEnter>();
    h->fn = [&](Collider2D&) {
        area.hide();
        spare.show();
    };
    Recorder& areaSaw = record(area);  // after the handler: its object is hidden by then
    frames(5);
    // The area was hidden by its own handler before the recorder's turn, so not even the enter
    // reaches it.
    EXPECT_EQ(areaSaw.kinds, "");
    // The body's side still hears the enter from the hidden area, then its leave, then the enter
    // and stay of the spare one shown in its place.
    EXPECT_EQ(bSaw.kinds.substr(0, 4), "ELES");
    EXPECT_EQ(bSaw.others[0], "area");
    EXPECT_EQ(bSaw.others[2], "spare");
}

// ---------------------------------------------------------------- shapes and queries

TEST_F(PhysicsTest, CircleOverlapHonoursLayersEnabledFlagsTriggersAndScale) {
    auto onLayer = [](SceneObject& o, int layer) -> SceneObject& {
        // Returns the object so that the layer can be set in the same expression that makes it. A
        // layer is a bit number in the query mask: layer 8 is 1 << 8.
        o.layer = layer;
        return o;
    };
    constexpr int kGround = 8;
    SceneObject& ground = onLayer(staticBox("ground", {0, 0}, {2, 2}), kGround);
    onLayer(staticBox("trigger", {10, 0}, {2, 2}, true), kGround);
    onLayer(staticBox("other layer", {20, 0}, {2, 2}), 3);
    onLayer(staticBox("disabled", {30, 0}, {2, 2}), kGround).get<Collider2D>()->setEnabled(false);
    onLayer(staticBox("hidden", {40, 0}, {2, 2}), kGround).hide();
    SceneObject& wide = onLayer(staticBox("wide", {50, 0}, {1, 1}), kGround);
    // The declared width of 1 becomes 4, so the right edge is at 50 + 2 = 52. For the ball below,
    // a radius of 0.5 at scale 3 reaches 61.5.
    wide.setLocalScale({4, 1});
    SceneObject& ball = onLayer(scene.create("ball"), kGround);
    ball.setPosition({60, 0, 0});
    ball.setLocalScale({3, 3});
    ball.add<CircleCollider2D>(0.5f);
    frames(1);  // started; the query itself brings them into the world

    struct Case {
        const char* name;
        Vec2 at;
        uint32_t mask;
        bool triggers;
        bool hit;
    };
    const uint32_t g = 1u << kGround;
    // The query circle has a radius of 0.1, and the cases sit just either side of an edge. The
    // ground's top is at 1: a centre at 1.05 reaches down to 0.95 and hits, one at 1.2 reaches 1.1
    // and misses.
    const Case cases[] = {
        {"on ground", {0, 1.05f}, g, false, true},
        {"above ground", {0, 1.2f}, g, false, false},
        {"ground not in mask", {0, 1.05f}, 1u << 3, false, false},
        {"trigger left out", {10, 0}, g, false, false},
        {"trigger asked for", {10, 0}, g, true, true},
        {"other layer", {20, 0}, g, false, false},
        {"other layer asked for", {20, 0}, g | (1u << 3), false, true},
        {"disabled", {30, 0}, g, true, false},
        {"hidden", {40, 0}, g, true, false},
        {"scaled box reaches", {51.9f, 0}, g, false, true},
        {"scaled box ends", {52.2f, 0}, g, false, false},
        {"scaled circle reaches", {61.55f, 0}, g, false, true},
        {"scaled circle ends", {61.7f, 0}, g, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.overlapCircle(c.at, 0.1f, c.mask, c.triggers), c.hit) << c.name;

    EXPECT_EQ(wide.get<BoxCollider2D>()->size(), Vec2(1, 1));  // the declared size
    EXPECT_EQ(world.firstOverlapCircle({0, 1.05f}, 0.1f, g), ground.get<Collider2D>());

    // Runtime changes count at once.
    ground.get<BoxCollider2D>()->setSize({2, 3});
    EXPECT_TRUE(world.overlapCircle({0, 1.45f}, 0.1f, g));
    ground.get<Collider2D>()->setOffset({5, 0});
    EXPECT_FALSE(world.overlapCircle({0, 1.45f}, 0.1f, g));
    EXPECT_TRUE(world.overlapCircle({5, 1.45f}, 0.1f, g));
}

TEST_F(PhysicsTest, FirstOverlapIsTheEarliestMadeCollider) {
    SceneObject& a = staticBox("a", {0, 0}, {2, 2});
    staticBox("b", {0.5f, 0}, {2, 2});
    staticBox("c", {-0.5f, 0}, {2, 2});
    frames(1);
    // All three boxes cover the origin, so position cannot decide; the order of creation does.
    // With the first one disabled the next in that order is found.
    EXPECT_EQ(world.firstOverlapCircle({0, 0}, 0.2f, ~0u), a.get<Collider2D>());
    a.get<Collider2D>()->setEnabled(false);
    EXPECT_EQ(world.firstOverlapCircle({0, 0}, 0.2f, ~0u)->object().name(), "b");
}

TEST_F(PhysicsTest, GrowingATriggerAreaEntersWhatItNowCovers) {
    SceneObject& area = staticBox("area", {0, 0}, {1, 1}, true);
    dynamicBox("b", {3, 0}, {1, 1}, 0);
    Recorder& rec = record(area);
    frames(5);
    EXPECT_EQ(rec.kinds, "");
    // The box spans x from 2.5 to 3.5. The area's right edge moves from 0.5 to 4, so it enters
    // although neither object has moved.
    area.get<BoxCollider2D>()->setSize({8, 1});
    frames(2);
    EXPECT_EQ(rec.kinds, "ES");
}

// ---------------------------------------------------------------- determinism and lifetime

std::vector<Vec3> pileAfter(int frameCount) {
    // Scene and world are new in each call, so a second run cannot inherit anything from the
    // first.
    Scene scene;
    PhysicsWorld world;
    scene.provide<PhysicsWorld>(&world);
    scene.addSubsystem(&world);
    scene.create("ground").add<BoxCollider2D>(Vec2{30, 1});
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = scene.create("box " + std::to_string(i));
        // Eight columns and five rows, with gaps of 0.1 between neighbours. Each row is shifted by
        // 0.13, so the boxes land off centre and collide in many places. Box 9, for example, is
        // column 1, row 1: x = 0.9 - 3.6 + 0.13 = -2.57, y = 2.6.
        o.setPosition({float(i % 8) * 0.9f - 3.6f + float(i / 8) * 0.13f, 1.5f + float(i / 8) * 1.1f, 0});
        o.add<Body2D>();
        o.add<BoxCollider2D>(Vec2{0.8f, 0.8f});
        boxes.push_back(&o);
    }
    for (int f = 0; f < frameCount; ++f) scene.frame(kDt);
    std::vector<Vec3> out;
    for (auto* b : boxes) out.push_back(b->position());
    return out;
}

TEST(PhysicsDeterminism, TheSameSceneGivesTheSamePositions) {
    std::vector<Vec3> first = pileAfter(150), second = pileAfter(150);
    ASSERT_EQ(first.size(), second.size());
    // Exact equality, with no tolerance: a difference in the order in which contacts are handled
    // could show up as a small difference in position.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST(PhysicsLifetime, TheSceneMayGoBeforeTheWorldAndTheWorldBeforeTheScene) {
    auto build = [](Scene& scene, PhysicsWorld& world) {
        scene.provide<PhysicsWorld>(&world);
        scene.addSubsystem(&world);
        SceneObject& body = scene.create("body");
        body.add<Body2D>();
        body.add<BoxCollider2D>();
        // The child's collider has no body of its own, so the teardown also covers a body that
        // carries colliders from two objects.
        SceneObject& child = scene.create("child", &body);
        child.add<CircleCollider2D>();
        scene.create("ground").add<BoxCollider2D>(Vec2{10, 1});
        for (int i = 0; i < 30; ++i) scene.frame(kDt);
    };
    {
        auto world = std::make_unique<PhysicsWorld>();
        auto scene = std::make_unique<Scene>();
        build(*scene, *world);
        // Destroying the scene first must make its components take their bodies and pairs out of
        // the world, which both counts confirm.
        scene.reset();
        EXPECT_EQ(world->bodyCount(), 0u);
        EXPECT_EQ(world->touchingPairCount(), 0u);
    }
    {
        auto scene = std::make_unique<Scene>();
        auto world = std::make_unique<PhysicsWorld>();
        build(*scene, *world);
        // Here the components outlive the world and are destroyed at the end of the block. There
        // is no value to compare: the test is that this teardown runs through.
        world.reset();
    }
}

TEST(PhysicsAdoption, ComponentsMadeBeforeTheWorldWasProvidedJoinIt) {
    Scene scene;
    SceneObject& ground = scene.create("ground");
    ground.add<BoxCollider2D>(Vec2{10, 1});
    SceneObject& b = scene.create("b");
    b.setPosition({0, 3, 0});
    b.add<Body2D>();
    b.add<BoxCollider2D>();
    // Made after the components, which therefore found no world when they were added. Being
    // declared last it is also destroyed first, so the scene is told to drop it at the end.
    PhysicsWorld world;
    scene.provide<PhysicsWorld>(&world);
    scene.addSubsystem(&world);
    for (int i = 0; i < 120; ++i) scene.frame(kDt);
    EXPECT_NEAR(b.position().y, 1.0f, 0.03f);
    scene.removeSubsystem(&world);
}

// ---------------------------------------------------------------- cost

// Frame cost, headless: run with --gtest_also_run_disabled_tests --gtest_filter='*PhysicsBench*'.
TEST(PhysicsBench, DISABLED_FrameCostEmptyAndTwoThousandBodies) {
    using Clock = std::chrono::steady_clock;
    // Gives the mean over n frames, so a single slow frame is spread out and does not show.
    auto msPerFrame = [](Scene& scene, int n) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) scene.frame(kDt);
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    };
    {
        Scene scene;
        PhysicsWorld world;
        scene.provide<PhysicsWorld>(&world);
        scene.addSubsystem(&world);
        // The result is thrown away: this is a warm-up, so that start-up work does not count in
        // the measured run.
        msPerFrame(scene, 60);
        std::printf("empty scene: %.4f ms/frame\n", msPerFrame(scene, 2000));
    }
    // "pile": ten rows leaning on each other, one island that stays awake; "spread": every body
    // resting on its own patch of ground, so they fall asleep.
    for (bool pile : {true, false}) {
        Scene scene;
        PhysicsWorld world;
        scene.provide<PhysicsWorld>(&world);
        scene.addSubsystem(&world);
        scene.create("ground").add<BoxCollider2D>(Vec2{2000, 1});
        for (int i = 0; i < 20; ++i) {
            SceneObject& step = scene.create("step " + std::to_string(i));
            step.setPosition({float(i) * 10 - 95, 1.5f, 0});
            step.add<BoxCollider2D>(Vec2{1, 2});
        }
        for (int i = 0; i < 2000; ++i) {
            SceneObject& o = scene.create("body " + std::to_string(i));
            // The pile is 200 columns by 10 rows, each row shifted by 0.2 and spaced 0.9 for boxes
            // of 0.8. The other layout is a single row 0.95 apart, hung 0.05 above where the boxes
            // rest on the ground.
            if (pile)
                o.setPosition({float(i % 200) * 0.9f - 90 + float(i / 200) * 0.2f, 3 + float(i / 200) * 0.9f, 0});
            else
                o.setPosition({float(i) * 0.95f - 950, 0.95f, 0});
            o.add<Body2D>();
            o.add<BoxCollider2D>(Vec2{0.8f, 0.8f});
        }
        // 300 frames are 5 s and the next 600 are 10 s, measured apart because bodies that have
        // fallen asleep should cost less than falling ones.
        double settling = msPerFrame(scene, 300);
        double resting = msPerFrame(scene, 600);
        size_t awake = 0;
        // Counted after both measurements, so it tells how many bodies were still awake at the end
        // of the resting phase.
        for (Body2D* b : scene.all<Body2D>()) awake += b->awake() ? 1 : 0;
        std::printf("2000 bodies, %s: first 5 s %.3f ms/frame, next 10 s %.3f ms/frame "
                    "(%zu awake, %zu touching pairs)\n",
                    pile ? "pile" : "spread", settling, resting, awake, world.touchingPairCount());
    }
}

}  // namespace
}  // namespace lm
