#pragma once
// Texts of the user interface, drawn with SDL2_ttf. A UiText that fits on one line and has only
// printable ASCII is drawn from the font cache's glyph textures (and their outlines), placed by
// the glyphs' advances: a counter that changes costs no rasterising and no allocation once its
// glyphs exist. Any other text is turned into one texture when the string, its pixel size, its
// wrap width or the target changes. Both give the same pixels. Without a renderer (headless) a
// text keeps its string and makes nothing.
// UiFpsLabel is the immediate frame-rate readout, drawn from the same glyphs every frame.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui_widgets.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct _TTF_Font;

namespace lm {

// The font file fontconfig picks for a pattern ("DejaVu Sans:bold"); empty if none.
std::string findFontFile(const char* pattern);

// Opened fonts by pixel size, and single-glyph textures for immediate text. The font file is
// the given path, or DejaVu Sans Bold as fontconfig finds it. A font that cannot be found or
// opened is reported once on the standard error stream; texts then stay undrawn.
class FontCache {
public:
    static constexpr const char* kDefaultPattern = "DejaVu Sans:bold";

    explicit FontCache(std::string fontPath = {});
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // A different file closes the open fonts and drops the glyphs.
    void setFontPath(std::string fontPath);
    // The file in use (after the first font was asked for).
    const std::string& fontPath() const { return path_; }

    _TTF_Font* font(int pixelSize);

    // A glyph as SDL2_ttf renders it alone: white, as high as the font's line, starting `left`
    // pixels from the pen position (negative where ink reaches left of it). SDL2_ttf lays a
    // string out the same way, glyph after glyph by their advances, so glyphs drawn at their
    // pen positions give the string's pixels.
    //
    // SDL's software renderer rebuilds a texture's blit mapping, which allocates, whenever the
    // modulation it is drawn with turns on or off (a colour other than white, alpha below 1).
    // Glyphs are shared by texts of every colour, so glyphTexture and glyphOutline keep a texture
    // for each kind of modulation a glyph is drawn with, and none of them ever switches.
    using Textures = std::array<SDL_Texture*, 4>;  // by kind: plain, colour, alpha, both
    struct Glyph {
        SDL_Texture* texture = nullptr;  // the plain one; nullptr for a blank
        SDL_Surface* shape = nullptr;    // what the textures and outlines are made from
        int width = 0, height = 0, advance = 0, left = 0;
        bool tried = false;
        Textures textures{};
    };
    static constexpr int kFirstGlyph = 32, kGlyphCount = 95;  // printable ASCII
    // The glyph for that renderer; nullptr for characters outside printable ASCII or without a
    // font.
    const Glyph* glyph(SDL_Renderer* renderer, int pixelSize, char c);
    // The glyph's texture with its modulation set to `color` (nullptr for a blank).
    SDL_Texture* glyphTexture(SDL_Renderer* renderer, int pixelSize, char c, Color color);
    // The glyph's outline `width` pixels wide, in `color`, outlinePad(width) pixels beyond the
    // glyph's texture on every side (nullptr for a blank). Made once per size and width.
    SDL_Texture* glyphOutline(SDL_Renderer* renderer, int pixelSize, float width, char c, Color color);
    // The pixels the glyph's outline texture is made from (nullptr for a blank).
    const SDL_Surface* outlineShape(SDL_Renderer* renderer, int pixelSize, float width, char c);
    static int outlinePad(float width);
    // Forgets the glyph textures (made for a renderer that is going away, or gone).
    void dropGlyphs(bool destroy);

private:
    bool ready();
    void closeFonts();
    Glyph* madeGlyph(SDL_Renderer* renderer, int pixelSize, char c);
    struct Outline;
    Outline* madeOutline(SDL_Renderer* renderer, int pixelSize, float width, char c);

    std::string path_;
    bool ttfStarted_ = false, failed_ = false, resolved_ = false;
    std::unordered_map<int, _TTF_Font*> fonts_;
    std::unordered_map<int, std::array<Glyph, kGlyphCount>> glyphs_;
    struct Outline {
        SDL_Surface* shape = nullptr;
        Textures textures{};
        bool tried = false;
    };
    // By pixel size and outline width.
    std::unordered_map<uint64_t, std::array<Outline, kGlyphCount>> outlines_;
    SDL_Renderer* glyphsFor_ = nullptr;
};

// Where a text sits in its box.
enum class UiAlign : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UiText : public UiGraphic {
public:
    UiText() { raycastTarget = false; }
    ~UiText() override;
    UiText(const UiText&) = delete;
    UiText& operator=(const UiText&) = delete;

