/*
 * Lays out, rasterises and draws the strings of the user interface, with fonts, glyphs and
 * outlines kept in a cache that texts share. A text's drawUi picks the pixel size, calls rebuild
 * when something the text was made from has changed, then places the result in its box. Colour is
 * applied only at that last step, because the cached shapes are white. Pixels are offered first to
 * the art's owner in the draw context, and a copy through SDL follows where it declines or is
 * absent. Textures belong to a renderer and surfaces do not, so the two are released by different
 * rules.
 */
#include "platform/ui_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/overlay.h"
#include "platform/scene.h"

namespace lm {

namespace {
uint8_t channel(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

void setMod(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
}

// Null in gives null out, so the result of a failed rasterising can be passed straight in. The
// surface stays the caller's.
SDL_Texture* blendedTexture(SDL_Renderer* r, SDL_Surface* s) {
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(r, s) : nullptr;
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// The texture of the set for the kind of modulation `c` asks for, made from `shape` the first
// time, with its modulation set.
SDL_Texture* ofKind(FontCache::Textures& set, SDL_Renderer* r, SDL_Surface* shape, Color c) {
    const uint8_t cr = channel(c.r), cg = channel(c.g), cb = channel(c.b), ca = channel(c.a);
    // The AND of the three bytes is 255 only if each of them is, so one test finds any colour
    // other than white. Opaque white gives 0, opaque red 1, white at half alpha 2 and red at half
    // alpha 3, the order of FontCache::Textures.
    const size_t kind = ((cr & cg & cb) != 255 ? 1 : 0) | (ca != 255 ? 2 : 0);
    // A creation that fails leaves the slot null, so it is tried again at the next draw.
    if (!set[kind]) set[kind] = blendedTexture(r, shape);
    if (set[kind]) {
        SDL_SetTextureColorMod(set[kind], cr, cg, cb);
        SDL_SetTextureAlphaMod(set[kind], ca);
    }
    return set[kind];
}

// The slots keep their old pointers, so the caller has to discard the set afterwards, as
// dropGlyphs does by clearing its maps.
void destroyAll(FontCache::Textures& set) {
    for (SDL_Texture* t : set)
        if (t) SDL_DestroyTexture(t);
}

// The surface in 32-bit pixels with the alpha in the top byte (as a texture made of it holds
// them), which the renderer can blend itself; takes the surface and returns its replacement.
SDL_Surface* inBlendedFormat(SDL_Surface* s) {
    // A surface already in the format comes back as the same pointer. Otherwise the old one is
    // freed even when the conversion fails, and the result is then null.
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return converted;
}

// Offsets, as parts of the outline width, at which a text is stamped in the outline colour.
constexpr float kOutlineRing[][2] = {{1, 0},          {0.7071f, 0.7071f}, {0, 1},  {-0.7071f, 0.7071f},
                                     {-1, 0},         {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};

// Never below 1: a tiny scale must not ask for a font of size 0, nor for a wrap width of 0, which
// rebuild takes as no wrapping. 36 at scale 0.5 gives 18.
int pixelsFor(float referencePixels, float scale) { return std::max(1, int(std::lround(referencePixels * scale))); }

// The text's shape stamped at every offset of the ring (two rings, the outer at `width` pixels and
// the inner at half of it; one ring for a thin outline), as the stamps blended one over another
// would leave it: white, with alpha 1 - product(1 - alpha of each stamp). `pad` is the margin
// added on every side.
SDL_Surface* outlineOf(SDL_Surface* text, float width, int& pad) {
    // Works on a copy, so the caller keeps `text`, and the alpha is sure to sit in the top byte
    // that the stamping loop reads.
    SDL_Surface* src = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return nullptr;
    // The pad is the width rounded up, so no rounded offset exceeds it. That keeps `ox` and `oy`
    // from going negative and each stamp inside `out`.
    pad = FontCache::outlinePad(width);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w + 2 * pad, src->h + 2 * pad, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        SDL_FreeSurface(src);
        return nullptr;
    }
    int offsets[2 * std::size(kOutlineRing)][2];
    int count = 0;
    // Width 3 gives radii 3 and 1.5: straight offsets of 3 and 2 pixels, diagonal ones of 2 and 1,
    // so 16 stamps. At width 2 or less the loop stops after the first 8.
    for (float r : {width, 0.5f * width}) {
        for (const auto& d : kOutlineRing) {
            offsets[count][0] = int(std::lround(d[0] * r));
            offsets[count][1] = int(std::lround(d[1] * r));
            ++count;
        }
        if (width <= 2) break;
    }
    // The product is kept in floats so that rounding happens once, at the end. Two stamps of alpha
    // 128 on one pixel leave 0.498 * 0.498 = 0.248 clear, which is written as alpha 192.
    std::vector<float> clear(size_t(out->w) * size_t(out->h), 1.0f);  // 1 - alpha so far
    SDL_LockSurface(src);
    for (int k = 0; k < count; ++k) {
        const int ox = pad + offsets[k][0], oy = pad + offsets[k][1];
        for (int y = 0; y < src->h; ++y) {
            // Rows are found by the pitch in bytes, since a surface's rows may be longer than its
            // pixels need.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + ptrdiff_t(y) * src->pitch);
            float* dst = clear.data() + size_t(y + oy) * size_t(out->w) + size_t(ox);
            for (int x = 0; x < src->w; ++x)
                if (const uint32_t a = row[x] >> 24) dst[x] *= 1.0f - float(a) / 255.0f;
        }
    }
    SDL_UnlockSurface(src);
    SDL_FreeSurface(src);
    SDL_LockSurface(out);
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + ptrdiff_t(y) * out->pitch);
        const float* c = clear.data() + size_t(y) * size_t(out->w);
        // Pixels are white even where the alpha is 0, so the outline's colour comes entirely from
        // the modulation or colour given when it is drawn.
        for (int x = 0; x < out->w; ++x) row[x] = uint32_t(std::lround((1.0f - c[x]) * 255.0f)) << 24 | 0xFFFFFFu;
    }
    SDL_UnlockSurface(out);
    return out;
}
// A run of glyphs as one texture of the string would hold it: its size, and the first pen
// position from its left edge. False if a character has no glyph (a newline, or beyond ASCII).
struct GlyphRun {
    int width = 0, height = 0, origin = 0;
};

// Walks the pen along the advances and keeps the outermost edges reached. A glyph with left -2,
// width 10 and advance 9, followed by one with left 0 and width 9, spans -2 to 18: width 20,
// origin 2. `run` is written only on success; an empty string succeeds with size 0.
bool layOut(FontCache& fonts, SDL_Renderer* r, int pixelSize, std::string_view text, GlyphRun& run) {
    int pen = 0, left = 0, right = 0, height = 0;
    for (char ch : text) {
        const FontCache::Glyph* g = fonts.glyph(r, pixelSize, ch);
        if (!g) return false;
        left = std::min(left, pen + g->left);
        right = std::max(right, pen + g->left + g->width);
        height = std::max(height, g->height);
        pen += g->advance;
    }
    run = {right - left, height, -left};
    return true;
}

SDL_Color bytesOf(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Draws a laid-out run with its top-left at (x, y), a whole pixel: every outline first
// (outlinePixels > 0), then every glyph over them, as the string's outline texture and text
// texture would be drawn. The art's owner puts a glyph's pixels into the picture itself where it
// can (the same pixels as a copy of its texture).
void drawRun(FontCache& fonts, SDL_Renderer* r, SpriteTextures* art, int pixelSize, std::string_view text,
             const GlyphRun& run, float x, float y, Color c, float outlinePixels, Color outline) {
    // The outlines need a pass of their own: drawn together with the glyphs, each outline would
    // cover part of the glyph before it.
    if (outlinePixels > 0) {
        const int pad = FontCache::outlinePad(outlinePixels);
        float pen = x + float(run.origin);
        for (char ch : text) {
            const FontCache::Glyph* g = fonts.glyph(r, pixelSize, ch);
            if (!g) return;
            const float left = pen + float(g->left - pad), top = y - float(pad);
            const SDL_Surface* shape = art ? fonts.outlineShape(r, pixelSize, outlinePixels, ch) : nullptr;
            // `x` and `y` are whole and the advances are integers, so the casts to int lose
            // nothing. A texture is asked for only when the art's owner did not take the pixels.
            const bool drawn = shape && art->drawPixels(shape, int(left), int(top), bytesOf(outline));
            SDL_Texture* t = drawn ? nullptr : fonts.glyphOutline(r, pixelSize, outlinePixels, ch, outline);
            if (t) {
                const SDL_FRect dst{left, top, float(g->width + 2 * pad), float(g->height + 2 * pad)};
                SDL_RenderCopyF(r, t, nullptr, &dst);
            }
            pen += float(g->advance);
        }
    }
    float pen = x + float(run.origin);
    for (char ch : text) {
        const FontCache::Glyph* g = fonts.glyph(r, pixelSize, ch);
        if (!g) return;
        const float left = pen + float(g->left);
        // A blank has no texture: it is neither offered to the art's owner nor copied, and only
        // moves the pen.
        const bool drawn = g->texture && art && art->drawPixels(g->shape, int(left), int(y), bytesOf(c));
        SDL_Texture* t = drawn ? nullptr : fonts.glyphTexture(r, pixelSize, ch, c);
        if (t) {
            const SDL_FRect dst{left, y, float(g->width), float(g->height)};
            SDL_RenderCopyF(r, t, nullptr, &dst);
        }
        pen += float(g->advance);
    }
}
}  // namespace

// alignFractions casts one enum to the other, so both must list the nine points in the same order.
static_assert(int(UiAlign::BottomRight) == int(UiAnchor::BottomRight), "texts align by the nine anchor points");
Vec2 alignFractions(UiAlign a) { return anchorMin(static_cast<UiAnchor>(a)); }

// Loads a configuration of its own and destroys it before returning. The match is the closest font
// installed, so a family that is missing can still yield the file of another one.
std::string findFontFile(const char* pattern) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        // The matcher expects a pattern completed by both substitutions, first the configuration's
        // rules and then the defaults.
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pat, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied into `file` before the pattern is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return file;
}

// ---------------------------------------------------------------- FontCache

FontCache::FontCache(std::string fontPath) : path_(std::move(fontPath)) {}

FontCache::~FontCache() {
    dropGlyphs(false);  // the textures go with their renderer
    // Fonts have to be closed while SDL2_ttf is still running, hence before TTF_Quit, which is
    // called only if this cache's own TTF_Init succeeded.
    closeFonts();
    if (ttfStarted_) TTF_Quit();
}

void FontCache::closeFonts() {
    for (auto& [size, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
}

// Frees the glyph textures too, so the renderer they were made for must still exist. Once the
// default font has been looked up, path_ holds the file found, and passing an empty path counts as
// a change that starts the lookup again.
void FontCache::setFontPath(std::string fontPath) {
    if (resolved_ && fontPath == path_) return;
    closeFonts();
    dropGlyphs(true);
    path_ = std::move(fontPath);
    // Clearing failed_ gives the new file a fresh try after an earlier one could not be opened.
    resolved_ = failed_ = false;
}

// Starts SDL2_ttf and settles the font file on first need. A failure is remembered in failed_, so
// the message is printed once and later calls return at the top until setFontPath names another
// file.
bool FontCache::ready() {
    if (failed_) return false;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "lollimere: texts cannot be drawn: %s\n", TTF_GetError());
            failed_ = true;
            return false;
        }
        ttfStarted_ = true;
    }
    if (!resolved_) {
        resolved_ = true;
        if (path_.empty()) path_ = findFontFile(kDefaultPattern);
        if (path_.empty()) {
            std::fprintf(stderr, "lollimere: texts cannot be drawn: fontconfig found no font for \"%s\"\n",
                         kDefaultPattern);
            failed_ = true;
            return false;
        }
    }
    return true;
}

