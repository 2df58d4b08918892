#pragma once
// The window, the renderer, the user interface's pointer input and the sound device, behind one
// object that the program creates for a windowed or a headless session.
#include <filesystem>
#include <memory>
#include <string>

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
    // Reads the window's events into the scene's input and the user interface. Returns false once
    // the window has been closed. Headless sessions have no events and always return true.
    virtual bool pumpEvents() = 0;
    // Renders the scene as it stands into a PNG of the window's size (headless: 1280x720).
    virtual bool saveScreenshot(const std::filesystem::path& file, std::string& error) = 0;
    // Shows the rendered frame (windowed); waits for vsync.
    virtual void present() = 0;
};

}  // namespace lm

namespace lm {
// Creates the presentation for a session: a window, renderer and sound device, or the headless
// stand-ins (offscreen software rendering for screenshots, a silent mixer).
std::unique_ptr<Presentation> createPresentation(Scene& scene, const PresentationOptions& options);
}  // namespace lm
