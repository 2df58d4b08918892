/*
 * Turns anchors, offsets and sizes into canvas boxes, and a window size into the canvas scale. The
 * box functions keep no state, so a parent's box must be final before its children are laid out
 * from it. toLocal instead reads the box stored by the last layout.
 */
#include "platform/ui_rect.h"

#include <algorithm>

namespace lm {

namespace {
// Indexed by UiAnchor's value, so the order must match the enum; Stretch has no entry and is
// handled before the lookup.
constexpr Vec2 kAnchorPoints[] = {
    {0, 1}, {0.5f, 1}, {1, 1},        // top row
    {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f},  // middle row
    {0, 0}, {0.5f, 0}, {1, 0},        // bottom row
};
}  // namespace

// Boxes that do not overlap give zero width or height, never negative.
UiBox intersect(const UiBox& a, const UiBox& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vec2 anchorMin(UiAnchor a) { return a == UiAnchor::Stretch ? Vec2{0, 0} : kAnchorPoints[size_t(a)]; }
Vec2 anchorMax(UiAnchor a) { return a == UiAnchor::Stretch ? Vec2{1, 1} : kAnchorPoints[size_t(a)]; }

UiBox layoutBox(const UiBox& parent, UiAnchor anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    Vec2 lo = anchorMin(anchor), hi = anchorMax(anchor);
    float w = std::max(0.0f, (hi.x - lo.x) * parent.w + size.x);
    float h = std::max(0.0f, (hi.y - lo.y) * parent.h + size.y);
    // The pivot's place: the anchor point (or the pivot's share of a stretched span) plus the offset.
    float px = parent.x + lerp(lo.x, hi.x, pivot.x) * parent.w + position.x;
    float py = parent.y + lerp(lo.y, hi.y, pivot.y) * parent.h + position.y;
    // TopRight in 1920x1080 with position (-20,-20), size 100x100 and pivot (1,1) puts the pivot
    // at (1900,1060) and the corner at (1800,960).
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

UiScaling uiScalingFor(int pixelWidth, int pixelHeight) {
    constexpr float kW = 1920, kH = 1080;
    UiScaling s;
    // Keeps the defaults, avoiding a division by zero scale below.
    if (pixelWidth <= 0 || pixelHeight <= 0) return s;
    s.scale = std::min(float(pixelWidth) / kW, float(pixelHeight) / kH);
    s.width = float(pixelWidth) / s.scale;
    s.height = float(pixelHeight) / s.scale;
    return s;
}

Vec2 UiRect::toLocal(Vec2 p) const {
    return {box_.w > 0 ? (p.x - box_.x) / box_.w : 0, box_.h > 0 ? (p.y - box_.y) / box_.h : 0};
}

SceneObject& createUiObject(Scene& scene, std::string name, SceneObject* parent, UiAnchor anchor, Vec2 position,
                            Vec2 size) {
    SceneObject& o = scene.create(std::move(name), parent);
    o.add<UiRect>()->set(anchor, position, size);
    return o;
}

}  // namespace lm
