/*
 * Paints each frame of the overlay from two primitives, roundedBox and stroke, which send coloured
 * triangles to SDL, plus drawText for the words. draw works back to front, so the order of its
 * calls is the layering. Sizes are multiples of one unit taken from the target size. draw stores
 * that size before anything else, and hitsClose and closeCentre read it back, so the click area
 * follows the last size drawn. No clock is kept here: the shared AdVideoState decides whether the
 * overlay shows, how full the bar is and whether the ring holds digits or a tick.
 */
#include "platform/ad_video_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/ui_text.h"

namespace lm {

namespace {

constexpr SDL_Color kInk{58, 31, 53, 255};  // the dark plum outline of the game's art
constexpr SDL_Color kWhite{255, 255, 255, 255};

// Layout unit: one pixel of a 1280x720 window, shrunk to fit narrower or shorter ones.
float unit(int w, int h) { return std::min(float(h) / 720.0f, float(w) / 1280.0f); }

// Mixes channel by channel, alpha included, and rounds instead of truncating: halfway from 0 to
// 255 is 127.5, which gives 128. The clamp on t keeps each channel between its two ends.
SDL_Color blend(SDL_Color a, SDL_Color b, float t) {
    t = clamp01(t);
    auto ch = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// A rounded box filled with a top-to-bottom gradient, as a fan around its middle: kSteps points
// per corner arc, the corners walked clockwise from the top-left.
void roundedBox(SDL_Renderer* r, float x, float y, float w, float h, float radius, SDL_Color top, SDL_Color bottom) {
    constexpr int kSteps = 9;
    constexpr int kRim = 4 * kSteps;
    // Corner centres would cross if the radius passed half the shorter side. At exactly half of a
    // square the four arcs meet as a circle, which is what disc relies on.
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(w, h));
    std::array<SDL_Vertex, kRim + 1> v{};
    std::array<int, 3 * kRim> idx{};
    // Colour depends on height alone; a box of no height takes the top colour instead of dividing
    // by zero.
    auto colourAt = [&](float py) { return blend(top, bottom, h > 0 ? (py - y) / h : 0); };
    v[0] = {{x + 0.5f * w, y + 0.5f * h}, colourAt(y + 0.5f * h), {0, 0}};
    const std::array<Vec2, 4> centres{{{x + radius, y + radius},
                                       {x + w - radius, y + radius},
                                       {x + w - radius, y + h - radius},
                                       {x + radius, y + h - radius}}};
    // Vertex 0 is the middle of the fan, so the rim starts at 1.
    int n = 1;
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of the quarter turn are included: corner 0 runs from pi at s = 0 to 1.5 pi at
        // s = 8. The next corner starts at that same angle around its own centre, and the gap
        // between the two points is the box's straight edge.
        for (int s = 0; s < kSteps; ++s) {
            // Screen y points down, so angles from pi (left) through 3pi/2 (up) walk clockwise.
            float angle = float(M_PI) * (1.0f + 0.5f * float(corner) + 0.5f * float(s) / float(kSteps - 1));
            float px = centres[size_t(corner)].x + radius * std::cos(angle);
            float py = centres[size_t(corner)].y + radius * std::sin(angle);
            v[size_t(n++)] = {{px, py}, colourAt(py), {0, 0}};
        }
    }
    // One triangle per rim point, joining it to the next. The modulo closes the fan: i = 35 pairs
    // vertex 36 with vertex 1.
    for (int i = 0; i < kRim; ++i) {
        idx[size_t(3 * i)] = 0;
        idx[size_t(3 * i + 1)] = 1 + i;
        idx[size_t(3 * i + 2)] = 1 + (i + 1) % kRim;
    }
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void disc(SDL_Renderer* r, float cx, float cy, float radius, SDL_Color top, SDL_Color bottom) {
    roundedBox(r, cx - radius, cy - radius, 2 * radius, 2 * radius, radius, top, bottom);
}

// A box with the art's thick dark rim around a gradient inside.
void rimmedBox(SDL_Renderer* r, float x, float y, float w, float h, float radius, float rim, SDL_Color top,
               SDL_Color bottom) {
    roundedBox(r, x, y, w, h, radius, kInk, kInk);
    // Taking the rim off the radius as well keeps both arcs around the same centres, so the dark
    // band is equally thick at the corners.
    roundedBox(r, x + rim, y + rim, w - 2 * rim, h - 2 * rim, std::max(0.0f, radius - rim), top, bottom);
}

// A stroke with square ends from a to b.
void stroke(SDL_Renderer* r, Vec2 a, Vec2 b, float width, SDL_Color c) {
    Vec2 d = b - a;
    float len = d.length();
    // Two equal points give no direction, and the divisions below would be by zero.
    if (len <= 0) return;
    // n reaches half the width sideways and e half the width along the line, so strokes sharing an
    // end point overlap there. A stroke 10 long and 4 wide along x has n = (0, 2) and e = (2, 0)
    // and covers 14 by 4.
    Vec2 n{-d.y / len * 0.5f * width, d.x / len * 0.5f * width};
    Vec2 e = d * (0.5f * width / len);
    a = a - e;
    b = b + e;
    std::array<SDL_Vertex, 4> v{{{{a.x + n.x, a.y + n.y}, c, {0, 0}},
                                 {{b.x + n.x, b.y + n.y}, c, {0, 0}},
                                 {{b.x - n.x, b.y - n.y}, c, {0, 0}},
                                 {{a.x - n.x, a.y - n.y}, c, {0, 0}}}};
    const std::array<int, 6> idx{0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, nullptr, v.data(), 4, idx.data(), 6);
}

// The same stroke twice: a wide dark one under a narrower coloured one.
void inkedStroke(SDL_Renderer* r, Vec2 a, Vec2 b, float width, float rim, SDL_Color c) {
    stroke(r, a, b, width + 2 * rim, kInk);
    stroke(r, a, b, width, c);
}

}  // namespace

// Keeps a reference to the state, which must therefore outlive the overlay. A font cache passed in
// stays the caller's.
AdVideoOverlay::AdVideoOverlay(const AdVideoState& state, FontCache* fonts) : state_(state), fonts_(fonts) {}

// Defined here because destroying the unique_ptr needs the full FontCache type, which the header
// only declares.
AdVideoOverlay::~AdVideoOverlay() = default;

// Drawing and hit test share this circle, so they cannot drift apart. A 1280x720 target gives
// centre (1210, 70) and radius 38; 640x720 halves the unit and gives (605, 35) and 19.
AdVideoOverlay::Circle AdVideoOverlay::closeButton(int w, int h) {
    float u = unit(w, h);
    return {float(w) - 70 * u, 70 * u, 38 * u};
}

// Goes back to pixels before measuring, since equal fractions of width and height are different
// distances. At 1280x720 the reach is 47.5 pixels. Whether the overlay is up is not checked here.
bool AdVideoOverlay::hitsClose(float x, float y) const {
    Circle c = closeButton(width_, height_);
    // A little slack around the drawn button, as fingers are wider than the mouse.
    float dx = x * float(width_) - c.x, dy = y * float(height_) - c.y, reach = c.radius * 1.25f;
    return dx * dx + dy * dy <= reach * reach;
}

Vec2 AdVideoOverlay::closeCentre() const {
    Circle c = closeButton(width_, height_);
    return {c.x / float(width_), c.y / float(height_)};
}

void AdVideoOverlay::drawOverlay(SDL_Renderer* renderer, SpriteTextures&, int pixelWidth, int pixelHeight) {
    draw(renderer, pixelWidth, pixelHeight);
}

void AdVideoOverlay::draw(SDL_Renderer* r, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // Stored ahead of the check on state_.up, so the hit test knows the size even while nothing is
    // shown. Sizes of zero are turned away first, as closeCentre divides by these.
    width_ = w;
    height_ = h;
    if (!r || !state_.up) return;
    const float fw = float(w), fh = float(h), u = unit(w, h);
    const double played = std::max(0.0, state_.seconds - state_.secondsLeft);
    // A video of no length counts as fully played.
    const float progress = state_.seconds > 0 ? clamp01(float(played / state_.seconds)) : 1.0f;
    // A clip rectangle left by earlier drawing would crop the picture, and the translucent colours
    // below need blending on.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

    // The "video": a deep berry picture with bubbles of sugar drifting up as it plays.
    roundedBox(r, 0, 0, fw, fh, 0, {72, 24, 88, 255}, {150, 52, 130, 255});
    constexpr std::array<SDL_Color, 4> kBubbles{
        {{255, 170, 212, 110}, {126, 214, 255, 110}, {255, 236, 120, 110}, {150, 240, 190, 110}}};
    for (int i = 0; i < 14; ++i) {
        float lane = (float(i) + 0.5f) / 14.0f;
        // The fraction of the way up, wrapped at 1. Speeds go from 0.08 to 0.14 of the path per
        // second played, and the i * 37 term scatters the starts: 0, 0.37, 0.74, 0.11 and so on.
        float rise = std::fmod(float(played) * (0.08f + 0.015f * float(i % 5)) + float((i * 37) % 100) / 100.0f, 1.0f);
        float radius = (14 + float(i % 4) * 9) * u;
        // The path runs from one radius below the bottom edge to one above the top, so the wrap
        // happens out of sight.
        disc(r, lane * fw, fh + radius - rise * (fh + 2 * radius), radius, kBubbles[size_t(i) % kBubbles.size()],
             kBubbles[size_t(i) % kBubbles.size()]);
    }

    // The panel.
    const float pw = 780 * u, ph = 440 * u, px = 0.5f * (fw - pw), py = 0.5f * (fh - ph), rim = 9 * u;
    roundedBox(r, px + 10 * u, py + 14 * u, pw, ph, 56 * u, {30, 8, 40, 90}, {30, 8, 40, 90});
    rimmedBox(r, px, py, pw, ph, 56 * u, rim, {255, 150, 200, 255}, {228, 70, 150, 255});
    roundedBox(r, px + 40 * u, py + 20 * u, pw - 80 * u, 44 * u, 22 * u, {255, 255, 255, 120}, {255, 255, 255, 30});
    drawText(r, "Rewarded video", int(std::lround(58 * u)), 0.5f * fw, py + 78 * u, 4 * u);

    // The countdown ring, or a tick once the reward is earned.
    const float cx = 0.5f * fw, cy = py + 222 * u, ring = 92 * u;
    disc(r, cx, cy, ring, kInk, kInk);
    disc(r, cx, cy, ring - rim, {255, 250, 236, 255}, {255, 226, 204, 255});
    if (state_.earned) {
        const SDL_Color mint{60, 200, 140, 255};
        inkedStroke(r, {cx - 44 * u, cy + 2 * u}, {cx - 12 * u, cy + 34 * u}, 22 * u, 5 * u, mint);
        inkedStroke(r, {cx - 12 * u, cy + 34 * u}, {cx + 46 * u, cy - 32 * u}, 22 * u, 5 * u, mint);
        // The first leg once more, so the second's rim does not cut across the joint.
        stroke(r, {cx - 44 * u, cy + 2 * u}, {cx - 12 * u, cy + 34 * u}, 22 * u, mint);
    } else {
        char digits[16];
        // Rounds up, so 4.2 seconds left shows 5. The small subtraction stops a rounding residue
        // just above 3 from showing as 4.
        std::snprintf(digits, sizeof digits, "%d", int(std::ceil(std::max(0.0, state_.secondsLeft) - 1e-6)));
        drawText(r, digits, int(std::lround(118 * u)), cx, cy, 5 * u);
    }
    drawText(r, state_.earned ? "Reward earned! Close to go on" : "Watch to the end for your reward",
             int(std::lround(30 * u)), cx, py + 352 * u, 3 * u);

    // How much has played.
    const float bw = 560 * u, bh = 30 * u, bx = 0.5f * (fw - bw), by = py + ph - 62 * u;
    rimmedBox(r, bx, by, bw, bh, 0.5f * bh, 5 * u, {255, 244, 250, 255}, {250, 214, 232, 255});
    if (progress > 0) {
        // Never narrower than it is high, so the fill starts as a full circle: at unit 1 and
        // progress 0.02 the 11 pixels become 20.
        float inner = bh - 10 * u, fill = std::max(inner, (bw - 10 * u) * progress);
        roundedBox(r, bx + 5 * u, by + 5 * u, fill, inner, 0.5f * inner, {150, 245, 200, 255}, {40, 190, 140, 255});
    }

    // The close button.
    Circle c = closeButton(w, h);
    disc(r, c.x + 3 * u, c.y + 5 * u, c.radius, {30, 8, 40, 110}, {30, 8, 40, 110});
    disc(r, c.x, c.y, c.radius, kInk, kInk);
    disc(r, c.x, c.y, c.radius - 6 * u, {255, 110, 120, 255}, {226, 52, 82, 255});
    const float arm = 0.38f * c.radius;
    stroke(r, {c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, 9 * u, kWhite);
    stroke(r, {c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, 9 * u, kWhite);
}

void AdVideoOverlay::drawText(SDL_Renderer* r, const char* text, int size, float cx, float cy, float outline) {
    if (!fonts_) {
        ownFonts_ = std::make_unique<FontCache>();
        fonts_ = ownFonts_.get();
    }
    // A tiny window could otherwise round the size down to zero.
    size = std::max(size, 6);
    int width = 0, height = 0;
    // Measures first, so the line can be centred. Characters without a glyph add no width here and
    // are skipped below, keeping both walks in step.
    for (const char* c = text; *c; ++c)
        if (const FontCache::Glyph* g = fonts_->glyph(r, size, *c)) {
            width += g->advance;
            height = std::max(height, g->height);
        }
    if (width == 0) return;
    // Dark copies around the white one make the outline.
    constexpr std::array<Vec2, 9> kOffsets{
        {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 0}}};
    // Eight ink passes come first; the last, with no offset, is white and must stay last to lie on
    // top.
    for (size_t pass = 0; pass < kOffsets.size(); ++pass) {
        const bool fill = pass + 1 == kOffsets.size();
        const SDL_Color col = fill ? kWhite : kInk;
        float x = std::round(cx - 0.5f * float(width)) + kOffsets[pass].x * outline;
        const float y = std::round(cy - 0.5f * float(height)) + kOffsets[pass].y * outline;
        for (const char* c = text; *c; ++c) {
            const FontCache::Glyph* g = fonts_->glyph(r, size, *c);
            if (!g) continue;
            // A glyph without a texture still moves the pen.
            if (g->texture) {
                // Set for each glyph because all passes share the cached textures, which keep the
                // previous tint.
                SDL_SetTextureColorMod(g->texture, col.r, col.g, col.b);
                SDL_SetTextureAlphaMod(g->texture, 255);
                SDL_FRect dst{x, y, float(g->width), float(g->height)};
                SDL_RenderCopyF(r, g->texture, nullptr, &dst);
            }
            x += float(g->advance);
        }
    }
}

}  // namespace lm
