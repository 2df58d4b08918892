/*
 * Draws images as rectangles or pies, matches click targets, tints buttons and lines up stacked
 * items. An image's fill is one polygon in coordinates 0..1 with y up, which drawUi maps to pixels
 * after fitting the sprite's aspect. The art's owner gets the first chance to draw it; otherwise
 * rectangles become texture copies or filled boxes, and pies become triangles.
 */
#include "platform/ui_widgets.h"

#include <SDL.h>

#include <charconv>
#include <cmath>

#include "platform/art_library.h"
#include "platform/overlay.h"

namespace lm {

namespace {
constexpr float kTurn = 6.28318530718f;

uint8_t channel(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// The point where a ray from the image's centre leaves the image, for an angle measured
// clockwise from straight up, in image coordinates (0..1, y up).
Vec2 edgePointAt(float angle) {
    // Sine and cosine swap their usual places because the angle starts at up and runs clockwise.
    // Stretching the direction until its larger part is 0.5 reaches the border: a quarter turn
    // gives (1, 0.5), an eighth gives the corner (1, 1).
    float dx = std::sin(angle), dy = std::cos(angle);
    float reach = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * reach, 0.5f + dy * reach};
}
}  // namespace

SDL_FRect UiDrawContext::toPixels(const UiBox& b) const {
    // Boxes have y up from the bottom and pixels have y down, so the box's top edge becomes the
    // rectangle's y. With height 720 and scale 2, a box at y 10 and 50 high starts at 720 - 120 =
    // 600 and is 100 high.
    return {b.x * scale, float(pixelHeight) - (b.y + b.h) * scale, b.w * scale, b.h * scale};
}

// ---------------------------------------------------------------- UiImage

bool UiImage::filledAt(UiFillMethod method, float amount, Vec2 uv) {
    switch (method) {
        case UiFillMethod::None: return true;
        // The separate test for a full amount lets the right edge, uv.x = 1, count as filled.
        case UiFillMethod::Horizontal: return amount >= 1 || uv.x < amount;
        case UiFillMethod::Radial: {
            if (amount <= 0) return false;
            if (amount >= 1) return true;
            float dx = uv.x - 0.5f, dy = uv.y - 0.5f;
            // The centre has no angle, yet it belongs to any pie that is not empty.
            if (dx == 0 && dy == 0) return true;
            float angle = std::atan2(dx, dy);  // clockwise from up
            // atan2 gives negative angles for the left half, which are moved to 0.5..1 turn. The
            // middle of the left edge becomes three quarters, so it is filled once the amount
            // exceeds 0.75.
            if (angle < 0) angle += kTurn;
            return angle < amount * kTurn;
        }
    }
    return true;
}

// Returns the number of points written, 0 when nothing is filled. A pie starts with the centre,
// from which its whole border is visible, so the triangle fan in drawUi works even past half a
// turn.
int UiImage::fillShape(UiFillMethod method, float amount, Vec2 (&out)[kMaxFillPoints]) {
    switch (method) {
        case UiFillMethod::None: amount = 1; [[fallthrough]];
        case UiFillMethod::Horizontal:
            if (amount <= 0) return 0;
            out[0] = {0, 0};
            out[1] = {amount, 0};
            out[2] = {amount, 1};
            out[3] = {0, 1};
            return 4;
        case UiFillMethod::Radial: {
            if (amount <= 0) return 0;
            const float end = std::min(amount, 1.0f) * kTurn;
            int n = 0;
            out[n++] = {0.5f, 0.5f};
            out[n++] = {0.5f, 1};
            // The corners the pie passes, clockwise from the top right.
            constexpr Vec2 kCorners[] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
            // Corner i lies at (i + 0.5) / 4 of a turn. For an amount of 0.5 the first two, at 1/8
            // and 3/8, are passed, and with the centre, the top and the end point (0.5, 0) that
            // makes 5 points.
            for (int i = 0; i < 4; ++i)
                if ((float(i) + 0.5f) * kTurn / 4 < end) out[n++] = kCorners[i];
            out[n++] = edgePointAt(end);
            return n;
        }
    }
    return 0;
}

// Errs towards false: a sprite may have transparent pixels, so only an opaque, completely filled
// plain box that contains the whole area counts.
bool UiImage::hidesUnder(const UiBox& box, Color tint, const UiBox& area) const {
    const bool whole = fillMethod == UiFillMethod::None || fillAmount_ >= 1;
    return sprite < 0 && whole && multiply(color, tint).a >= 1 && box.x <= area.x && box.y <= area.y &&
           box.x + box.w >= area.x + area.w && box.y + box.h >= area.y + area.h;
}

void UiImage::drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) {
    if (!ctx.renderer || box.empty()) return;
    const Color c = multiply(color, tint);
    if (c.a <= 0) return;
    Vec2 shape[kMaxFillPoints];
    const int n = fillShape(fillMethod, fillAmount_, shape);
    if (n < 3) return;

    SDL_FRect dst = ctx.toPixels(box);
    if (preserveAspect && sprite >= 0 && ctx.library && size_t(sprite) < ctx.library->size()) {
        Vec2 s = ctx.library->info(sprite).sizeUnits;
        if (s.x > 0 && s.y > 0) {
            float aspect = s.x / s.y;
            // Shrinks the longer side and centres the image in what remains: a square sprite in a
            // 200 by 100 box is drawn 100 wide, 50 further right.
            if (dst.w / dst.h > aspect) {
                float w = dst.h * aspect;
                dst.x += 0.5f * (dst.w - w);
                dst.w = w;
            } else {
                float h = dst.w / aspect;
                dst.y += 0.5f * (dst.h - h);
                dst.h = h;
            }
        }
    }

    const SDL_Color vc{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    // A rectangle (the whole image, or its left part for a horizontal fill) is a plain copy,
    // which every renderer does far faster than the same shape as triangles; the art's owner may
    // put it into the picture itself, and a pie or a plain colour box as well.
    const float part = std::min(1.0f, shape[1].x);
    if (ctx.art) {
        if (sprite >= 0 && fillMethod != UiFillMethod::Radial && ctx.art->drawImage(sprite, dst, part, vc)) return;
        if (sprite >= 0 && fillMethod == UiFillMethod::Radial && ctx.art->drawRadial(sprite, dst, fillAmount_, vc)) return;
        if (sprite < 0 && fillMethod != UiFillMethod::Radial && ctx.art->fillBox({dst.x, dst.y, dst.w * part, dst.h}, vc))
            return;
    }

    SDL_Texture* texture = nullptr;
    if (sprite >= 0) {
        texture = ctx.art ? ctx.art->texture(sprite) : nullptr;
        if (!texture) return;  // art that cannot be drawn is left out, not replaced by a box
        // Clears a modulation left by an earlier copy, because the pie path below tints through
        // its vertex colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    if (fillMethod != UiFillMethod::Radial) {
        SDL_FRect to{dst.x, dst.y, dst.w * part, dst.h};
        if (!texture) {
            SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(ctx.renderer, vc.r, vc.g, vc.b, vc.a);
            SDL_RenderFillRectF(ctx.renderer, &to);
            return;
        }
        // A texture made at the size shown (where the renderer keeps one) is copied unscaled.
        texture = ctx.art->texture(sprite, int(std::lround(dst.w)), int(std::lround(dst.h)));
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        // A texture within a pixel of the wanted size is drawn at its own size and at whole
        // pixels, which avoids resampling: 63.6 by 40.2 becomes 64 by 40.
        if (std::fabs(dst.w - float(tw)) < 1 && std::fabs(dst.h - float(th)) < 1) {
            dst = {std::round(dst.x), std::round(dst.y), float(tw), float(th)};
            to = {dst.x, dst.y, std::round(dst.w * part), dst.h};
        }
        // Source and target are cut by the same share, so the image is cropped and not squeezed.
        // At least one column is kept, as a small share could round to an empty source.
        const SDL_Rect from{0, 0, std::max(1, int(std::lround(float(tw) * part))), th};
        SDL_SetTextureColorMod(texture, vc.r, vc.g, vc.b);
        SDL_SetTextureAlphaMod(texture, vc.a);
        SDL_RenderCopyF(ctx.renderer, texture, &from, &to);
        return;
    }
    SDL_Vertex v[kMaxFillPoints];
    for (int i = 0; i < n; ++i) {
        const Vec2 p = shape[i];
        v[i].position = {dst.x + p.x * dst.w, dst.y + (1 - p.y) * dst.h};
        v[i].color = vc;
        // The polygon has y up and texture coordinates have y down, hence the flip here and in the
        // position.
        v[i].tex_coord = {p.x, 1 - p.y};
    }
    int indices[3 * (kMaxFillPoints - 2)];
    int m = 0;
    // The fan joins the first point to each neighbouring pair: 5 points give (0,1,2), (0,2,3) and
    // (0,3,4).
    for (int i = 1; i + 1 < n; ++i) {
        indices[m++] = 0;
        indices[m++] = i;
        indices[m++] = i + 1;
    }
    SDL_RenderGeometry(ctx.renderer, texture, v, n, indices, m);
}

void UiImage::widgetInfo(WidgetInfo& info) const {
    info.fill = fillAmount_;
    if (sprite < 0) return;
    // The name is handed out as a pointer into the library, so it is usable only while the library
    // keeps that entry.
    if (const ArtLibrary* lib = object().scene().service<ArtLibrary>(); lib && size_t(sprite) < lib->size())
        info.sprite = &lib->info(sprite).name;
}

// ---------------------------------------------------------------- UiClick

bool UiClick::named(std::string_view target) const {
    if (!argument) return target == handler;
    // The target must be the handler, one space and at least one more character.
    if (target.size() <= handler.size() + 1 || target.compare(0, handler.size(), handler) != 0 ||
        target[handler.size()] != ' ')
        return false;
    const std::string_view arg = target.substr(handler.size() + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
    // The number has to use up the rest of the target. With handler "Buy" and argument 3, "Buy 3"
    // and "Buy 03" match but "Buy 3x" does not.
    return ec == std::errc() && end == arg.data() + arg.size() && value == *argument;
}

// ---------------------------------------------------------------- UiButton

Color UiButton::tint() const {
    // Being disabled takes precedence over being pressed.
    if (!interactable_) return disabledTint;
    return pressed_ ? pressedTint : Color::white();
}

// Does not look at interactable_ or pressed_; without a handler nothing happens.
void UiButton::invoke() {
    if (onClick.call) onClick.call();
}

void UiButton::widgetInfo(WidgetInfo& info) const {
    info.interactable = interactable_ ? 1 : 0;
    // Points into onClick, so it holds only as long as the button keeps that argument.
    if (onClick.argument) info.argument = &*onClick.argument;
}

// ---------------------------------------------------------------- UiStack

void UiStack::afterUpdate() {
    // Counts only the items shown, so a hidden one leaves no gap and those after it move up.
    int k = 0;
    for (const Item& item : items) {
        if (!item.rect || !item.shownBy || !item.shownBy->shownSelf()) continue;
        const int line = perLine > 0 ? k / perLine : 0, place = perLine > 0 ? k % perLine : k;
        const Vec2 at{first.x + step.x * float(place) + lineStep.x * float(line),
                      first.y + step.y * float(place) + lineStep.y * float(line)};
        // Written only when it differs, so a layout at rest leaves the rects untouched.
        if (!(item.rect->position == at)) item.rect->position = at;
        ++k;
    }
}

}  // namespace lm
