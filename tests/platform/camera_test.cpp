// The camera's projection and the render-only camera shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/camera.h"

namespace lm {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(CameraTest, WorldToViewportMapsTheCentreToTheMiddleAndTheEdgesToZeroAndOne) {
    Scene scene;
    SceneObject& o = scene.create("MainCamera");
    o.setPosition({3, -2, -10});
    Camera* cam = o.add<Camera>();
    cam->orthoSize = 5;
    cam->aspect = 16.0f / 9.0f;
    const float hw = cam->halfWidth();
    ASSERT_FLOAT_EQ(hw, 5 * 16.0f / 9.0f);

    struct Case {
        Vec3 world;
        float vx, vy;
    };
    const Case cases[] = {
        {{3, -2, 0}, 0.5f, 0.5f},          {{3 - hw, -2, 0}, 0.0f, 0.5f},   {{3 + hw, -2, 0}, 1.0f, 0.5f},
        {{3, -7, 0}, 0.5f, 0.0f},          {{3, 3, 0}, 0.5f, 1.0f},         {{3 + hw, 3, 0}, 1.0f, 1.0f},
        {{3 + 2 * hw, -2, 0}, 1.5f, 0.5f}, {{3 + hw / 2, -4.5f, 0}, 0.75f, 0.25f},
    };
    for (const auto& c : cases) {
        Vec3 v = cam->worldToViewport(c.world);
        EXPECT_NEAR(v.x, c.vx, 1e-5) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(v.y, c.vy, 1e-5) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(v.z, 10.0f, 1e-5);  // distance in front of the camera
    }

    // Shake is what the player sees, not what the game logic tests against.
    cam->shakeOffset = {1, 1};
    EXPECT_NEAR(cam->worldToViewport({3, -2, 0}).x, 0.5f, 1e-6);
    EXPECT_NEAR(cam->worldToViewport({3, -2, 0}).y, 0.5f, 1e-6);
}

// A least view width keeps the sides on narrow screens: the view grows in height instead, and
// wide screens are left as orthoSize makes them.
TEST(CameraTest, ALeastViewWidthGrowsTheHeightOnNarrowScreensOnly) {
    Scene scene;
    Camera* cam = scene.create("MainCamera").add<Camera>();
    cam->orthoSize = 6;
    cam->minViewWidth = 19.2f;
    struct Case {
        float aspect;
        float halfHeight, halfWidth;
    } cases[] = {
        {16.0f / 9.0f, 6.0f, 6.0f * 16.0f / 9.0f},  // wider than the least width: orthoSize holds
        {16.0f / 10.0f, 6.0f, 9.6f},                // exactly the least width
        {4.0f / 3.0f, 7.2f, 9.6f},                   // narrower: taller view, the same width
        {9.0f / 16.0f, 9.6f / (9.0f / 16.0f), 9.6f}, // a phone held upright
    };
    for (const Case& c : cases) {
        cam->aspect = c.aspect;
        EXPECT_NEAR(cam->viewHalfHeight(), c.halfHeight, 1e-4) << "aspect " << c.aspect;
        EXPECT_NEAR(cam->halfWidth(), c.halfWidth, 1e-4) << "aspect " << c.aspect;
        // The edges of that view are the edges of the viewport.
        const Vec3 corner = cam->worldToViewport({c.halfWidth, c.halfHeight, 0});
        EXPECT_NEAR(corner.x, 1.0f, 1e-5) << "aspect " << c.aspect;
        EXPECT_NEAR(corner.y, 1.0f, 1e-5) << "aspect " << c.aspect;
    }
    cam->minViewWidth = 0;
    cam->aspect = 4.0f / 3.0f;
    EXPECT_FLOAT_EQ(cam->viewHalfHeight(), 6.0f) << "no least width: orthoSize alone";
}

struct ShakeRig {
    Scene scene;
    SceneObject* obj = nullptr;
    Camera* cam = nullptr;
    CameraShaker* shaker = nullptr;
    ShakeRig() {
        obj = &scene.create("MainCamera");
        obj->setPosition({4, 1, -10});
        cam = obj->add<Camera>();
        shaker = obj->add<CameraShaker>();  // finds the camera on its own object
        scene.wakePending();
        scene.frame(kDt);
    }
    // Offsets of the frames until the shake is over (at most maxFrames).
    std::vector<Vec2> run(int maxFrames, std::vector<float>* strengths = nullptr) {
        std::vector<Vec2> out;
        for (int i = 0; i < maxFrames && shaker->shaking(); ++i) {
            scene.frame(kDt);
            out.push_back(cam->shakeOffset);
            if (strengths) strengths->push_back(shaker->strength());
            EXPECT_EQ(obj->position(), Vec3(4, 1, -10)) << "the shake moved the camera object";
        }
        return out;
    }
};

TEST(CameraShakerTest, FadesInThenOutAndLeavesTheCameraObjectWhereItWas) {
    ShakeRig rig;
    EXPECT_FALSE(rig.shaker->shaking());
    EXPECT_EQ(rig.cam->shakeOffset, Vec2());

    rig.shaker->shakeOnce(4, 4, 0.5f, 0.5f);
    std::vector<float> strength;
    std::vector<Vec2> offsets = rig.run(600, &strength);

    // 0.5 s in and 0.5 s out at 60 frames a second.
    EXPECT_NEAR(double(offsets.size()), 60.0, 2.0);
    EXPECT_FALSE(rig.shaker->shaking());
    EXPECT_EQ(rig.cam->shakeOffset, Vec2()) << "a finished shake leaves an offset";

    auto peak = std::max_element(strength.begin(), strength.end());
    EXPECT_FLOAT_EQ(*peak, 1.0f);
    size_t top = size_t(peak - strength.begin());
    EXPECT_NEAR(double(top), 30.0, 2.0);
    for (size_t i = 1; i < strength.size(); ++i) {
        if (i <= top) {
            EXPECT_GE(strength[i], strength[i - 1]) << "fade-in fell at frame " << i;
        } else {
            EXPECT_LE(strength[i], strength[i - 1]) << "fade-out rose at frame " << i;
        }
    }

    // The wobble stays inside its envelope, really moves, and moves smoothly.
    const float amplitude = 4 * rig.shaker->offsetPerMagnitude;
    float largest = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_LE(std::fabs(offsets[i].x), amplitude * strength[i] + 1e-5f);
        EXPECT_LE(std::fabs(offsets[i].y), amplitude * strength[i] + 1e-5f);
        largest = std::max(largest, offsets[i].length());
        if (i > 0) {
            EXPECT_LT((offsets[i] - offsets[i - 1]).length(), 0.5f * amplitude) << "a jump at frame " << i;
        }
    }
    EXPECT_GT(largest, 0.25f * amplitude);
    // Both axes wobble, not along one line.
    float sx = 0, sy = 0;
    for (const auto& o : offsets) {
        sx = std::max(sx, std::fabs(o.x));
        sy = std::max(sy, std::fabs(o.y));
    }
    EXPECT_GT(sx, 0.1f * amplitude);
    EXPECT_GT(sy, 0.1f * amplitude);
}