// The cache keeps ownership of the font. Sizes are clamped before the lookup, so 5000 shares the
// entry of 2000. The map is searched before ready() is asked, so sizes already open keep working
// after another size has failed.
TTF_Font* FontCache::font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 2000);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    if (!ready()) return nullptr;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
    if (!f) {
        std::fprintf(stderr, "lollimere: texts cannot be drawn: font %s: %s\n", path_.c_str(), TTF_GetError());
        failed_ = true;
        return nullptr;
    }
    fonts_.emplace(pixelSize, f);
    return f;
}

// Surfaces are freed in either case, as no renderer owns them. A glyph's `texture` is the same
// pointer as textures[0], so destroying the set covers it, and freeing it separately would free it
// twice.
void FontCache::dropGlyphs(bool destroy) {
    for (auto& [size, set] : glyphs_)
        for (Glyph& g : set) {
            if (destroy) destroyAll(g.textures);
            SDL_FreeSurface(g.shape);
        }
    glyphs_.clear();
    for (auto& [key, set] : outlines_)
        for (Outline& o : set) {
            if (destroy) destroyAll(o.textures);
            SDL_FreeSurface(o.shape);
        }
    outlines_.clear();
    glyphsFor_ = nullptr;
}

// Rounded up so that it covers the farthest stamp: a width of 2.4 is stamped 2 pixels out and
// padded by 3.
int FontCache::outlinePad(float width) { return int(std::ceil(width)); }

