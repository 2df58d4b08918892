#pragma once
// The window, the renderer, the user interface's pointer input and the sound device, behind one
// object that the program creates for a windowed or a headless session.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

struct PresentationOptions {
    bool headless = true;
    int width = 1280, height = 720;
    std::string title = "Lollimere";
    std::filesystem::path assetDir;
    std::filesystem::path dataDir;
    std::string fontPath;  // empty: find the font with fontconfig
};

class Presentation {
public:
    virtual ~Presentation() = default;

    // Work done once at launch (rasterising the art, making the sounds): steps run in the order
    // they were added when finishLoading() is called. Windowed, a loading cover with a progress
    // bar is shown and brought up to date between steps (the art's own steps come first);
    // headless, the steps just run. A step's weight is its share of the bar relative to the
    // others. An exception from a step ends the loading and propagates.
    void addLoadStep(std::string label, std::function<void()> step, float weight = 1);
    void finishLoading();
    size_t pendingLoadSteps() const { return loadSteps_.size(); }

    // Reads the window's events into the scene's input and the user interface. Returns false once
    // the window has been closed. Headless sessions have no events and always return true.
    virtual bool pumpEvents() = 0;
    // Called from pumpEvents when the system sends the app to the background or the window is
    // minimised (the game pauses a running run there).
    std::function<void()> onAppPause;
    // Renders the scene as it stands into a PNG of the window's size (headless: 1280x720).
    virtual bool saveScreenshot(const std::filesystem::path& file, std::string& error) = 0;
    // Shows the rendered frame (windowed) and holds the target frame rate: waits for vsync, or
    // hands the frame to the present thread (see presentsOnItsOwnThread) and sleeps out the rest
    // of the frame's period.
    virtual void present() = 0;
    // Where frames are shown on a thread of their own, waits until the frame handed over is
    // shown: after this the window and SDL's video may be used again. The presentation's own
    // calls that touch the window (events, screenshots, the next present, loading, its end) do
    // this themselves; the session does it at the start of every frame, before anything of the
    // frame can draw or let go of a texture. Elsewhere nothing is in flight and this returns.
    virtual void finishPresenting() {}
    // Whether frames are handed to a thread of their own to be shown (the software renderer on
    // the window's own pixels); otherwise present() shows them on the calling thread.
    virtual bool presentsOnItsOwnThread() const { return false; }
    // Called on the present thread before each frame it shows (the benchmark counts that
    // thread's allocations apart with it; tests hold a frame in flight with it).
    std::function<void()> onPresentThread;

    // What the latest present() took, zero headless:
    // - showMs: showing the picture. On the present thread this is the latest frame whose
    //   showing has finished (the one before the frame just handed over);
    // - waitMs: the sleep afterwards that holds the target frame rate where the display does not
    //   pace the window;
    // - showWaitMs: how long the frame's own thread waited for the present thread since the
    //   previous present() (a frame still being shown when the next one began): part of the
    //   frame's busy time, not of its sleep.
    struct PresentTiming {
        double showMs = 0;
        double waitMs = 0;
        double showWaitMs = 0;
    };
    const PresentTiming& lastPresent() const { return lastPresent_; }

protected:
    struct LoadStep {
        std::string label;
        std::function<void()> run;
        float weight = 1;
    };
    // Called before the steps run (a windowed session adds its art steps in front).
    virtual void beforeLoading(std::vector<LoadStep>& steps) {}
    // Called before each step and once at the end with done = 1.
    virtual void loadProgress(float done, const std::string& nextLabel) {}

    PresentTiming lastPresent_;

private:
    std::vector<LoadStep> loadSteps_;
};

}  // namespace lm

namespace lm {
// Creates the presentation for a session: a window, renderer and sound device, or the headless
// stand-ins (offscreen software rendering for screenshots, a silent mixer).
std::unique_ptr<Presentation> createPresentation(Scene& scene, const PresentationOptions& options);
}  // namespace lm