TEST(CameraShakerTest, IsTheSameInEverySession) {
    ShakeRig a, b;
    a.shaker->shakeOnce(4, 4, 0.1f, 1.0f);
    b.shaker->shakeOnce(4, 4, 0.1f, 1.0f);
    std::vector<Vec2> oa = a.run(600), ob = b.run(600);
    ASSERT_FALSE(oa.empty());
    EXPECT_EQ(oa, ob);
    // A second shake wobbles differently from the first.
    a.shaker->shakeOnce(4, 4, 0.1f, 1.0f);
    std::vector<Vec2> again = a.run(600);
    EXPECT_NE(again, oa);
}

TEST(CameraShakerTest, EdgeCases) {
    {
        // No fade-in: full strength from the first frame.
        ShakeRig rig;
        rig.shaker->shakeOnce(4, 4, 0, 0.2f);
        rig.scene.frame(kDt);
        EXPECT_GT(rig.shaker->strength(), 0.9f);
    }
    {
        // A shake started during another takes over at its present strength.
        ShakeRig rig;
        rig.shaker->shakeOnce(4, 4, 0.1f, 1.0f);
        for (int i = 0; i < 30; ++i) rig.scene.frame(kDt);
        float before = rig.shaker->strength();
        ASSERT_GT(before, 0.3f);
        rig.shaker->shakeOnce(4, 4, 0.5f, 0.5f);
        rig.scene.frame(kDt);
        EXPECT_GE(rig.shaker->strength(), before);
        EXPECT_LT(rig.shaker->strength(), before + 0.1f);
    }
    {
        // Hiding the camera ends the shake and clears the offset.
        ShakeRig rig;
        rig.shaker->shakeOnce(4, 4, 0.1f, 1.0f);
        for (int i = 0; i < 10; ++i) rig.scene.frame(kDt);
        ASSERT_NE(rig.cam->shakeOffset, Vec2());
        rig.obj->hide();
        EXPECT_FALSE(rig.shaker->shaking());
        EXPECT_EQ(rig.cam->shakeOffset, Vec2());
    }
    {
        // While the game is paused the shake holds still.
        ShakeRig rig;
        rig.shaker->shakeOnce(4, 4, 0.1f, 1.0f);
        for (int i = 0; i < 10; ++i) rig.scene.frame(kDt);
        rig.scene.time().timeScale = 0;
        Vec2 held = rig.cam->shakeOffset;
        for (int i = 0; i < 10; ++i) rig.scene.frame(kDt);
        EXPECT_EQ(rig.cam->shakeOffset, held);
        EXPECT_TRUE(rig.shaker->shaking());
    }
}

}  // namespace
}  // namespace lm