const FontCache::Glyph* FontCache::glyph(SDL_Renderer* renderer, int pixelSize, char c) {
    return madeGlyph(renderer, pixelSize, c);
}

// Pointers returned here stay valid until dropGlyphs clears the map, since adding other sizes does
// not move its elements. Calling with another renderer is such a clearing, so one cache serves one
// renderer at a time.
FontCache::Glyph* FontCache::madeGlyph(SDL_Renderer* renderer, int pixelSize, char c) {
    // The cast to unsigned char keeps bytes above 127 from turning negative; they land past the
    // last index instead. 'A' is 65 - 32 = 33.
    int index = int(static_cast<unsigned char>(c)) - kFirstGlyph;
    if (!renderer || index < 0 || index >= kGlyphCount) return nullptr;
    // Textures made for another renderer are not ours to free: that renderer frees them.
    if (renderer != glyphsFor_) dropGlyphs(false);
    glyphsFor_ = renderer;
    Glyph& g = glyphs_[pixelSize][size_t(index)];
    // Set before the attempt, so a glyph that cannot be made is not rasterised again at every
    // draw.
    if (!g.tried) {
        g.tried = true;
        TTF_Font* f = font(pixelSize);
        int minx = 0, maxx = 0, miny = 0, maxy = 0;
        const auto code = uint32_t(static_cast<unsigned char>(c));
        if (f && TTF_GlyphMetrics32(f, code, &minx, &maxx, &miny, &maxy, &g.advance) == 0)
            g.shape = TTF_RenderGlyph32_Blended(f, code, {255, 255, 255, 255});
        if (g.shape) {
            g.width = g.shape->w;
            g.height = g.shape->h;
            // Only ink left of the pen moves the glyph; a positive bearing is already part of the
            // rendered surface.
            g.left = std::min(0, minx);
            // An empty ink box marks a blank: it keeps its shape for the size, but gets no
            // texture. The plain texture is also slot 0, where ofKind finds it.
            if (maxx > minx && maxy > miny) g.texture = g.textures[0] = blendedTexture(renderer, g.shape);
        }
    }
    return g.shape ? &g : nullptr;
}

