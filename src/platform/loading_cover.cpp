/*
 * Paints the launch cover back to front in one pass: backdrop, stripes, sprinkles, title panel,
 * sprites and progress bar. Shapes are built as coloured vertex fans and sized in units from
 * unitFor, so the layout scales with the target. draw can be called directly or through
 * drawOverlay, which obeys shown. The title alone is cached: drawTitle renders it into two
 * textures and reuses them until the renderer or the target height changes.
 */
#include "platform/loading_cover.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/art_library.h"
#include "platform/ui_text.h"

namespace lm {

namespace {

constexpr SDL_Color kOutline{58, 31, 53, 255};  // the dark plum of every outline in the art

// Each channel is blended and rounded on its own, with t held to 0 to 1: halfway between 170 and
// 222 gives 196.
SDL_Color mix(SDL_Color a, SDL_Color b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(lerp(float(x), float(y), clamp01(t)))); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// A convex polygon as a triangle fan around its first vertex.
template <size_t N>
void fillFan(SDL_Renderer* r, const std::array<SDL_Vertex, N>& v, size_t count) {
    std::array<int, 3 * N> idx{};
    size_t n = 0;
    // A fan of count vertices makes count - 2 triangles; a quad gives 0,1,2 and 0,2,3. With fewer
    // than three vertices nothing is indexed.
    for (size_t i = 1; i + 1 < count; ++i) {
        idx[n++] = 0;
        idx[n++] = int(i);
        idx[n++] = int(i + 1);
    }
    SDL_RenderGeometry(r, nullptr, v.data(), int(count), idx.data(), int(n));
}

// A rounded rectangle with a vertical gradient from top to bottom.
void fillRoundedRect(SDL_Renderer* r, SDL_FRect rect, float radius, SDL_Color top, SDL_Color bottom) {
    constexpr int kArc = 10;
    // The radius is at most half the shorter side, so corners can't overlap, and never negative.
    // At radius 0 each corner's points coincide and the shape is a plain rectangle.
    radius = std::max(0.0f, std::min({radius, rect.w * 0.5f, rect.h * 0.5f}));
    // One centre, 4 * 11 arc points and the repeated first arc point: 46 vertices.
    std::array<SDL_Vertex, 4 * (kArc + 1) + 2> v{};
    size_t n = 0;
    auto put = [&](float x, float y) {
        // The gradient comes from colouring each vertex by its height and letting the renderer
        // interpolate; a rectangle without height takes the top colour.
        SDL_Color c = mix(top, bottom, rect.h > 0 ? (y - rect.y) / rect.h : 0);
        v[n++] = SDL_Vertex{{x, y}, c, {0, 0}};
    };
    put(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
    // Corners run bottom right, bottom left, top left, top right. With y growing downwards, that
    // is the order in which the angle sweeps its four quarters, so the points form one unbroken
    // outline.
    const float cx[4] = {rect.x + rect.w - radius, rect.x + radius, rect.x + radius, rect.x + rect.w - radius};
    const float cy[4] = {rect.y + rect.h - radius, rect.y + rect.h - radius, rect.y + radius, rect.y + radius};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kArc; ++i) {
            float a = float(M_PI) * 0.5f * (float(corner) + float(i) / kArc);
            put(cx[corner] + radius * std::cos(a), cy[corner] + radius * std::sin(a));
        }
    }
    // Repeating the first arc point closes the gap between the last corner and the first.
    v[n++] = v[1];
    fillFan(r, v, n);
}

void fillCircle(SDL_Renderer* r, float x, float y, float radius, SDL_Color c) {
    fillRoundedRect(r, {x - radius, y - radius, 2 * radius, 2 * radius}, radius, c, c);
}

// A rounded box with the art's thick dark outline.
void outlinedBox(SDL_Renderer* r, SDL_FRect rect, float outline, SDL_Color top, SDL_Color bottom) {
    // The outline is a full shape in the dark colour, and the smaller one drawn over it leaves
    // just the rim visible.
    fillRoundedRect(r, rect, rect.h * 0.5f, kOutline, kOutline);
    SDL_FRect in{rect.x + outline, rect.y + outline, rect.w - 2 * outline, rect.h - 2 * outline};
    fillRoundedRect(r, in, in.h * 0.5f, top, bottom);
}

// The shine across the upper part of a rounded shape.
void gloss(SDL_Renderer* r, SDL_FRect in) {
    SDL_FRect g{in.x + in.h * 0.3f, in.y + in.h * 0.12f, in.w - in.h * 0.6f, in.h * 0.3f};
    // A shape narrower than 0.6 of its height leaves no room for the shine.
    if (g.w > 0) fillRoundedRect(r, g, g.h * 0.5f, {255, 255, 255, 130}, {255, 255, 255, 40});
}

// Layout unit: one pixel of a 720 px tall target, kept inside narrow windows.
float unitFor(int w, int h) { return std::min(float(h) / 720.0f, float(w) / 1000.0f); }

}  // namespace

