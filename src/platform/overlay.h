#pragma once
// The seam between the renderer and what it draws over the world (the user interface, the ad
// video, the loading cover), and the pointer events the window hands to the user interface.
#include <cstdint>

#include <SDL_pixels.h>
#include <SDL_rect.h>

#include "platform/renderable.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace lm {

// Rasterised art, owned by the renderer: a texture per sprite at the screen's pixel density.
class SpriteTextures {
public:
    virtual ~SpriteTextures() = default;
    // The sprite's texture (rasterised on first use and cached); nullptr if it cannot be drawn.
    virtual SDL_Texture* texture(SpriteId id) = 0;
    // The same, for drawing at about this pixel size: a texture of that size where one is kept.
    virtual SDL_Texture* texture(SpriteId id, int pixelWidth, int pixelHeight) {
        (void)pixelWidth;
        (void)pixelHeight;
        return texture(id);
    }
    // Draws the sprite's image over what is drawn so far, where the owner can put it into the
    // target's pixels itself: in `box` (window pixels) at the size it has there, the left `part` of
    // it, in `colour` (the texture colour and alpha an SDL copy would be given), within the
    // target's clip rectangle, as an SDL copy of its texture would. False when it cannot (the
    // image is then drawn through SDL as before).
    virtual bool drawImage(SpriteId id, const SDL_FRect& box, float part, SDL_Color colour) {
        (void)id, (void)box, (void)part, (void)colour;
        return false;
    }
    // The same for pixels of the caller's own (a glyph's shape: 32-bit, alpha in the top byte, as
    // its texture holds them), with their top left at window pixel (x, y).
    virtual bool drawPixels(const SDL_Surface* pixels, int x, int y, SDL_Color colour) {
        (void)pixels, (void)x, (void)y, (void)colour;
        return false;
    }
    // The sprite's image in `box` as a pie: the part of it within `amount` of a full turn
    // clockwise from straight up around the box's centre (0 < amount < 1). False when the owner
    // cannot draw it itself.
    virtual bool drawRadial(SpriteId id, const SDL_FRect& box, float amount, SDL_Color colour) {
        (void)id, (void)box, (void)amount, (void)colour;
        return false;
    }
    // A box of one colour blended over what is drawn so far, as SDL fills a rectangle with
    // blending. False when the owner cannot put it into the target's pixels itself.
    virtual bool fillBox(const SDL_FRect& box, SDL_Color colour) {
        (void)box, (void)colour;
        return false;
    }
};

// Drawn after every camera, in increasing order; the target is the whole window in pixels.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual int overlayOrder() const { return 0; }
    virtual void drawOverlay(SDL_Renderer* renderer, SpriteTextures& art, int pixelWidth, int pixelHeight) = 0;
    // Whether what the overlay is about to draw covers the whole window with opaque pixels (the
    // loading cover), so that nothing drawn before it can be seen.
    virtual bool coversWindow(int pixelWidth, int pixelHeight) {
        (void)pixelWidth;
        (void)pixelHeight;
        return false;
    }
};

// A finger or the mouse. Coordinates are normalised to the window: (0,0) top-left, (1,1)
// bottom-right. The mouse has id -1; fingers keep their own ids while they touch.
struct PointerEvent {
    enum class Kind : uint8_t { Down, Move, Up, Cancel } kind = Kind::Down;
    int64_t id = -1;
    float x = 0, y = 0;
};

class PointerSink {
public:
    virtual ~PointerSink() = default;
    // Called by the window between frames; the sink applies them in the next frame's input step.
    virtual void queuePointer(const PointerEvent& e) = 0;
};

}  // namespace lm