SDL_Texture* FontCache::glyphTexture(SDL_Renderer* renderer, int pixelSize, char c, Color color) {
    Glyph* g = madeGlyph(renderer, pixelSize, c);
    return g && g->texture ? ofKind(g->textures, renderer, g->shape, color) : nullptr;
}

FontCache::Outline* FontCache::madeOutline(SDL_Renderer* renderer, int pixelSize, float width, char c) {
    // Asking for the glyph first checks the character's range for the index below, and drops
    // outlines left from another renderer before an entry is taken.
    const Glyph* g = glyph(renderer, pixelSize, c);
    if (!g || !g->texture || !(width > 0)) return nullptr;
    uint32_t widthBits = 0;
    std::memcpy(&widthBits, &width, sizeof widthBits);
    // The key holds the pixel size in the upper half and the bits of the width in the lower, so
    // widths that differ at all get separate entries. Size 36 and width 3 give 0x0000002440400000.
    Outline& o = outlines_[uint64_t(uint32_t(pixelSize)) << 32 | widthBits][size_t(static_cast<unsigned char>(c) - kFirstGlyph)];
    if (!o.tried) {
        o.tried = true;
        int pad = 0;
        o.shape = outlineOf(g->shape, width, pad);
    }
    return o.shape ? &o : nullptr;
}

