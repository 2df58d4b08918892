#pragma once
// Where a widget sits on the user-interface canvas.
//
// The canvas measures in reference pixels with the origin at its bottom-left corner and y
// pointing up. At 16:9 it is exactly 1920x1080; at any other aspect the shorter side still
// holds the full 1920x1080 design area and the canvas grows along the longer one (4:3 gives
// 1920x1440, 21:9 gives 2520x1080), so a layout made for 16:9 always fits and widgets anchored
// to corners and edges follow the window's edges.
//
// Every widget object carries a UiRect. Its box is laid out inside the box of its nearest
// ancestor with a UiRect (the whole canvas for a top-level widget); objects without a UiRect
// between them are passed through. Only UiRect objects and their UiRect descendants take part.
#include <cstdint>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

// The point of the parent box a widget hangs from: a corner, the middle of an edge, the centre,
// or the whole parent box (Stretch).
enum class UiAnchor : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

// A box on the canvas in reference pixels: (x, y) is its bottom-left corner.
struct UiBox {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const UiBox&) const = default;
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // Left and bottom edges belong to the box, right and top edges do not, so neighbouring
    // boxes never both claim a point.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
};

UiBox intersect(const UiBox& a, const UiBox& b);

// The anchor's place in the parent box as fractions of its size, (0,0) bottom-left; Stretch
// spans from (0,0) to (1,1).
Vec2 anchorMin(UiAnchor a);
Vec2 anchorMax(UiAnchor a);

// Lays a box out in its parent. For a point anchor `size` is the box's size and `position`
// moves its pivot away from the anchor point. For Stretch the box covers the parent, `size` is
// added to the parent's size (0,0 fills it exactly; negative values leave a margin) and
// `position` moves it. The pivot is the point of the box that is placed, (0,0) its bottom-left,
// (0.5,0.5) its centre. A negative resulting size counts as 0.
UiBox layoutBox(const UiBox& parent, UiAnchor anchor, Vec2 position, Vec2 size, Vec2 pivot);

// How the canvas meets a window: `scale` window pixels per reference pixel, and the canvas size
// in reference pixels (at least 1920x1080, see above).
struct UiScaling {
    float scale = 1;
    float width = 1920, height = 1080;
};
UiScaling uiScalingFor(int pixelWidth, int pixelHeight);

class UiRect : public Component {
public:
    UiAnchor anchor = UiAnchor::Center;
    Vec2 position;          // reference pixels, +y up
    Vec2 size{100, 100};    // reference pixels (Stretch: added to the parent's size)
    Vec2 pivot{0.5f, 0.5f};

    void set(UiAnchor a, Vec2 pos, Vec2 sz) {
        anchor = a;
        position = pos;
        size = sz;
    }

    // The box of the last layout, and the part of the canvas the widget may draw and be touched
    // in (narrower than the canvas inside a scroll view). Valid while the object is active.
    const UiBox& box() const { return box_; }
    const UiBox& visibleArea() const { return clip_; }
    // Where a point of the box lies in it, (0,0) bottom-left, (1,1) top-right.
    Vec2 toLocal(Vec2 canvasPoint) const;

private:
    friend class UiCanvas;
    UiBox box_;
    UiBox clip_;
};

// Makes a widget object with its UiRect (a top-level widget when parent is nullptr or has no
// UiRect of its own up its chain).
SceneObject& createUiObject(Scene& scene, std::string name, SceneObject* parent, UiAnchor anchor, Vec2 position,
                            Vec2 size);

}  // namespace lm
