// Frames shown on a thread of their own: the hand-over order, and that everything that touches
// the window waits for the frame in flight.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/art_library.h"
#include "platform/camera.h"
#include "platform/present_thread.h"
#include "platform/sdl_presentation.h"
#include "support/game_harness.h"
#include "support/held_present.h"

namespace lm {
namespace {

TEST(PresentThreadTest, EachFrameHandedOverIsShownOnceInOrderOnTheThread) {
    std::vector<int> order;
    int next = 0;
    std::vector<std::thread::id> where;
    PresentThread presenter([&] {
        order.push_back(next);
        where.push_back(std::this_thread::get_id());
    });
    EXPECT_EQ(presenter.settle(), 0.0) << "nothing in flight";
    for (int frame = 0; frame < 5; ++frame) {
        // A frame is drawn only once the one before it is shown: what it draws is what the
        // thread shows next.
        presenter.settle();
        next = frame;
        presenter.handOver();
    }
    presenter.settle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(presenter.handed(), 5u);
    EXPECT_EQ(presenter.shown(), 5u);
    EXPECT_FALSE(presenter.inFlight());
    ASSERT_EQ(where.size(), 5u);
    for (const auto& id : where) EXPECT_NE(id, std::this_thread::get_id());
}

// Settling, the next hand-over and the thread's end each wait for the frame in flight: it is
// shown before they return.
TEST(PresentThreadTest, SettlingTheNextFrameAndTheEndWaitForTheFrameInFlight) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<PresentThread>&)> op;
        int shownAfter;  // frames shown once the thread is idle again
    };
    const std::vector<Case> cases = {
        {"settle", [](auto& p) { EXPECT_GT(p->settle(), 0.0); }, 1},
        {"the next frame", [](auto& p) { EXPECT_GT(p->handOver(), 0.0); }, 2},
        {"the end", [](auto& p) { p.reset(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeldPresent held;
        auto presenter = std::make_unique<PresentThread>([&] { held.show(); });
        held.hold();
        presenter->handOver();
        EXPECT_TRUE(presenter->inFlight());
        const PresentThread* thread = presenter.get();
        const int shown = held.shownWhen([thread] { return thread->waiting(); }, [&] { c.op(presenter); });
        EXPECT_GE(shown, 1) << "returned before the frame in flight was shown";
        if (presenter) {
            presenter->settle();
            EXPECT_EQ(held.shown(), c.shownAfter);
            EXPECT_EQ(presenter->shown(), presenter->handed());
        }
    }
}

TEST(PresentThreadTest, AThreadThatShowedNothingEndsAtOnce) {
    int shown = 0;
    { PresentThread presenter([&] { ++shown; }); }
    EXPECT_EQ(shown, 0);
}

// ---------------------------------------------------------------- the window, under the dummy driver

class WindowPresentTest : public ::testing::Test {
protected:
    Scene scene;
    ArtLibrary art;
    std::unique_ptr<SdlPresentation> window;
    test::HeldPresent held;

    void SetUp() override {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER"); !driver || std::string(driver) != "dummy")
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
        scene.provide<ArtLibrary>(&art);
        PresentationOptions options;
        options.headless = false;
        window = std::make_unique<SdlPresentation>(scene, options);
        window->onPresentThread = [this] { held.show(); };
        SceneObject& cam = scene.create("MainCamera");
        cam.add<Camera>()->background = {0.2f, 0.6f, 0.9f, 1};
    }
    void TearDown() override { window.reset(); }
};

// The software renderer's frames go to the window on the present thread; every call that uses
// the window (reading events, which may resize it or change its mode; a screenshot; the next
// frame; the window's end) first waits until the frame handed over is shown.
TEST_F(WindowPresentTest, EverythingThatTouchesTheWindowWaitsForTheFrameInFlight) {
    ASSERT_TRUE(window->presentsOnItsOwnThread());
    ASSERT_NE(window->presentThread(), nullptr);
    const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                       ("lollimere-present-test-" + std::to_string(::getpid()) + ".png");
    struct Case {
        const char* name;
        std::function<void()> op;
    };
    const std::vector<Case> cases = {
        {"events", [&] { EXPECT_TRUE(window->pumpEvents()); }},
        {"a screenshot",
         [&] {
             std::string error;
             EXPECT_TRUE(window->saveScreenshot(shot, error)) << error;
         }},
        {"the next frame", [&] { window->present(); }},
        {"finishing", [&] { window->finishPresenting(); }},
        {"the window's end", [&] { window.reset(); }},
    };
    int frames = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->pumpEvents();
        scene.frame(1.0f / 60.0f);
        held.hold();
        window->present();
        ++frames;
        const PresentThread* thread = window->presentThread();
        // At least the held frame (the next frame may be shown already as well).
        EXPECT_GE(held.shownWhen([thread] { return thread->waiting(); }, c.op), frames)
            << "went on while the frame was being shown";
        if (window) {
            window->finishPresenting();
            frames = held.shown();
        }
    }
    std::filesystem::remove(shot);
}

// A frame reports what showing the one before took on the thread and how long the game waited
// for it; the sleep that holds the frame rate is apart from both.
TEST_F(WindowPresentTest, APresentReportsTheShowingBeforeItAndTheWaitForIt) {
    window->pumpEvents();
    scene.frame(1.0f / 60.0f);
    window->present();
    EXPECT_EQ(window->lastPresent().showWaitMs, 0.0) << "nothing was in flight";
    window->finishPresenting();
    held.hold();
    window->pumpEvents();
    scene.frame(1.0f / 60.0f);
    window->present();  // hands over the held frame
    const PresentThread* thread = window->presentThread();
    held.shownWhen([thread] { return thread->waiting(); }, [&] { window->pumpEvents(); });
    scene.frame(1.0f / 60.0f);
    window->present();
    EXPECT_GT(window->lastPresent().showWaitMs, 0.0) << "the events waited for the held frame";
    EXPECT_GT(window->lastPresent().showMs, 0.0);
    window->finishPresenting();
    EXPECT_EQ(thread->shown(), 3u);
}

}  // namespace
}  // namespace lm
