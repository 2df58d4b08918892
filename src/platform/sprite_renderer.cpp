/*
 * Copies a sprite's look and its object's world transform into one DrawItem, queued on the list
 * rather than drawn here.
 */
#include "platform/sprite_renderer.h"

namespace lm {

void SpriteRenderer::draw(DrawList& out) const {
    if (!enabled || sprite < 0 || color.a <= 0 || fillX <= 0) return;
    const SceneObject& o = object();
    Vec2 s = o.worldScale();
    DrawItem d;
    d.sprite = sprite;
    d.position = o.position().xy() + offset;
    d.rotation = o.worldRotation();
    // The factors multiply per axis: world scale 2 with size 1.5 gives 3.
    d.scale = {s.x * size.x, s.y * size.y};
    d.color = color;
    d.sortingOrder = sortingOrder;
    d.tieBreak = creationId();
    d.fillX = fillX;
    out.add(d);
}

}  // namespace lm
