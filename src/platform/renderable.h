#pragma once
// What world-space drawing looks like from the game's side. Components that draw in the world
// (sprite renderers, particle emitters) add items to a draw list each rendered frame; the
// renderer sorts them by sorting order (then by creation order) and draws them through every
// enabled camera. Nothing here touches SDL, so headless sessions without a renderer pay nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

// An index into the art library's sprite table; -1 means no sprite.
using SpriteId = int32_t;

struct DrawItem {
    SpriteId sprite = -1;
    Vec2 position;       // world position of the sprite's pivot
    float rotation = 0;  // degrees, counter-clockwise
    Vec2 scale{1, 1};    // negative x mirrors
    Color color;
    int sortingOrder = 0;
    uint64_t tieBreak = 0;  // creation order of the drawing component
    // Fill of the sprite from its left edge (1 = whole sprite), for bars drawn in the world.
    float fillX = 1;
};

class DrawList {
public:
    void clear() { items_.clear(); }
    void add(const DrawItem& d) { items_.push_back(d); }
    std::vector<DrawItem>& items() { return items_; }

private:
    std::vector<DrawItem> items_;
};

class Renderable : public Component {
public:
    virtual void draw(DrawList& out) const = 0;
};

}  // namespace lm