    float fontSize = 36;  // reference pixels
    Color color;
    UiAlign align = UiAlign::Center;
    bool wrap = true;  // break lines at the box's width (newlines always break)
    bool outline = false;
    Color outlineColor{0.22f, 0.10f, 0.16f, 1};
    float outlineWidth = 3;  // reference pixels
    // A single line of printable ASCII is drawn from the font cache's glyphs; off, the text is
    // always made into one texture of the whole string (the two give the same pixels).
    bool cachedGlyphs = true;
    // One line that never wraps: a text too wide for its box at fontSize is drawn at the largest
    // size that fits (counters, whatever their number of digits).
    bool shrinkToFit = false;

    const std::string& text() const { return text_; }
    // Nothing is made again when the text is the same.
    void setText(std::string_view text);

    // How often the text was made ready to draw again: turned into a texture, or laid out from
    // glyphs.
    int renderCount() const { return renderCount_; }
    // Whether it is drawn from cached glyphs (as of the last draw).
    bool drawnFromGlyphs() const { return fromGlyphs_; }
    // Size of the drawn text in window pixels, as one texture of it would be (0 while there is
    // none).
    int textureWidth() const { return texW_; }
    int textureHeight() const { return texH_; }

    void drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) override;
    void widgetInfo(WidgetInfo& info) const override { info.text = &text_; }
    // Forgets the texture; `destroy` frees it too (only while its renderer still exists: a
    // renderer frees its textures when it goes).
    void dropTexture(bool destroy);

private:
    void rebuild(UiDrawContext& ctx, int pixelSize, int wrapPixels, float outlinePixels);
    // The pixel size at which a shrinkToFit text fits `widthPixels`; worked out again only when
    // the text, the size asked for or the room changes.
    int fittedSize(UiDrawContext& ctx, int pixelSize, int widthPixels, float outlinePixels);
    // Lays the text out from glyphs if it can be drawn from them at that wrap width.
    bool layOutGlyphs(UiDrawContext& ctx, int pixelSize, int wrapPixels);
    void drawGlyphs(UiDrawContext& ctx, float x, float y, Color c);

    std::string text_;
    bool dirty_ = true;
    // A text not drawn from glyphs (several lines): its pixels, white with the shape in the alpha,
    // which the art's owner blends into the picture itself where it can; the texture is made from
    // them only when the text is drawn through SDL.
    SDL_Surface* shape_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The outline likewise: the text's shape stamped around its ring of offsets, white, to be
    // drawn in the outline colour outlinePad_ pixels up and left of the text.
    SDL_Surface* outlineShape_ = nullptr;
    SDL_Texture* outlineTexture_ = nullptr;
    int outlinePad_ = 0;
    SDL_Renderer* madeFor_ = nullptr;
    int madeSize_ = 0, madeWrap_ = -1, madeAlign_ = -1;
    int fitAsked_ = -1, fitRoom_ = -1, fitSize_ = 0;
    bool fitDirty_ = true;
    bool madeGlyphs_ = true;
    float madeOutline_ = -1;
    int texW_ = 0, texH_ = 0;
    int renderCount_ = 0;
    bool fromGlyphs_ = false;
    int glyphOrigin_ = 0;  // the first pen position, from the left of the laid-out text
};

// The frame-rate readout. Each frame it smooths the unscaled frame time,
// deltaTime += (unscaled frame time - deltaTime) * smoothing, and shows 1 / deltaTime as a
// whole number (halves away from zero) followed by `suffix`. With selfTimed off it leaves
// deltaTime to its owner and shows whatever it is given.
class UiFpsLabel : public UiGraphic {
public:
    UiFpsLabel() { raycastTarget = false; }

    float deltaTime = 0;
    float smoothing = 0.1f;
    bool selfTimed = true;
    float fontSize = 36;
    Color color;
    UiAlign align = UiAlign::TopLeft;
    std::string suffix;

    // The text shown now, e.g. "60".
    const std::string& text() const { return text_; }
    // The whole number shown for a smoothed frame time (0 for no time yet).
    static long framesPerSecond(float smoothedDeltaTime);

    void update(float dt) override;
    void drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) override;
    void widgetInfo(WidgetInfo& info) const override { info.text = &text_; }

private:
    void refreshText();
    std::string text_ = "0";
};

// The fractions of a box a text is placed at: (0,0) bottom-left, (1,1) top-right.
Vec2 alignFractions(UiAlign a);

}  // namespace lm
