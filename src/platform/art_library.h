#pragma once
// The art: SVG files under assets/art/, known by their path without extension
// ("character/body", "world0/platform_short"). Every sprite's size in world units is its SVG
// canvas size over 100 px per unit, and its pivot is the canvas centre. The library reads the
// sizes at start (cheap, no rasterising) so headless sessions know every sprite; a renderer
// rasterises them once at the screen's pixel density and caches the textures.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/renderable.h"

namespace lm {

struct SpriteInfo {
    std::string name;             // "character/body"
    std::filesystem::path file;   // the SVG file
    Vec2 sizeUnits;               // width and height in world units
    // Multiplied into the pixels once when the sprite is rasterised (the skin and hair sets);
    // white for the files as drawn.
    Color tint = Color::white();
};

class ArtLibrary {
public:
    static constexpr float kPixelsPerUnit = 100.0f;

    // Indexes every .svg under the folder. Throws std::runtime_error naming the file when an SVG
    // has no readable width and height.
    void load(const std::filesystem::path& artDir);
    // Looks a sprite up by name; -1 if there is none.
    SpriteId find(std::string_view name) const;
    // Like find, but throws std::runtime_error naming the sprite (for scene assembly).
    SpriteId require(std::string_view name) const;
    // A sprite made from another one with a colour baked into its pixels, so the renderer's own
    // colour stays free for transparency (skin and hair sets: "character/body#FFB6D0"). Asking
    // again with the same name, file and colour returns the same sprite. Throws
    // std::runtime_error for an unknown base or a name already used for something else.
    SpriteId addTinted(std::string name, SpriteId base, Color tint);
    const SpriteInfo& info(SpriteId id) const { return sprites_[size_t(id)]; }

    // The world a sprite belongs to: its file lies under "worldN/" or "hazards/worldN/"
    // (a tinted sprite goes with its file); -1 for the art every world shares.
    int worldOf(SpriteId id) const;
    // The sprites of one world (none for a world without art of its own), and those every world
    // shares. A windowed game keeps the shared art and the applied world's ready to draw.
    std::vector<SpriteId> worldSprites(int world) const;
    std::vector<SpriteId> sharedSprites() const { return worldSprites(-1); }
    size_t size() const { return sprites_.size(); }
    const std::filesystem::path& directory() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::vector<SpriteInfo> sprites_;
    std::unordered_map<std::string, SpriteId> byName_;
};

}  // namespace lm