// art is kept as a plain pointer and not owned, so the library must outlive the cover's drawing.
LoadingCover::LoadingCover(std::string fontPath, const ArtLibrary* art) : fontPath_(std::move(fontPath)), art_(art) {}

LoadingCover::~LoadingCover() {
    dropTitle();
    // Balances only this object's own successful TTF_Init, leaving other users of SDL_ttf
    // undisturbed.
    if (ttfStarted_) TTF_Quit();
}

// SDL textures belong to the renderer that made them, so this has to run while that renderer still
// exists. Clearing titleFor_ makes the next drawTitle build them again.
void LoadingCover::dropTitle() {
    if (titleFill_) SDL_DestroyTexture(titleFill_);
    if (titleOutline_) SDL_DestroyTexture(titleOutline_);
    titleFill_ = titleOutline_ = nullptr;
    titleFor_ = nullptr;
}

SDL_FRect LoadingCover::barInside(int w, int h) {
    float u = unitFor(w, h);
    // At 1280 x 720 the unit is 1: the outer bar is 600 x 52 and its inside 588 x 40, starting at
    // x 346.
    float bw = 600 * u, bh = 52 * u, outline = 6 * u;
    SDL_FRect outer{0.5f * float(w) - 0.5f * bw, 0.72f * float(h) - 0.5f * bh, bw, bh};
    return {outer.x + outline, outer.y + outline, outer.w - 2 * outline, outer.h - 2 * outline};
}

void LoadingCover::drawOverlay(SDL_Renderer* renderer, SpriteTextures& art, int w, int h) {
    if (shown) draw(renderer, &art, w, h);
}

void LoadingCover::draw(SDL_Renderer* r, SpriteTextures* art, int w, int h) {
    if (!r || w <= 0 || h <= 0) return;
    const float fw = float(w), fh = float(h), u = unitFor(w, h);
    // A clip rectangle left by earlier drawing would cut the cover off.
    SDL_RenderSetClipRect(r, nullptr);
    // Untextured geometry uses the renderer's draw blend mode; without blending, the translucent
    // stripes, shadow and shine would come out solid.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

    // Backdrop: strawberry milk fading to peach, with soft diagonal candy stripes.
    fillRoundedRect(r, {0, 0, fw, fh}, 0, {255, 170, 212, 255}, {255, 222, 190, 255});
    const float stripe = 70 * u, slant = fh * 0.55f;
    // Stripes lean left by slant on their way down, so the loop runs past the right edge to fill
    // the lower right corner.
    for (float x = -slant; x < fw + slant; x += 2.6f * stripe) {
        std::array<SDL_Vertex, 4> v{};
        SDL_Color c{255, 255, 255, 46};
        v[0] = {{x, 0}, c, {0, 0}};
        v[1] = {{x + stripe, 0}, c, {0, 0}};
        v[2] = {{x + stripe - slant, fh}, c, {0, 0}};
        v[3] = {{x - slant, fh}, c, {0, 0}};
        fillFan(r, v, v.size());
    }
    // Sprinkles at fixed places, so the cover looks the same every launch.
    constexpr std::array<SDL_Color, 5> kSprinkles{{{255, 255, 255, 200},
                                                   {126, 214, 255, 220},
                                                   {255, 236, 120, 230},
                                                   {150, 240, 190, 220},
                                                   {255, 120, 170, 220}}};
    // Unsigned arithmetic wraps in a defined way, so the sequence is the same on every platform.
    uint32_t seed = 0x5EED1234u;
    for (int i = 0; i < 46; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The 16 bits taken give 0 to 65535, scaled to the target's width; a second step of the
        // generator gives y.
        float x = float(seed >> 8 & 0xFFFF) / 65535.0f * fw;
        seed = seed * 1664525u + 1013904223u;
        float y = float(seed >> 8 & 0xFFFF) / 65535.0f * fh;
        // Radii cycle through 5, 7.5, 10 and 12.5 units while the colours cycle through five.
        fillCircle(r, x, y, (5 + float(i % 4) * 2.5f) * u, kSprinkles[size_t(i) % kSprinkles.size()]);
    }

    // The title on a glossy bubble-gum panel.
    const float titleY = 0.36f * fh;
    SDL_FRect panel{0.5f * fw - 390 * u, titleY - 105 * u, 780 * u, 210 * u};
    SDL_FRect shadow{panel.x + 8 * u, panel.y + 12 * u, panel.w, panel.h};
    fillRoundedRect(r, shadow, shadow.h * 0.5f, {120, 40, 90, 70}, {120, 40, 90, 70});
    outlinedBox(r, panel, 9 * u, {255, 132, 190, 255}, {226, 62, 140, 255});
    gloss(r, {panel.x + 9 * u, panel.y + 9 * u, panel.w - 18 * u, panel.h - 18 * u});
    drawTitle(r, 0.5f * fw, titleY, h);

    // The character and a few coins from the art, when the library has them.
    if (art && art_) {
        // A name or texture that can't be found is skipped, so the cover draws with whatever art
        // is there.
        auto sprite = [&](const char* name, float x, float y, float heightPx) {
            SpriteId id = art_->find(name);
            if (id < 0) return;
            SDL_Texture* t = art->texture(id);
            if (!t) return;
            Vec2 s = art_->info(id).sizeUnits;
            // The width follows the sprite's own proportions; a sprite without height is drawn
            // square.
            float wpx = s.y > 0 ? heightPx * s.x / s.y : heightPx;
            SDL_FRect dst{x - 0.5f * wpx, y - 0.5f * heightPx, wpx, heightPx};
            // Colour and alpha modulation stay on a texture between draws, so both are reset to
            // show the art untinted.
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            SDL_RenderCopyF(r, t, nullptr, &dst);
        };
        sprite("pickups/coin", panel.x - 10 * u, panel.y + 30 * u, 70 * u);
        sprite("pickups/coin", panel.x + panel.w + 14 * u, panel.y + panel.h - 24 * u, 56 * u);
        const float bodyH = 130 * u, bodyX = panel.x + panel.w - 40 * u, bodyY = panel.y - 40 * u;
        sprite("character/body", bodyX, bodyY, bodyH);
        // The eyes scale with the body: at 130 units they are about 66 high.
        sprite("character/eyes", bodyX + 4 * u, bodyY - 14 * u, bodyH * 56.0f / 110.0f);
    }

    // Progress bar: a dark-rimmed track with a mint fill.
    SDL_FRect in = barInside(w, h);
    // Must equal the outline in barInside, since it adds back the rim taken off there.
    float outline = 6 * u;
    SDL_FRect outer{in.x - outline, in.y - outline, in.w + 2 * outline, in.h + 2 * outline};
    outlinedBox(r, outer, outline, {255, 244, 250, 255}, {250, 214, 232, 255});
    float p = clamp01(progress);
    if (p > 0) {
        // The fill is never narrower than it is high, which keeps its ends round: with a 588 x 40
        // inside, progress 0.02 would give about 12 but shows 40.
        SDL_FRect fill{in.x, in.y, std::max(in.h, in.w * p), in.h};
        fillRoundedRect(r, fill, fill.h * 0.5f, {150, 245, 200, 255}, {40, 190, 140, 255});
        gloss(r, fill);
    }
}

