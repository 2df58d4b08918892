/*
 * Draws one stretched body sprite and, if an edge sprite is set, a mirrored pair of cliff faces at
 * its ends.
 */
#include "course/floor_column.h"

namespace lm {

void FloorColumn::draw(DrawList& out) const {
    const SceneObject& o = object();
    if (body < 0 || width <= 0 || (lane ? lane : &o)->tag != kFloorTag) return;
    const Vec2 centre = o.position().xy();
    const float y = centre.y + top - bodyHeight / 2;
    DrawItem d;
    d.sprite = body;
    d.position = {centre.x, y};
    d.scale = {width, 1};
    d.sortingOrder = sortingOrder;
    d.tieBreak = creationId();
    out.add(d);
    if (edge < 0) return;
    for (int side : {-1, 1}) {
        d.sprite = edge;
        // Edges sit inside the width: with width 10 and edgeWidth 0.4 their centres are 4.8 from
        // the middle, so they end flush at 5.
        d.position = {centre.x + float(side) * (width - edgeWidth) / 2, y};
        d.scale = {-float(side), 1};  // drawn facing left; mirrored on the right
        out.add(d);
    }
}

}  // namespace lm
