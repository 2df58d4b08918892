#pragma once
// Draws one sprite at its object's world transform.
#include "platform/renderable.h"

namespace lm {

class SpriteRenderer : public Renderable {
public:
    SpriteId sprite = -1;
    Color color;
    bool enabled = true;
    int sortingOrder = 0;
    // Stretch of the sprite on top of the object's scale (platform widths, bars).
    Vec2 size{1, 1};
    float fillX = 1;
    // Where the picture is drawn from the object's position, world units (not turned with the
    // object): a bob or a knock that moves the look and leaves the body where it is.
    Vec2 offset{0, 0};

    void draw(DrawList& out) const override;
};

}  // namespace lm
