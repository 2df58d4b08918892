#pragma once
// The cover shown while the game prepares its art and sounds at launch: a candy backdrop with
// the title on a glossy panel and a progress bar. Drawn with SDL primitives (and the
// character's art when the library has it), so it needs nothing that is still loading.
// It is also an Overlay, so a screen can keep it up over the first frames while shown is set.
#include <string>

#include "platform/overlay.h"

struct SDL_FRect;

namespace lm {

class ArtLibrary;

class LoadingCover final : public Overlay {
public:
    // fontPath empty: the title's font is found with fontconfig; without a font the panel stays
    // empty of text.
    explicit LoadingCover(std::string fontPath = {}, const ArtLibrary* art = nullptr);
    ~LoadingCover() override;
    LoadingCover(const LoadingCover&) = delete;
    LoadingCover& operator=(const LoadingCover&) = delete;

    float progress = 0;  // 0 to 1
    bool shown = true;
    std::string title = "Lollimere";

    int overlayOrder() const override { return 10000; }
    void drawOverlay(SDL_Renderer* renderer, SpriteTextures& art, int pixelWidth, int pixelHeight) override;
    // Draws the cover over the whole target; art may be nullptr.
    void draw(SDL_Renderer* renderer, SpriteTextures* art, int pixelWidth, int pixelHeight);

    // Where the progress bar's inside lies for a target of that size.
    static SDL_FRect barInside(int pixelWidth, int pixelHeight);

private:
    void drawTitle(SDL_Renderer* renderer, float centreX, float centreY, int pixelHeight);
    void dropTitle();

    std::string fontPath_;
    const ArtLibrary* art_;
    SDL_Texture* titleFill_ = nullptr;
    SDL_Texture* titleOutline_ = nullptr;
    SDL_Renderer* titleFor_ = nullptr;
    int titleHeight_ = 0;  // target height the title textures were made for
    int outline_ = 0;
    bool ttfStarted_ = false;
    bool fontMissing_ = false;
};

}  // namespace lm