void LoadingCover::drawTitle(SDL_Renderer* r, float cx, float cy, int h) {
    // The key is stored before anything can fail, so a failed attempt isn't repeated every frame.
    // The title's text isn't part of it: a new text appears only at the next rebuild.
    if (titleFor_ != r || titleHeight_ != h) {
        dropTitle();
        titleFor_ = r;
        titleHeight_ = h;
        // Once the font has failed, later rebuilds stop here, and the message is printed only
        // once.
        if (fontMissing_) return;
        if (!ttfStarted_) {
            if (TTF_Init() != 0) {
                fontMissing_ = true;
                return;
            }
            ttfStarted_ = true;
        }
        if (fontPath_.empty()) fontPath_ = findFontFile(FontCache::kDefaultPattern);
        float u = float(h) / 720.0f;
        // The size follows the height alone, 112 pixels at 720 and 168 at 1080, and never drops
        // below 8.
        TTF_Font* font = fontPath_.empty() ? nullptr : TTF_OpenFont(fontPath_.c_str(), std::max(8, int(112 * u)));
        if (!font) {
            std::fprintf(stderr, "lollimere: no font for the loading cover (%s)\n",
                         fontPath_.empty() ? "fontconfig found none" : TTF_GetError());
            fontMissing_ = true;
            return;
        }
        outline_ = std::max(1, int(std::lround(7 * u)));
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, title.c_str(), {255, 255, 255, 255})) {
            titleFill_ = SDL_CreateTextureFromSurface(r, s);
            SDL_FreeSurface(s);
        }
        // Set after the fill is rendered, so only the second surface gets the outline. That
        // surface is larger, and centring both on the same point lines the letters up.
        TTF_SetFontOutline(font, outline_);
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, title.c_str(), kOutline)) {
            titleOutline_ = SDL_CreateTextureFromSurface(r, s);
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
    }
    auto put = [&](SDL_Texture* t) {
        // A texture that could not be made is left out.
        if (!t) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        SDL_FRect dst{cx - 0.5f * float(tw), cy - 0.5f * float(th), float(tw), float(th)};
        SDL_RenderCopyF(r, t, nullptr, &dst);
    };
    // The outline goes down first so that the white letters lie on top of it.
    put(titleOutline_);
    put(titleFill_);
}

}  // namespace lm
