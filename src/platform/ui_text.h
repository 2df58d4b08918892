#pragma once
// Texts of the user interface, drawn with SDL2_ttf. A UiText turns its string into a texture
// only when the string, its pixel size, its wrap width or the target changes, and draws that
// texture every frame; without a renderer (headless) it keeps the string and makes nothing.
// UiFpsLabel is the immediate frame-rate readout: it draws its digits from cached glyphs every
// frame and makes no texture and no string once its glyphs exist.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui_widgets.h"

struct SDL_Renderer;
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

    struct Glyph {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0, advance = 0;
        bool tried = false;
    };
    static constexpr int kFirstGlyph = 32, kGlyphCount = 95;  // printable ASCII
    // The glyph for that renderer (a blank has an advance and no texture); nullptr for
    // characters outside printable ASCII or without a font.
    const Glyph* glyph(SDL_Renderer* renderer, int pixelSize, char c);
    // Forgets the glyph textures (made for a renderer that is going away, or gone).
    void dropGlyphs(bool destroy);

private:
    bool ready();
    void closeFonts();

    std::string path_;
    bool ttfStarted_ = false, failed_ = false, resolved_ = false;
    std::unordered_map<int, _TTF_Font*> fonts_;
    std::unordered_map<int, std::array<Glyph, kGlyphCount>> glyphs_;
    SDL_Renderer* glyphsFor_ = nullptr;
};

// Where a text sits in its box.
enum class UiAlign : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UiText : public UiGraphic {
public:
    UiText() { raycastTarget = false; }

    float fontSize = 36;  // reference pixels
    Color color;
    UiAlign align = UiAlign::Center;
    bool wrap = true;  // break lines at the box's width (newlines always break)
    bool outline = false;
    Color outlineColor{0.22f, 0.10f, 0.16f, 1};
    float outlineWidth = 3;  // reference pixels

    const std::string& text() const { return text_; }
    // Nothing is made again when the text is the same.
    void setText(std::string_view text);

    // How often the text was turned into a texture.
    int renderCount() const { return renderCount_; }
    // Size of the made texture in window pixels (0 while there is none).
    int textureWidth() const { return texW_; }
    int textureHeight() const { return texH_; }

    void drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) override;
    void widgetInfo(WidgetInfo& info) const override { info.text = &text_; }
    // Forgets the texture; `destroy` frees it too (only while its renderer still exists: a
    // renderer frees its textures when it goes).
    void dropTexture(bool destroy);

private:
    void rebuild(UiDrawContext& ctx, int pixelSize, int wrapPixels, float outlinePixels);

    std::string text_;
    bool dirty_ = true;
    SDL_Texture* texture_ = nullptr;
    // The outline as one texture: the text's shape stamped around its ring of offsets, white, to
    // be drawn in the outline colour outlinePad_ pixels up and left of the text.
    SDL_Texture* outlineTexture_ = nullptr;
    int outlinePad_ = 0;
    SDL_Renderer* madeFor_ = nullptr;
    int madeSize_ = 0, madeWrap_ = -1, madeAlign_ = -1;
    float madeOutline_ = -1;
    int texW_ = 0, texH_ = 0;
    int renderCount_ = 0;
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
