#pragma once
// Draws the world through every enabled camera, then the overlays, with an SDL renderer.
//
// What draws: every active component derived from Renderable, found each frame by walking the
// scene's list of active components (so the cost follows the active objects, never the objects
// ever made; a component needs no registration, only to derive from Renderable). Items are
// sorted by (sortingOrder, tieBreak, order added) and drawn through each enabled camera in
// order of depth; the first camera's background clears the picture. Overlays are registered
// with addOverlay and drawn afterwards in increasing overlayOrder over the whole window.
//
// Art is rasterised from SVG once per sprite, on first use or ahead of time through
// prepareTextures, at a scale that follows the target's pixel height: a sprite seen by a camera
// of orthoSize 5 is drawn at one texture pixel per screen pixel. A large change of the output
// height (a window going fullscreen) drops the textures so they are made again at the new size.
// On SDL's software renderer (headless screenshots, machines without a GPU), where scaling a copy
// costs several times a plain copy, sprites are rasterised at exactly the size the closest world
// camera shows them, copies within a pixel of that size are made unscaled, fully opaque sprites
// are copied without blending, and only the box of a sprite's non-transparent pixels is copied.
// A sprite with a tint (ArtLibrary::addTinted) has the colour multiplied into its pixels then.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL_rect.h>

#include "platform/overlay.h"
#include "platform/renderable.h"
#include "platform/scene.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace lm {

class ArtLibrary;
class Camera;

class Renderer final : public Subsystem, public SpriteTextures {
public:
    // Output height at which one SVG pixel is one texture pixel.
    static constexpr float kRasterReferenceHeight = 1000.0f;

    explicit Renderer(const ArtLibrary& art);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The SDL renderer to draw with (a window's or one on an offscreen surface); nullptr detaches.
    // Textures made for the previous target are dropped.
    void setTarget(SDL_Renderer* target);
    SDL_Renderer* target() const { return target_; }
    // Windowed sessions draw in every frame's render step; headless ones only for screenshots.
    bool drawEveryFrame = false;

    // Overlays draw after the cameras in increasing overlayOrder (ties: order of adding). The
    // owner removes its overlay before destroying it.
    void addOverlay(Overlay* overlay);
    void removeOverlay(Overlay* overlay);

    void onRender(Scene& scene) override;
    // Draws the scene as it stands into the target (nothing without a target).
    void renderFrame(Scene& scene);

    // The sprite's texture, rasterised on first use; nullptr without a target or when the file
    // cannot be drawn (a message naming the file goes to the standard error stream once).
    // Overlays size what they draw from the sprite's SpriteInfo, not from the texture, whose
    // pixel size follows rasterScale().
    SDL_Texture* texture(SpriteId id) override;
    // Rasterises count sprites from first on (the launch's load steps); returns how many could
    // not be drawn.
    size_t prepareTextures(SpriteId first, size_t count);
    // Texture pixels per SVG pixel for the current target.
    float rasterScale() const { return rasterScale_; }
    const ArtLibrary& art() const { return art_; }

    struct FrameStats {
        size_t items = 0;    // draw items collected
        size_t drawn = 0;    // sprite copies made, over all cameras
        size_t cameras = 0;  // cameras drawn
        size_t overlays = 0;
    };
    const FrameStats& lastFrame() const { return stats_; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool failed = false;
        bool opaque = false;  // no pixel has any transparency
        SDL_Rect visible{};   // the box of the pixels that are not fully transparent
    };
    static void measureCoverage(SDL_Surface* surface, Entry& e);
    void dropTextures();
    void updateRasterScale(int outputHeight);
    Entry* entry(SpriteId id);
    void collect(Scene& scene);
    void drawThrough(const Camera& cam, int outW, int outH);

    const ArtLibrary& art_;
    SDL_Renderer* target_ = nullptr;
    float rasterScale_ = 1;
    bool software_ = false;  // the target is SDL's software renderer
    int maxTextureW_ = 0, maxTextureH_ = 0;  // 0: no limit
    std::vector<Entry> entries_;
    std::vector<Overlay*> overlays_;
    std::vector<Overlay*> overlayOrder_;  // scratch, sorted each frame
    std::vector<Camera*> cameras_;        // scratch
    DrawList items_;
    std::vector<uint32_t> order_;         // indices into items_, sorted
    FrameStats stats_;
};

}  // namespace lm
