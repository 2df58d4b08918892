#pragma once
// The desktop's stand-in for a rewarded video: a full-screen picture over everything else, a
// candy panel titled "Rewarded video" with the seconds left in a big ring, a bar that fills as the
// video plays, and a close button (an "X") in the top-right corner.
//
// The overlay only draws and answers where its close button is; the desktop ad provider owns the
// state it draws (AdVideoState) and decides what a click does.
#include <memory>

#include "platform/math.h"
#include "platform/overlay.h"

struct SDL_Renderer;

namespace lm {

class FontCache;

struct AdVideoState {
    bool up = false;
    double seconds = 5;      // length of the video
    double secondsLeft = 0;  // of the countdown
    bool earned = false;     // watched to the end
};

class AdVideoOverlay final : public Overlay {
public:
    // Above the user interface, below the loading cover.
    static constexpr int kOrder = 5000;

    // fonts may be nullptr: the overlay then makes its own cache when it first draws text.
    AdVideoOverlay(const AdVideoState& state, FontCache* fonts);
    ~AdVideoOverlay() override;
    AdVideoOverlay(const AdVideoOverlay&) = delete;
    AdVideoOverlay& operator=(const AdVideoOverlay&) = delete;

    int overlayOrder() const override { return kOrder; }
    void drawOverlay(SDL_Renderer* renderer, SpriteTextures& art, int pixelWidth, int pixelHeight) override;
    void draw(SDL_Renderer* renderer, int pixelWidth, int pixelHeight);

    // The close button as a circle in pixels of a target of that size.
    struct Circle {
        float x = 0, y = 0, radius = 0;
    };
    static Circle closeButton(int pixelWidth, int pixelHeight);
    // Whether a point in window coordinates ((0,0) top-left, (1,1) bottom-right) lies on the
    // close button, for the window size last drawn (1280x720 until the first draw).
    bool hitsClose(float x, float y) const;
    // The close button's centre in window coordinates.
    Vec2 closeCentre() const;

    // The target size the layout follows now.
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

private:
    void drawText(SDL_Renderer* r, const char* text, int pixelSize, float centreX, float centreY, float outline);

    const AdVideoState& state_;
    FontCache* fonts_;
    std::unique_ptr<FontCache> ownFonts_;
    int width_ = 1280, height_ = 720;
};

}  // namespace lm
