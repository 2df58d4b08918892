#include "platform/sdl_presentation.h"

#include "platform/safe_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/overlay.h"
#include "platform/present_thread.h"

namespace lm {

namespace {

const ArtLibrary* resolveArt(Scene& scene, const PresentationOptions& options, std::unique_ptr<ArtLibrary>& own) {
    if (const ArtLibrary* art = scene.service<ArtLibrary>()) return art;
    own = std::make_unique<ArtLibrary>();
    if (!options.assetDir.empty()) own->load(options.assetDir / "art");
    scene.provide<ArtLibrary>(own.get());
    return own.get();
}

// Whether the machine has no graphics device at all (Linux: no render node), so that OpenGL could
// only be drawn on the processor and is not tried.
bool noGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& node : std::filesystem::directory_iterator("/dev/dri", ec))
        if (node.path().filename().string().starts_with("renderD")) return false;
    return true;
#else
    return false;
#endif
}

// Whether an OpenGL renderer's driver rasterises on the processor (no graphics chip, or none
// the system can use): its name says so.
bool drawsOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kRendererName = 0x1F01;  // GL_RENDERER
    const char* name = reinterpret_cast<const char*>(getString(kRendererName));
    if (!name) return false;
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (std::strstr(name, cpu)) return true;
    return false;
}

// Whether the software renderer's picture goes to the window through the video driver's own
// framebuffer (not through a texture of another renderer), on a driver whose framebuffer may be
// updated from a thread other than the one that made the window, one call at a time: X11 (SDL
// starts Xlib with XInitThreads), and the drivers without a display.
bool framebufferShownFromAnyThread(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "software") != 0) return false;
    // SDL takes a texture of another renderer for the window's pixels unless this says not to.
    const char* accel = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (!accel || !(*accel == '0' || SDL_strcasecmp(accel, "false") == 0 || SDL_strcasecmp(accel, "software") == 0))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    for (const char* any : {"x11", "dummy", "offscreen"})
        if (std::strcmp(driver, any) == 0) return true;
    return false;
}

}  // namespace

SdlPresentation::SdlPresentation(Scene& scene, const PresentationOptions& options)
    : scene_(scene),
      options_(options),
      headless_(options.headless),
      art_(resolveArt(scene, options, ownArt_)),
      renderer_(*art_) {
    if (!headless_) {
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
        videoStarted_ = true;
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_) {
            // A graphics driver that draws on the processor costs several cores for what the
            // game's own compositor does on one: take the software renderer there, unless the
            // player named a renderer (SDL_RENDER_DRIVER).
            const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
            const bool choose = !(named && *named);
            const bool namedSoftware = named && SDL_strcasecmp(named, "software") == 0;
            if (!namedSoftware && (!choose || !noGraphicsDevice()))
                sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (sdlRenderer_ && choose && drawsOnTheProcessor(sdlRenderer_)) {
                SDL_DestroyRenderer(sdlRenderer_);
                sdlRenderer_ = nullptr;
            }
            if (!sdlRenderer_) {
                // The software renderer's picture goes to the window as it is, not through a
                // texture of yet another renderer (which would be OpenGL on the processor too).
                if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
                    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            }
        }
        if (!sdlRenderer_) {
            std::string why = SDL_GetError();
            if (window_) SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw std::runtime_error("cannot open the game's window: " + why);
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        renderer_.setTarget(sdlRenderer_);
        renderer_.setWindow(window_);
        renderer_.drawEveryFrame = true;
        renderer_.prepareAhead = true;
        cover_ = std::make_unique<LoadingCover>(options.fontPath, art_);
        // Putting the software renderer's picture up waits for the display server to copy it
        // (about a millisecond at 1280x720 on X11) and allocates the server's reply: that is done
        // on a thread of its own while the game's thread goes on to its pacing sleep. A GPU
        // renderer (paced by vsync) shows its frames where it draws them. (SDL's software
        // renderer reports vsync too but does not wait for it: the session's loop paces it.)
        if (framebufferShownFromAnyThread(sdlRenderer_))
            presenter_ = std::make_unique<PresentThread>([this] {
                if (onPresentThread) onPresentThread();
                SDL_RenderPresent(sdlRenderer_);
            });
    }
    scene_.addSubsystem(&renderer_);
    scene_.provide<Renderer>(&renderer_);
    scene_.provide<Presentation>(this);
}