SDL_Texture* FontCache::glyphOutline(SDL_Renderer* renderer, int pixelSize, float width, char c, Color color) {
    Outline* o = madeOutline(renderer, pixelSize, width, c);
    return o ? ofKind(o->textures, renderer, o->shape, color) : nullptr;
}

const SDL_Surface* FontCache::outlineShape(SDL_Renderer* renderer, int pixelSize, float width, char c) {
    const Outline* o = madeOutline(renderer, pixelSize, width, c);
    return o ? o->shape : nullptr;
}

// ---------------------------------------------------------------- UiText

void UiText::setText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    // Two flags, because they are cleared in different places: dirty_ by rebuild, fitDirty_ by
    // fittedSize, which runs only for texts that shrink.
    dirty_ = fitDirty_ = true;
}

int UiText::fittedSize(UiDrawContext& ctx, int pixelSize, int widthPixels, float outlinePixels) {
    if (!fitDirty_ && pixelSize == fitAsked_ && widthPixels == fitRoom_) return fitSize_;
    fitDirty_ = false;
    fitAsked_ = pixelSize;
    fitRoom_ = widthPixels;
    fitSize_ = pixelSize;
    if (text_.empty() || !ctx.fonts) return fitSize_;
    // The outline sticks out on both sides: 200 pixels with an outline of 3 leave 194 for the
    // glyphs.
    const int room = widthPixels - 2 * (outlinePixels > 0 ? FontCache::outlinePad(outlinePixels) : 0);
    // Text widths grow about in step with the size: guess from the overshoot, then step down
    // until it fits.
    while (fitSize_ > 1) {
        int width = 0;
        GlyphRun run;
        // Measures by the cached glyphs where it can, and otherwise asks SDL2_ttf for the width of
        // the whole string. If that fails too, the size reached so far is kept.
        if (layOut(*ctx.fonts, ctx.renderer, fitSize_, text_, run)) {
            width = run.width;
        } else if (TTF_Font* f = ctx.fonts->font(fitSize_); !f || TTF_SizeUTF8(f, text_.c_str(), &width, nullptr) != 0) {
            break;
        }
        if (width <= room) break;
        // With size 36, width 240 and room 200 the guess is 36 * 200 / 240 = 30. Taking at most
        // one less than the current size makes every round shrink, so the loop ends even when the
        // guess rounds back to the same size.
        fitSize_ = std::max(1, std::min(fitSize_ - 1, int(float(fitSize_) * float(std::max(room, 1)) / float(width))));
    }
    return fitSize_;
}

// Textures are not destroyed here: they go with their renderer, or through dropTexture(true) while
// it exists.
UiText::~UiText() {
    SDL_FreeSurface(shape_);
    SDL_FreeSurface(outlineShape_);
}

