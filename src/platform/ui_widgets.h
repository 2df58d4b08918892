#pragma once
// The widgets of the user interface: images, buttons and sideways scroll views. Each is a
// component on an object that also carries a UiRect (ui_rect.h); the canvas (ui_canvas.h)
// lays them out, draws them in scene-tree order and routes fingers and the mouse to them.
// Texts and the frame-rate label are in ui_text.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/renderable.h"
#include "platform/scene.h"
#include "platform/ui_rect.h"

struct SDL_Renderer;
struct SDL_FRect;

namespace lm {

class ArtLibrary;
class FontCache;
class SpriteTextures;

// What a widget draws with, for one frame.
struct UiDrawContext {
    SDL_Renderer* renderer = nullptr;
    SpriteTextures* art = nullptr;
    const ArtLibrary* library = nullptr;  // sprite sizes for preserveAspect; may be nullptr
    FontCache* fonts = nullptr;
    float scale = 1;      // window pixels per reference pixel
    int pixelHeight = 0;  // of the target
    SDL_FRect toPixels(const UiBox& box) const;
};

inline Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Anything the canvas draws. A raycast target catches fingers: it is what a touch lands on when
// it is the topmost target under the finger, so it covers whatever lies beneath it.
class UiGraphic : public Component {
public:
    bool raycastTarget = true;
    // `tint` multiplies the widget's own colour (the look of the button it belongs to).
    virtual void drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) = 0;
    // Whether drawn in `box` it hides everything under it within `area`: fully opaque all over.
    virtual bool hidesUnder(const UiBox& box, Color tint, const UiBox& area) const {
        (void)box, (void)tint, (void)area;
        return false;
    }
};

enum class UiFillMethod : uint8_t {
    None,        // the whole image
    Horizontal,  // from the left edge to fillAmount of the width
    Radial,      // a pie from the top of the centre, clockwise, over fillAmount of a full turn
};

class UiImage : public UiGraphic {
public:
    SpriteId sprite = -1;  // -1 draws a plain box of `color`
    Color color;
    UiFillMethod fillMethod = UiFillMethod::None;
    bool preserveAspect = false;  // fit the sprite's proportions inside the box, centred

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }

    // Whether the point `uv` of the image ((0,0) bottom-left, (1,1) top-right) is drawn at this
    // fill. The drawn shape and this test come from the same rule.
    static bool filledAt(UiFillMethod method, float amount, Vec2 uv);
    // The drawn part as a fan of points in the same coordinates: the first point is the fan's
    // centre for a radial fill, a corner otherwise. Returns how many points were written (at
    // most kMaxFillPoints); 0 when nothing is drawn.
    static constexpr int kMaxFillPoints = 7;
    static int fillShape(UiFillMethod method, float amount, Vec2 (&out)[kMaxFillPoints]);

    void drawUi(UiDrawContext& ctx, const UiBox& box, Color tint) override;
    // A plain box of an opaque colour, whole, over all of `area`.
    bool hidesUnder(const UiBox& box, Color tint, const UiBox& area) const override;
    void widgetInfo(WidgetInfo& info) const override;

private:
    float fillAmount_ = 1;
};

// A handler a button calls, known by its name ("MainMenu.runButton") so the driver can click it.
// A button bound to an operation with an argument (one skip button per mission slot, one buy
// control per item) carries that argument too, and is clicked as "MissionManager.skipMission 2".
struct UiClick {
    std::string handler;
    std::optional<int> argument;
    std::function<void()> call;
    void bind(std::string handlerName, std::function<void()> fn) {
        handler = std::move(handlerName);
        argument.reset();
        call = std::move(fn);
    }
    void bind(std::string handlerName, int arg, std::function<void()> fn) {
        bind(std::move(handlerName), std::move(fn));
        argument = arg;
    }
    // How the driver names this click: the handler, then the argument if there is one.
    std::string target() const { return argument ? handler + " " + std::to_string(*argument) : handler; }
    // Whether `target` names this click, without making a string.
    bool named(std::string_view target) const;
};

// A button: its box catches touches, and a press and release on it while it is usable calls
// onClick. It tints every graphic of its object and its children: darker while pressed, dimmed
// while not usable. With a virtual button set it also holds that button for as long as a finger
// or the mouse stays down on it.
class UiButton : public Component {
public:
    UiClick onClick;
    std::optional<VirtualButton> virtualButton;
    Color pressedTint{0.75f, 0.75f, 0.75f, 1};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};

    bool interactable() const { return interactable_; }
    void setInteractable(bool usable) { interactable_ = usable; }
    // A finger or the mouse is down on the button (as of the last input step).
    bool pressed() const { return pressed_; }
    Color tint() const;

    // Calls the bound handler (no checks; the canvas decides whether a touch may click).
    void invoke();

    void widgetInfo(WidgetInfo& info) const override;

private:
    friend class UiCanvas;
    bool interactable_ = true;
    bool pressed_ = false;
};

// A viewport that shows a wider content child and scrolls it sideways. Its box catches
// touches; dragging across it moves the content, and whatever lies outside the viewport is
// neither drawn nor touchable. normalizedPosition 0 puts the content's left edge at the
// viewport's left edge, 1 its right edge at the viewport's right edge.
class UiScrollView : public Component {
public:
    // The scrolled child; when nullptr the first child with a UiRect is used. Its horizontal
    // place comes from the scroll position, its vertical place and its size from its own UiRect.
    UiRect* content = nullptr;
    // How far (reference pixels, sideways) a finger moves before a press becomes a drag; a drag
    // cancels the click of a button it began on.
    float dragThreshold = 20;

    float normalizedPosition() const { return position_; }
    void setNormalizedPosition(float p) { position_ = clamp01(p); }
    // How far the content can move: its width beyond the viewport's (0 when it fits).
    float travel() const { return travel_; }
    bool dragging() const { return dragging_; }

private:
    friend class UiCanvas;
    float position_ = 0;
    float travel_ = 0;
    bool dragging_ = false;
};

// Lines up widgets that come and go (the effect timers) one after another, so that the ones
// showing sit together in the order of the list wherever the others are: the first showing
// item at `first`, each next one `step` further on (reference pixels, +y up, in the items'
// own anchoring); after `perLine` items (0: no limit) the next line begins `lineStep` from
// the first. An item shows while its `shownBy` object is shown (itself, or the child that
// comes and goes).
class UiStack : public Component {
public:
    struct Item {
        UiRect* rect = nullptr;
        const SceneObject* shownBy = nullptr;
    };
    std::vector<Item> items;
    Vec2 first;
    Vec2 step{0, -140};
    int perLine = 0;
    Vec2 lineStep{140, 0};

    void afterUpdate() override;
};

}  // namespace lm
