#pragma once
// The user-interface canvas: lays out every widget, draws them over the world, and turns
// fingers and the mouse into clicks and held virtual buttons.
//
// Widgets are scene objects with a UiRect (ui_rect.h for the canvas's measure and how it
// scales to the window) and any of UiImage, UiButton, UiScrollView (ui_widgets.h), UiText,
// UiFpsLabel (ui_text.h). They draw in scene-tree order: a parent before its children, earlier
// siblings before later ones, top-level widgets in the order their roots were made; later
// means on top. Only active objects draw and take touches.
//
// Touches. The topmost raycast target under a point (the last drawn widget there that is a
// button, a scroll view, or a graphic with raycastTarget) is what a touch lands on; the nearest
// button at or above it in the tree is what it presses, so a button's own label does not stand
// in its way while an image or text over the button does. A button that is not usable takes
// the touch and does nothing. A release over the same usable button the press went down on
// clicks it; releasing anywhere else, a cancelled touch, or a press that turned into a scroll
// view drag clicks nothing. Clicks happen in the frame's input step.
//
// Virtual buttons. A button with a virtualButton holds it (Input::queueButton, with the
// pointer's id as holder) from the moment a finger or the mouse goes down on it until that
// pointer lifts, is cancelled, slides off it, or the button hides. This is decided as the
// window hands the pointer over, between frames, against the layout of the frame on screen,
// so the hold shows in the very next frame. Every finger is tracked on its own.
//
// The canvas joins the scene's frame loop when made and provides itself as the scene's
// UiCanvas, PointerSink and ClickService; it must not outlive the scene. It draws as an overlay
// of the Renderer the scene provides as a service, registering itself with it when made or at
// the first input or render step that finds one.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/click_service.h"
#include "platform/overlay.h"
#include "platform/scene.h"
#include "platform/ui_rect.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

class ArtLibrary;
class Renderer;

class UiCanvas final : public Subsystem, public Overlay, public PointerSink, public ClickService {
public:
    // The holder of the virtual button pressed and released by click().
    static constexpr int64_t kClickHolder = std::numeric_limits<int64_t>::min() + 1;

    explicit UiCanvas(Scene& scene);
    ~UiCanvas() override;
    UiCanvas(const UiCanvas&) = delete;
    UiCanvas& operator=(const UiCanvas&) = delete;

    // The window's size in pixels (drawing sets it from the target too). Default 1280x720.
    void setWindowSize(int pixelWidth, int pixelHeight);
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    const UiScaling& scaling() const { return scaling_; }
    // The whole canvas as a box, in reference pixels.
    UiBox canvasBox() const { return {0, 0, scaling_.width, scaling_.height}; }
    // A window point normalised to (0,0) top-left .. (1,1) bottom-right, on the canvas; and back.
    Vec2 canvasPoint(float nx, float ny) const;
    Vec2 windowPoint(Vec2 canvasPoint) const;

    // Fonts (empty path: DejaVu Sans Bold through fontconfig) and the art library that gives
    // sprite proportions (default: the scene's ArtLibrary service).
    void setFontPath(std::string fontPath) { fonts_.setFontPath(std::move(fontPath)); }
    FontCache& fonts() { return fonts_; }
    void setArtLibrary(const ArtLibrary* art) { art_ = art; }

    // Lays every active widget out for the current window (done in every input and render step
    // and before each click; call it after changing widgets to read boxes at once). Nothing is
    // worked out again while nothing that places a widget changed since the last layout: no
    // widget made, moved to another parent, shown or hidden, no anchor, position, size, pivot,
    // button tint or scroll position changed, the window kept its size. A widget that only
    // moved, changed its size or its tint is laid out again with the widgets below it, not
    // the whole canvas.
    void layout();
    // Layouts made, whole or of the widgets that moved (for tests and the benchmark), and the
    // widgets placed by them.
    uint64_t layoutsMade() const { return layoutsMade_; }
    uint64_t widgetsPlaced() const { return widgetsPlaced_; }
    // Widgets the last drawing found under an opaque box over the whole canvas (not seen).
    size_t hiddenLastFrame() const { return hiddenLastFrame_; }
    // The topmost raycast target at a canvas point, and the usable button a touch there would
    // press (nullptr for none). Both use the last layout.
    UiRect* targetAt(Vec2 canvasPoint) const;
    UiButton* buttonAt(Vec2 canvasPoint) const;