void UiText::dropTexture(bool destroy) {
    if (texture_ && destroy) SDL_DestroyTexture(texture_);
    if (outlineTexture_ && destroy) SDL_DestroyTexture(outlineTexture_);
    texture_ = outlineTexture_ = nullptr;
    SDL_FreeSurface(shape_);
    SDL_FreeSurface(outlineShape_);
    shape_ = outlineShape_ = nullptr;
    outlinePad_ = 0;
    // With no renderer on record the next drawUi finds a mismatch and rebuilds.
    madeFor_ = nullptr;
    texW_ = texH_ = 0;
    fromGlyphs_ = false;
}

void UiText::rebuild(UiDrawContext& ctx, int pixelSize, int wrapPixels, float outlinePixels) {
    // Textures of a different renderer are only forgotten, since that renderer may be gone and
    // have freed them already.
    dropTexture(madeFor_ == ctx.renderer);
    madeFor_ = ctx.renderer;
    // What the text is made from is recorded before anything can fail, so a failed build is not
    // repeated every frame but only after a change.
    madeSize_ = pixelSize;
    madeWrap_ = wrapPixels;
    // The remainder is the column: 0 left, 1 centre, 2 right. The row does not affect the pixels,
    // so changing it needs no rebuild.
    madeAlign_ = int(align) % 3;
    madeOutline_ = outlinePixels;
    madeGlyphs_ = cachedGlyphs;
    dirty_ = false;
    ++renderCount_;
    if (text_.empty() || !ctx.fonts) return;
    // One line of cached glyphs: nothing to rasterise.
    GlyphRun run;
    // A wrap width of 0 means no limit. A newline has no glyph, so a text of several lines fails
    // here and is rasterised as a whole.
    if (cachedGlyphs && layOut(*ctx.fonts, ctx.renderer, pixelSize, text_, run) &&
        (wrapPixels == 0 || run.width <= wrapPixels)) {
        fromGlyphs_ = true;
        texW_ = run.width;
        texH_ = run.height;
        glyphOrigin_ = run.origin;
        return;
    }
    TTF_Font* f = ctx.fonts->font(pixelSize);
    if (!f) return;
    static constexpr int kWrapAlign[] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER, TTF_WRAPPED_ALIGN_RIGHT};
    // The font is shared by the texts of this size, so its alignment is set before each rendering.
    TTF_SetFontWrappedAlign(f, kWrapAlign[madeAlign_]);
    shape_ = inBlendedFormat(TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), {255, 255, 255, 255}, uint32_t(wrapPixels)));
    if (!shape_) return;
    if (outlinePixels > 0) outlineShape_ = outlineOf(shape_, outlinePixels, outlinePad_);
    texW_ = shape_->w;
    texH_ = shape_->h;
}