SdlPresentation::~SdlPresentation() {
    presenter_.reset();  // the frame in flight is shown before anything it uses goes
    scene_.removeSubsystem(&renderer_);
    if (scene_.service<Renderer>() == &renderer_) scene_.provide<Renderer>(nullptr);
    if (scene_.service<Presentation>() == this) scene_.provide<Presentation>(nullptr);
    if (ownArt_ && scene_.service<ArtLibrary>() == ownArt_.get()) scene_.provide<ArtLibrary>(nullptr);
    // Textures belong to the SDL renderer: drop them before it goes.
    renderer_.setTarget(nullptr);
    renderer_.setSurface(nullptr);
    cover_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (offscreen_) SDL_FreeSurface(offscreen_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPresentation::ensureOffscreen() {
    if (sdlRenderer_) return;
    offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!offscreen_) return;
    sdlRenderer_ = SDL_CreateSoftwareRenderer(offscreen_);
    if (!sdlRenderer_) {
        SDL_FreeSurface(offscreen_);
        offscreen_ = nullptr;
        return;
    }
    renderer_.setTarget(sdlRenderer_);
    renderer_.setSurface(offscreen_);
}

bool SdlPresentation::pumpEvents() {
    if (headless_) return true;
    finishPresenting();  // reading events may resize the window or change its mode
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    return !closed_;
}

bool SdlPresentation::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlPresentation::sendPointer(int kind, int64_t id, float x, float y) {
    if (PointerSink* sink = scene_.service<PointerSink>())
        sink->queuePointer({PointerEvent::Kind(kind), id, std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)});
}

void SdlPresentation::cancelPointers() {
    if (mouseDown_) sendPointer(int(PointerEvent::Kind::Cancel), -1, 0, 0);
    for (size_t i = 0; i < fingerCount_; ++i) sendPointer(int(PointerEvent::Kind::Cancel), fingers_[i], 0, 0);
    mouseDown_ = false;
    fingerCount_ = 0;
}

void SdlPresentation::handleEvent(const SDL_Event& e) {
    using Kind = PointerEvent::Kind;
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (onAppPause) onAppPause();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                closed_ = true;
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                if (onAppPause) onAppPause();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                scene_.input().releaseAll();
                cancelPointers();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_F11) {
                if (down && window_) SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            if (key == SDLK_AC_BACK) key = SDLK_ESCAPE;
            scene_.input().queueKey(key, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Touches also arrive as mouse events; they are taken from the finger events instead.
            const bool motion = e.type == SDL_MOUSEMOTION;
            if ((motion ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) break;
            if (!motion && e.button.button != SDL_BUTTON_LEFT) break;
            int w = 1, h = 1;
            if (window_) SDL_GetWindowSize(window_, &w, &h);
            const float x = float(motion ? e.motion.x : e.button.x) / float(std::max(1, w));
            const float y = float(motion ? e.motion.y : e.button.y) / float(std::max(1, h));
            if (motion) {
                if (mouseDown_) sendPointer(int(Kind::Move), -1, x, y);
            } else if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseDown_ = true;
                sendPointer(int(Kind::Down), -1, x, y);
            } else if (mouseDown_) {
                mouseDown_ = false;
                sendPointer(int(Kind::Up), -1, x, y);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int64_t id = e.tfinger.fingerId;
            auto* end = fingers_.begin() + fingerCount_;
            auto* held = std::find(fingers_.begin(), end, id);
            if (e.type == SDL_FINGERDOWN) {
                if (held == end && fingerCount_ < fingers_.size()) fingers_[fingerCount_++] = id;
                sendPointer(int(Kind::Down), id, e.tfinger.x, e.tfinger.y);
            } else if (held == end) {
                break;  // a finger that went down before the window had focus
            } else if (e.type == SDL_FINGERMOTION) {
                sendPointer(int(Kind::Move), id, e.tfinger.x, e.tfinger.y);
            } else {
                *held = fingers_[--fingerCount_];
                sendPointer(int(Kind::Up), id, e.tfinger.x, e.tfinger.y);
            }
            break;
        }
        default: break;
    }
}

