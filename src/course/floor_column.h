#pragma once
// The cake a floor-lane platform stands on: a column from behind the platform's slab down past
// the bottom of the view, with a cliff face at each end. The platforms are shared by the three
// lanes, so the column is drawn only while its platform carries the floor lane's tag; a gap in
// the floor lane then shows the pit's dark depth between two cliff faces.
#include <string>

#include "platform/renderable.h"

namespace lm {

class FloorColumn : public Renderable {
public:
    static constexpr const char* kFloorTag = "Floor";

    SpriteId body = -1;   // 1 unit wide, stretched across
    SpriteId edge = -1;   // the left cliff face, mirrored for the right one
    float bodyHeight = 6;  // the sprites' height, units
    float edgeWidth = 0.4f;
    float width = 0;       // from cliff face to cliff face, units
    float top = 0;         // the column's top edge, from the object's centre
    int sortingOrder = 5;  // behind the platform's slab
    // The object whose tag tells the lane: the column's own, unless it is a look of that object.
    const SceneObject* lane = nullptr;

    void draw(DrawList& out) const override;
    const char* typeName() const override { return "FloorColumn"; }
};

}  // namespace lm