void UiText::drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) {
    if (!ctx.renderer) return;
    const float outlinePx = outline && outlineWidth > 0 ? outlineWidth * ctx.scale : 0;
    int px = pixelsFor(fontSize, ctx.scale);
    if (shrinkToFit && box.w > 0) px = fittedSize(ctx, px, pixelsFor(box.w, ctx.scale), outlinePx);
    const int wrapPx = wrap && !shrinkToFit && box.w > 0 ? pixelsFor(box.w, ctx.scale) : 0;
    // Colour and tint are missing from this test on purpose: they are applied when drawing, so a
    // fade costs no rebuild.
    if (dirty_ || px != madeSize_ || wrapPx != madeWrap_ || ctx.renderer != madeFor_ || int(align) % 3 != madeAlign_ ||
        outlinePx != madeOutline_ || cachedGlyphs != madeGlyphs_)
        rebuild(ctx, px, wrapPx, outlinePx);
    if (!shape_ && !fromGlyphs_) return;
    const Color c = multiply(color, tint);
    if (c.a <= 0) return;

    const SDL_FRect f = ctx.toPixels(box);
    const Vec2 at = alignFractions(align);
    // Rounded to a whole pixel, which the casts to int further down rely on. A text 41 wide,
    // centred in a box 100 wide at 10, lands at 10 + 59 * 0.5 = 39.5, so 40.
    const float x = std::round(f.x + (f.w - float(texW_)) * at.x);
    // Fractions count from the bottom and pixels from the top, hence 1 - at.y.
    const float y = std::round(f.y + (f.h - float(texH_)) * (1 - at.y));
    if (fromGlyphs_) {
        const GlyphRun run{texW_, texH_, glyphOrigin_};
        // Uses the recorded size and outline, the ones the run was laid out with. The outline
        // takes over the text's alpha but not its colour, so both fade together.
        drawRun(*ctx.fonts, ctx.renderer, ctx.art, madeSize_, text_, run, x, y, c, madeOutline_,
                multiply(outlineColor, Color{1, 1, 1, c.a}));
        return;
    }
    // Each as its texture would be copied: at whole pixels, at its own size.
    auto put = [&](const SDL_Surface* shape, SDL_Texture*& texture, float left, float top, Color colour) {
        if (!shape) return;
        if (ctx.art && ctx.art->drawPixels(shape, int(left), int(top), bytesOf(colour))) return;
        // `texture` refers to the member, so it is made at most once per build and lives until
        // dropTexture.
        if (!texture) texture = blendedTexture(ctx.renderer, const_cast<SDL_Surface*>(shape));
        if (!texture) return;
        setMod(texture, colour);
        const SDL_FRect dst{left, top, float(shape->w), float(shape->h)};
        SDL_RenderCopyF(ctx.renderer, texture, nullptr, &dst);
    };
    const float pad = float(outlinePad_);
    // The outline goes first, and the text is drawn over it. Its surface is larger by the pad on
    // each side, so it starts that much further up and left.
    put(outlineShape_, outlineTexture_, x - pad, y - pad, multiply(outlineColor, Color{1, 1, 1, c.a}));
    put(shape_, texture_, x, y, c);
}

// ---------------------------------------------------------------- UiFpsLabel

long UiFpsLabel::framesPerSecond(float smoothedDeltaTime) {
    // Written as a negation so that a NaN also gives 0.
    if (!(smoothedDeltaTime > 0)) return 0;
    return std::lround(1.0 / double(smoothedDeltaTime));
}

void UiFpsLabel::refreshText() {
    char buf[64];
    // The buffer bounds the text: number and suffix together are cut after 63 characters.
    std::snprintf(buf, sizeof buf, "%ld%s", framesPerSecond(deltaTime), suffix.c_str());
    if (text_ != buf) text_.assign(buf);  // reuses the string's room: no allocation per frame
}

void UiFpsLabel::update(float) {
    // Starting from 0, the average needs some frames to settle. With smoothing 0.1 and frames of
    // 0.02 s, deltaTime is 0.002 and then 0.0038, so the label shows 500, then 263, on its way to
    // 50.
    if (selfTimed) deltaTime += (object().scene().time().unscaledDeltaTime - deltaTime) * smoothing;
    refreshText();
}

void UiFpsLabel::drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) {
    if (!ctx.renderer || !ctx.fonts) return;
    // Repeated here because an owner may set deltaTime after update has run.
    refreshText();
    const Color c = multiply(color, tint);
    if (c.a <= 0) return;
    const int px = pixelsFor(fontSize, ctx.scale);
    GlyphRun run;
    // There is no fallback to a whole-string texture: a suffix with a character outside the cached
    // glyphs leaves the label undrawn.
    if (!layOut(*ctx.fonts, ctx.renderer, px, text_, run)) return;
    const SDL_FRect f = ctx.toPixels(box);
    const Vec2 at = alignFractions(align);
    const float x = std::round(f.x + (f.w - float(run.width)) * at.x);
    const float y = std::round(f.y + (f.h - float(run.height)) * (1 - at.y));
    drawRun(*ctx.fonts, ctx.renderer, ctx.art, px, text_, run, x, y, c, 0, c);
}

}  // namespace lm