    // Frees the textures of texts and glyphs; call before destroying the SDL renderer the canvas
    // drew with (a renderer that is gone has freed them already).
    void dropTextures();

    // Subsystem: pointer handling after Input::beginFrame, and the layout of the frame shown.
    void onInput(Scene& scene) override;
    void onRender(Scene& scene) override;
    // Overlay.
    int overlayOrder() const override { return 0; }
    void drawOverlay(SDL_Renderer* renderer, SpriteTextures& art, int pixelWidth, int pixelHeight) override;
    // True while an active widget draws an opaque box over the whole canvas (the loading cover).
    bool coversWindow(int pixelWidth, int pixelHeight) override;
    // PointerSink.
    void queuePointer(const PointerEvent& e) override;
    // ClickService: clicks the first visible, usable, uncovered button bound to the handler (and
    // argument), as a press and release at its centre would; otherwise says why a player could not.
    bool click(std::string_view target, std::string& reason) override;

private:
    // One past the node of the topmost active widget with an opaque box over the whole canvas
    // (0: none), from the last layout: the widgets before it are hidden under it.
    size_t coverEnd() const;

    struct Node {
        UiRect* rect = nullptr;
        SceneObject* object = nullptr;
        SceneObject* parentObject = nullptr;  // as seen when the tree was read
        size_t componentCount = 0;
        int parent = -1;          // nearest ancestor node
        int nearestButton = -1;   // this node or the nearest ancestor with a button
        int nearestScroll = -1;
        int scrolledBy = -1;      // the scroll view node whose content this is
        UiButton* button = nullptr;
        UiScrollView* scroll = nullptr;
        UiRect* contentSeen = nullptr;  // the scroll view's content field as seen when read
        uint32_t firstGraphic = 0, graphicCount = 0;
        uint32_t subtreeEnd = 0;  // past the last node below this one (they follow it in order)
        Color tint;
        UiBox childClip;
        // What the last layout placed an active widget from.
        UiAnchor anchorSeen = UiAnchor::Center;
        Vec2 positionSeen, sizeSeen, pivotSeen;
        Color buttonTintSeen;
        float scrollSeen = 0;
    };
    struct Finger {
        int64_t id = 0;
        // Press side (input step).
        bool down = false;
        UiButton* press = nullptr;  // the usable button the press went down on
        bool over = false;          // still over it
        UiScrollView* scroll = nullptr;
        bool dragging = false;
        Vec2 start;
        float startPosition = 0;
        // Hold side (as events arrive).
        bool holding = false;
        UiButton* held = nullptr;
        VirtualButton heldButton = VirtualButton::Jump;
        bool used() const { return down || holding; }
    };

    void syncRenderer();
    bool treeChanged() const;
    bool placedFromElsewhere() const;
    bool movedSinceLaidOut(const Node& n) const;
    void readTree();
    void layoutAll();
    void place(uint32_t node, const UiBox& canvas);
    bool active(size_t node) const { return active_[node] != 0; }
    int hitNode(Vec2 p) const;
    bool isTarget(const Node& n) const;
    UiButton* usableButtonOf(int node) const;
    Finger* finger(int64_t id, bool create);
    void releaseHold(Finger& f);
    void endPress(Finger& f);
    void handlePress(const PointerEvent& e);
    void refreshPressedLooks();

    Scene& scene_;
    Renderer* renderer_ = nullptr;
    const ArtLibrary* art_ = nullptr;
    FontCache fonts_;
    int pixelWidth_ = 1280, pixelHeight_ = 720;
    UiScaling scaling_;
    std::vector<Node> nodes_;
    std::vector<UiGraphic*> graphics_;
    uint64_t structureSeen_ = 0;
    uint64_t activitySeen_ = 0;
    UiScaling scalingSeen_;
    bool laidOut_ = false;
    uint64_t layoutsMade_ = 0;
    uint64_t widgetsPlaced_ = 0;
    size_t hiddenLastFrame_ = 0;
    std::vector<uint32_t> activeNodes_;  // the nodes active at the last layout, in order
    std::vector<uint8_t> active_;        // per node: active at the last layout
    bool subtreesAlone_ = true;          // no scroll view places widgets outside its own subtree
    std::vector<UiButton*> pressedLooks_;  // the buttons drawn pressed since the last input step
    std::vector<uint32_t> scrollNodes_;
    std::vector<PointerEvent> queue_;
    std::array<Finger, 12> fingers_{};
};

}  // namespace lm
