#pragma once
// The SDL presentation: a window with a hardware renderer (falling back to software), or,
// headless, an offscreen 1280x720 surface with SDL's software renderer that is made only when a
// screenshot is asked for. The software renderer's frames are shown on a thread of their own
// (PresentThread); every call here that touches the window first waits for the frame in flight. Either way a Renderer is provided to the scene as a service, so
// overlays can register with it in every session.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/art_library.h"
#include "platform/loading_cover.h"
#include "platform/presentation.h"
#include "platform/renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace lm {

class PresentThread;

class SdlPresentation final : public Presentation {
public:
    // Uses the scene's ArtLibrary service, or loads one from options.assetDir / "art" and
    // provides it. Throws std::runtime_error when the window cannot be made.
    SdlPresentation(Scene& scene, const PresentationOptions& options);
    ~SdlPresentation() override;

    bool pumpEvents() override;
    bool saveScreenshot(const std::filesystem::path& file, std::string& error) override;
    void present() override;
    void finishPresenting() override;
    bool presentsOnItsOwnThread() const override { return presenter_ != nullptr; }
    // The thread that shows the frames, or null where present() shows them itself.
    const PresentThread* presentThread() const { return presenter_.get(); }

    // One window event: keys into the scene's input (repeats ignored, the Android back button as
    // Escape, F11 toggles fullscreen), pointers to the scene's PointerSink, focus loss releases
    // everything held, closing ends the session.
    void handleEvent(const SDL_Event& e);

    Renderer& renderer() { return renderer_; }
    bool headless() const { return headless_; }
    bool closed() const { return closed_; }
    bool fullscreen() const;

protected:
    void beforeLoading(std::vector<LoadStep>& steps) override;
    void loadProgress(float done, const std::string& nextLabel) override;

private:
    void ensureOffscreen();
    void sendPointer(int kind, int64_t id, float x, float y);
    void cancelPointers();

    Scene& scene_;
    PresentationOptions options_;
    bool headless_;
    std::unique_ptr<ArtLibrary> ownArt_;
    const ArtLibrary* art_ = nullptr;
    Renderer renderer_;
    std::unique_ptr<LoadingCover> cover_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Surface* offscreen_ = nullptr;
    bool videoStarted_ = false;
    bool closed_ = false;
    bool vsync_ = false;
    uint64_t lastShown_ = 0;      // performance counter
    // Frames shown on a thread of their own (the software renderer on the window's pixels), and
    // what this thread waited for it since the last present().
    std::unique_ptr<PresentThread> presenter_;
    double showWaitMs_ = 0;
    uint64_t lastCoverDraw_ = 0;  // milliseconds
    // Pointers that are down, so focus loss can cancel them.
    bool mouseDown_ = false;
    std::array<int64_t, 10> fingers_{};
    size_t fingerCount_ = 0;
};

}  // namespace lm