bool SdlPresentation::saveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (headless_) ensureOffscreen();
    finishPresenting();
    if (!sdlRenderer_) {
        error = std::string("no renderer for the screenshot: ") + SDL_GetError();
        return false;
    }
    renderer_.renderFrame(scene_, true);
    SDL_RenderFlush(sdlRenderer_);
    SDL_Surface* shot = offscreen_;
    SDL_Surface* read = nullptr;
    if (!shot) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
        read = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (!read || SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGB888, read->pixels, read->pitch) != 0) {
            error = std::string("cannot read the window's pixels: ") + SDL_GetError();
            if (read) SDL_FreeSurface(read);
            return false;
        }
        shot = read;
    }
    const bool ok = writeFileSafely(
        file,
        [shot](std::FILE* out, std::string& why) {
            SDL_RWops* rw = SDL_RWFromFP(out, SDL_FALSE);
            if (!rw || IMG_SavePNG_RW(shot, rw, 1) != 0) {
                why = std::string("cannot encode the picture: ") + IMG_GetError();
                return false;
            }
            return true;
        },
        error);
    if (read) SDL_FreeSurface(read);
    return ok;
}

void SdlPresentation::finishPresenting() {
    if (presenter_) showWaitMs_ += presenter_->settle();
}

void SdlPresentation::present() {
    lastPresent_ = {};
    if (headless_ || !sdlRenderer_) return;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    auto millis = [frequency](uint64_t ticks) { return double(ticks) * 1000.0 / double(frequency); };
    uint64_t shown = 0;
    if (presenter_) {
        finishPresenting();
        lastPresent_.showMs = presenter_->lastShowMs();
        lastPresent_.showWaitMs = showWaitMs_;
        showWaitMs_ = 0;
        presenter_->handOver();
        shown = SDL_GetPerformanceCounter();
    } else {
        const uint64_t before = SDL_GetPerformanceCounter();
        SDL_RenderPresent(sdlRenderer_);
        shown = SDL_GetPerformanceCounter();
        lastPresent_.showMs = millis(shown - before);
    }
    if (vsync_) return;
    // Without vsync, hold the frame rate at the target instead of spinning.
    const int fps = std::max(1, scene_.time().targetFrameRate);
    const uint64_t period = frequency / uint64_t(fps);
    if (lastShown_ != 0 && shown - lastShown_ < period) {
        SDL_Delay(uint32_t((period - (shown - lastShown_)) * 1000 / frequency));
    }
    lastShown_ = SDL_GetPerformanceCounter();
    lastPresent_.waitMs = millis(lastShown_ - shown);
}

void SdlPresentation::beforeLoading(std::vector<LoadStep>&) {
    if (headless_) return;  // headless sessions rasterise only what a screenshot shows
    // The art every world shares is rasterised ahead on the renderer's workers while the rest
    // loads and the title screen comes up, under the loading cover. A world's own art is asked
    // for when the world is applied.
    renderer_.keepReady(art_->sharedSprites());
    renderer_.primeFor(scene_);
}

void SdlPresentation::loadProgress(float done, const std::string&) {
    if (headless_ || !cover_) return;
    finishPresenting();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    // Redraw at most about thirty times a second; vsync would otherwise slow the loading down.
    const uint64_t now = SDL_GetTicks64();
    if (done > 0 && done < 1 && now - lastCoverDraw_ < 33) return;
    lastCoverDraw_ = now;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    cover_->progress = done;
    cover_->draw(sdlRenderer_, &renderer_, w, h);
    SDL_RenderPresent(sdlRenderer_);
}

}  // namespace lm
