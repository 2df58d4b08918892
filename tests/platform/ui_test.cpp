// The user interface: layout and scaling, hit testing, clicks by finger and by handler name,
// virtual buttons held by fingers, image fills, text rendering on change (from cached glyphs or one
// texture, the same pixels either way), scroll views and the
// frame-rate label. Logic runs headless through Scene::frame; drawing goes to SDL's software
// renderer on a surface and is read back pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/art_fixture.h"
#include "platform/art_library.h"
#include "platform/renderer.h"
#include "platform/ui_canvas.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// The usual step of these tests, in seconds. The canvas takes input and layout changes in such
// frames without real time passing.
constexpr float kFrame = 1.0f / 60.0f;

// A software renderer on a surface, for drawing without a window.
class Offscreen {
public:
    // When the surface cannot be made the renderer stays null as well, so asserting renderer()
    // covers both failures.
    Offscreen(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    }
    // The renderer goes first because it draws into the surface.
    ~Offscreen() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    // The size is read from the surface, so it may be asked for only after the renderer has been
    // asserted.
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    void clear() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // Pixels are four bytes and the pitch is in bytes, so a row is pitch / 4 pixels long even when
    // it is padded. With a pitch of 5120, at(2, 1) reads element 1282. The coordinates are not
    // checked and must lie inside the surface.
    SDL_Color at(int x, int y) const {
        uint32_t p = static_cast<const uint32_t*>(surface_->pixels)[size_t(y) * size_t(surface_->pitch / 4) + size_t(x)];
        SDL_Color c;
        SDL_GetRGBA(p, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Art for drawing tests: every sprite is one white texture.
class WhiteTextures final : public SpriteTextures {
public:
    explicit WhiteTextures(SDL_Renderer* r) {
        // If the surface cannot be made, texture_ stays null and every sprite has no texture.
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32)) {
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
            texture_ = SDL_CreateTextureFromSurface(r, s);
            // The texture has its own copy of the pixels, so the surface can go.
            SDL_FreeSurface(s);
        }
    }
    // Negative ids are how the tests write "no sprite"; they get no texture.
    SDL_Texture* texture(SpriteId id) override { return id >= 0 ? texture_ : nullptr; }

private:
    SDL_Texture* texture_ = nullptr;  // freed with its renderer
};

// A scene with a canvas on a 1280x720 window (the canvas is 1920x1080 there).
class UiTest : public ::testing::Test {
protected:
    // Declared before the canvas, which is built on it and so has to be destroyed before it.
    Scene scene;
    UiCanvas canvas{scene};

    void SetUp() override { canvas.setWindowSize(1280, 720); }

    void frame() { scene.frame(kFrame); }

    // The size adds to the parent's for a stretched anchor and is the widget's own for the others.
    // A null parent places the widget directly on the canvas.
    SceneObject& widget(const std::string& name, SceneObject* parent, UiAnchor anchor, Vec2 pos, Vec2 size) {
        return createUiObject(scene, name, parent, anchor, pos, size);
    }
    // A button at a canvas position (centre anchored) bound to a handler that counts its clicks.
    UiButton* button(const std::string& name, Vec2 pos, Vec2 size, int* clicks, SceneObject* parent = nullptr) {
        // The image is what takes the touches and the button acts on them. The counter is held by
        // pointer, so it must live as long as the button can be clicked.
        SceneObject& o = widget(name, parent, UiAnchor::Center, pos, size);
        o.add<UiImage>();
        auto* b = o.add<UiButton>();
        // The name is the widget's own with ".click" added, which the tests that click by handler
        // rely on. A later bind replaces this handler.
        b->onClick.bind(name + ".click", [clicks] { ++*clicks; });
        return b;
    }
    // The canvas point of a widget's centre.
    static Vec2 centreOf(const UiButton* b) { return b->object().get<UiRect>()->box().centre(); }

    void pointer(PointerEvent::Kind kind, int64_t id, Vec2 canvasPt) {
        // The queue takes points as fractions of the window from its top left, so canvas points
        // are turned back first. Queued events take effect in the next frame.
        Vec2 n = canvas.windowPoint(canvasPt);
        canvas.queuePointer({kind, id, n.x, n.y});
    }
    void down(int64_t id, Vec2 p) { pointer(PointerEvent::Kind::Down, id, p); }
    void move(int64_t id, Vec2 p) { pointer(PointerEvent::Kind::Move, id, p); }
    void up(int64_t id, Vec2 p) { pointer(PointerEvent::Kind::Up, id, p); }
    void tap(Vec2 p) {
        // The frame in between lets the press be handled before the release arrives. The pointer
        // -1 stands apart from the small ids that the finger tests use.
        down(-1, p);
        frame();
        up(-1, p);
        frame();
    }
};

// ---------------------------------------------------------------- layout and scaling

TEST(UiScalingTest, CanvasKeepsTheDesignAreaAndGrowsAlongTheLongerSide) {
    // The smaller of the two ratios to 1920x1080 is the scale. At 1024x768 these are 0.533 and
    // 0.711; the first wins, and 768 / 0.533 gives a canvas 1440 high, so nothing of the design
    // area is cut off.
    struct Case {
        int w, h;
        float scale, width, height;
    } cases[] = {
        {1920, 1080, 1, 1920, 1080},
        {1280, 720, 2.0f / 3, 1920, 1080},
        {1024, 768, 1024.0f / 1920, 1920, 1440},  // 4:3: taller canvas
        {2520, 1080, 1, 2520, 1080},              // 21:9: wider canvas
    };
    for (const Case& c : cases) {
        UiScaling s = uiScalingFor(c.w, c.h);
        EXPECT_NEAR(s.scale, c.scale, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(s.width, c.width, 1e-2) << c.w << "x" << c.h;
        EXPECT_NEAR(s.height, c.height, 1e-2) << c.w << "x" << c.h;
    }
}

TEST_F(UiTest, AnchorsPlaceWidgetsAtCornersEdgesAndCentreForEveryAspect) {
    // A box starts at its bottom left and y grows upwards. For the top right case the anchor
    // (1920, 1080) plus (-20, -30) is (1900, 1050); a pivot of (1, 1) puts the box's own top right
    // corner there, so the 100 by 50 box starts at (1800, 1000). On the taller canvas the same sum
    // begins at 1440 and ends at 1360.
    struct Case {
        UiAnchor anchor;
        Vec2 pos, pivot;
        UiBox at16x9, at4x3;  // 1920x1080 and 1920x1440 canvases
    } cases[] = {
        {UiAnchor::TopLeft, {20, -30}, {0, 1}, {20, 1000, 100, 50}, {20, 1360, 100, 50}},
        {UiAnchor::TopRight, {-20, -30}, {1, 1}, {1800, 1000, 100, 50}, {1800, 1360, 100, 50}},
        {UiAnchor::BottomLeft, {20, 30}, {0, 0}, {20, 30, 100, 50}, {20, 30, 100, 50}},
        {UiAnchor::BottomRight, {-20, 30}, {1, 0}, {1800, 30, 100, 50}, {1800, 30, 100, 50}},
        {UiAnchor::Center, {0, 0}, {0.5f, 0.5f}, {910, 515, 100, 50}, {910, 695, 100, 50}},
        {UiAnchor::Center, {100, -40}, {0.5f, 0.5f}, {1010, 475, 100, 50}, {1010, 655, 100, 50}},
        {UiAnchor::Top, {0, -10}, {0.5f, 1}, {910, 1020, 100, 50}, {910, 1380, 100, 50}},
        {UiAnchor::Left, {10, 0}, {0, 0.5f}, {10, 515, 100, 50}, {10, 695, 100, 50}},
    };
    std::vector<UiRect*> rects;
    for (const Case& c : cases) {
        // The widgets all share one name, which does no harm because they are reached through
        // their pointers. One set serves both canvases.
        auto* r = widget("w", nullptr, c.anchor, c.pos, {100, 50}).get<UiRect>();
        r->pivot = c.pivot;
        rects.push_back(r);
    }
    // Lays out explicitly since no frame runs here. The second call shows that a new window size
    // alone moves widgets that have not been touched.
    auto expectBoxes = [&](bool tall) {
        canvas.layout();
        for (size_t i = 0; i < rects.size(); ++i) {
            const UiBox want = tall ? cases[i].at4x3 : cases[i].at16x9;
            const UiBox& got = rects[i]->box();
            EXPECT_NEAR(got.x, want.x, 0.01) << "case " << i << (tall ? " at 4:3" : " at 16:9");
            EXPECT_NEAR(got.y, want.y, 0.01) << "case " << i << (tall ? " at 4:3" : " at 16:9");
            EXPECT_NEAR(got.w, want.w, 0.01) << "case " << i;
            EXPECT_NEAR(got.h, want.h, 0.01) << "case " << i;
        }
    };
    expectBoxes(false);
    canvas.setWindowSize(1024, 768);
    expectBoxes(true);
}

TEST_F(UiTest, StretchFillsTheParentAndChildrenLayOutInsideTheirParent) {
    // A stretched size is added to the parent's: 1920 - 40 by 1080 - 40 gives 1880 by 1040,
    // centred, so the panel begins at (20, 20).
    SceneObject& panel = widget("panel", nullptr, UiAnchor::Stretch, {0, 0}, {-40, -40});
    // The panel's top right is (1900, 1060). The offset of -10 on both axes leads to (1890, 1050),
    // and with the pivot there the 60 by 60 badge starts at (1830, 990).
    SceneObject& badge = widget("badge", &panel, UiAnchor::TopRight, {-10, -10}, {60, 60});
    badge.get<UiRect>()->pivot = {1, 1};
    // An object without a UiRect between two widgets is passed through.
    SceneObject& holder = scene.create("holder", &panel);
    SceneObject& dot = widget("dot", &holder, UiAnchor::BottomLeft, {0, 0}, {10, 10});
    dot.get<UiRect>()->pivot = {0, 0};
    canvas.layout();
    EXPECT_EQ(panel.get<UiRect>()->box(), (UiBox{20, 20, 1880, 1040}));
    EXPECT_EQ(badge.get<UiRect>()->box(), (UiBox{1830, 990, 60, 60}));
    // The dot takes the panel as its parent for layout, since the holder between them has no box
    // of its own.
    EXPECT_EQ(dot.get<UiRect>()->box(), (UiBox{20, 20, 10, 10}));
    canvas.setWindowSize(1024, 768);
    canvas.layout();
    // At 1440 high the panel is 1400 high and ends at 1420, which puts the badge's bottom at 1420
    // - 10 - 60 = 1350.
    EXPECT_NEAR(panel.get<UiRect>()->box().h, 1400, 0.01);
    EXPECT_NEAR(badge.get<UiRect>()->box().y, 1350, 0.01);
}

// The widgets are laid out again only when something that places them changed, whatever the
// screen: frames, clicks and drawing in between reuse the last layout.
TEST_F(UiTest, TheLayoutIsWorkedOutAgainOnlyWhenSomethingThatPlacesAWidgetChanged) {
    SceneObject& panel = widget("panel", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
    SceneObject& badge = widget("badge", &panel, UiAnchor::TopLeft, {10, -10}, {60, 60});
    int clicks = 0;
    UiButton* ok = button("ok", {0, 0}, {200, 100}, &clicks, &panel);
    auto* list = widget("list", &panel, UiAnchor::Bottom, {0, 60}, {400, 100}).add<UiScrollView>();
    widget("content", &list->object(), UiAnchor::Left, {0, 0}, {1200, 100});
    SceneObject& coin = scene.create("coin");  // an object of the world, not of the interface
    // The first frame works out the layout of the new widgets, so the cases count from a settled
    // state.
    frame();
    // Kept by value, to compare with where the badge ends up after all changes.
    const UiBox badgeAt = badge.get<UiRect>()->box();

    struct Case {
        const char* change;
        std::function<void()> make;
        bool laysOut;
    };
    SceneObject* extra = nullptr;
    // The cases run in order on the same widgets and build on one another: showing the badge
    // undoes hiding it, and the button stays unusable after its case until the end of the test.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"an object outside the interface hidden", [&] { coin.hide(); }, false},
        {"and shown", [&] { coin.show(); }, false},
        {"a text's words", [&] { badge.add<UiText>(); }, true},  // a new component reads the tree again
        {"nothing again", [] {}, false},
        {"position", [&] { badge.get<UiRect>()->position = {20, -10}; }, true},
        {"size", [&] { badge.get<UiRect>()->size = {70, 60}; }, true},
        {"pivot", [&] { badge.get<UiRect>()->pivot = {0, 1}; }, true},
        {"anchor", [&] { badge.get<UiRect>()->anchor = UiAnchor::TopRight; }, true},
        {"hidden", [&] { badge.hide(); }, true},
        {"shown", [&] { badge.show(); }, true},
        {"usable", [&] { ok->setInteractable(false); }, true},
        {"scrolled", [&] { list->setNormalizedPosition(0.5f); }, true},
        {"a new widget", [&] { extra = &widget("extra", &panel, UiAnchor::Center, {0, 0}, {10, 10}); }, true},
        {"the window's size", [&] { canvas.setWindowSize(1024, 768); }, true},
        {"nothing at the end", [] {}, false},
    };
    for (const Case& c : cases) {
        // Two frames and an explicit layout follow each change, and together they may add at most
        // one layout: the first of them takes the change in and the others find nothing to do.
        const uint64_t before = canvas.layoutsMade();
        c.make();
        frame();
        frame();
        canvas.layout();
        EXPECT_EQ(canvas.layoutsMade() - before, c.laysOut ? 1u : 0u) << c.change;
    }
    EXPECT_NE(badge.get<UiRect>()->box(), badgeAt);
    ASSERT_NE(extra, nullptr);
    // Non-empty shows that the widget made in the middle of the run was placed too, although it
    // did not exist at the first layout.
    EXPECT_FALSE(extra->get<UiRect>()->box().empty());
    // The last layout is the window's: a click lands where the button is now.
    ok->setInteractable(true);
    frame();
    tap(centreOf(ok));
    frame();
    EXPECT_EQ(clicks, 1);
}

// A widget that moved (or changed size or tint) is placed again with the widgets below it and
// nothing else; where everything lands is what laying the whole canvas out gives.
TEST_F(UiTest, AWidgetThatMovedIsPlacedAgainWithTheWidgetsBelowIt) {
    // Two separate trees, left > badge > dot and right > button > label, so that a change in one
    // can be told from work done in the other.
    SceneObject& left = widget("left", nullptr, UiAnchor::Left, {100, 0}, {300, 300});
    SceneObject& badge = widget("badge", &left, UiAnchor::TopLeft, {10, -10}, {60, 60});
    SceneObject& dot = widget("dot", &badge, UiAnchor::Center, {0, 0}, {10, 10});
    SceneObject& right = widget("right", nullptr, UiAnchor::Right, {-100, 0}, {300, 300});
    int clicks = 0;
    UiButton* ok = button("ok", {0, 0}, {100, 50}, &clicks, &right);
    SceneObject& label = widget("label", &ok->object(), UiAnchor::Center, {0, 0}, {80, 30});
    frame();
    // Returns a copy, so a box taken earlier keeps its values when the layout changes later.
    auto boxOf = [](SceneObject& o) { return o.get<UiRect>()->box(); };

    struct Case {
        const char* change;
        std::function<void()> make;
        uint64_t placed;
    };
    // Placed counts the moved widgets and those below them, each once. In the third case the badge
    // brings the dot, and the right panel brings the button and the label: 2 + 3 = 5.
    const Case cases[] = {
        {"the left panel moved: it, the badge and the dot", [&] { left.get<UiRect>()->position = {140, 20}; }, 3},
        {"the dot grew: the dot", [&] { dot.get<UiRect>()->size = {20, 20}; }, 1},
        {"the badge and the right panel moved", [&] {
             badge.get<UiRect>()->position = {30, -30};
             right.get<UiRect>()->position = {-50, 0};
         }, 5},
        {"the button's tint: the button and its label", [&] { ok->setInteractable(false); }, 2},
    };
    for (const Case& c : cases) {
        // Read anew for each case, because the full layouts at the end of the previous one place
        // widgets as well.
        const uint64_t before = canvas.widgetsPlaced();
        c.make();
        canvas.layout();
        EXPECT_EQ(canvas.widgetsPlaced() - before, c.placed) << c.change;
        // Taken before the window size changes, while they still come from the partial layout that
        // is being judged.
        const UiBox boxes[] = {boxOf(left), boxOf(badge), boxOf(dot), boxOf(right), boxOf(ok->object()), boxOf(label)};
        // The same boxes from scratch: the window's size changing back and forth lays all out.
        canvas.setWindowSize(1000, 1000);
        canvas.layout();
        canvas.setWindowSize(1280, 720);
        canvas.layout();
        // These come from a full layout of the same widgets at the same window size, so exact
        // equality can be asked for, with no tolerance.
        const UiBox whole[] = {boxOf(left), boxOf(badge), boxOf(dot), boxOf(right), boxOf(ok->object()), boxOf(label)};
        for (size_t i = 0; i < std::size(boxes); ++i) EXPECT_EQ(boxes[i], whole[i]) << c.change << ", widget " << i;
    }
    EXPECT_NEAR(boxOf(dot).w, 20, 0.01);
    // The dot is centred on the badge, which moved while the dot's own position stayed as it was.
    EXPECT_NEAR(boxOf(dot).centre().x, boxOf(badge).centre().x, 0.01) << "the dot followed the badge";
    EXPECT_NEAR(boxOf(label).centre().y, boxOf(right).centre().y, 0.01) << "the label followed the panel";
}

// Widgets that come and go pack together in the list's order, wherever the others are, and a
// line that is full goes on in the next one.
TEST_F(UiTest, AStackPacksTheShowingItemsInOrderAndWrapsFullLines) {
    SceneObject& holder = widget("holder", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
    auto* stack = holder.add<UiStack>();
    // The k-th showing item is centred at first + (k % 3) * step + (k / 3) * lineStep, measured
    // from the top left. On a canvas 1080 high the first is at (100, 980), the third at (100,
    // 680), and the fourth opens the next line at (250, 980).
    stack->first = {100, -100};
    stack->step = {0, -150};
    stack->perLine = 3;
    stack->lineStep = {150, 0};
    std::vector<SceneObject*> rings;
    for (int i = 0; i < 8; ++i) {
        SceneObject& slot = widget("slot" + std::to_string(i), &holder, UiAnchor::TopLeft, {0, 0}, {100, 100});
        SceneObject& ring = widget("ring" + std::to_string(i), &slot, UiAnchor::Stretch, {0, 0}, {0, 0});
        // Each entry pairs the rectangle to be moved with the object whose showing decides whether
        // it takes a place. The slot itself stays shown, hiding the ring frees its place.
        stack->items.push_back({slot.get<UiRect>(), &ring});
        rings.push_back(&ring);
    }
    // Wakes the stack before the rings are first hidden and shown below.
    scene.wakePending();
    // The second case names its items as 6, 2. Item 2 still gets the first place, because the list
    // decides and not the order in which they were shown.
    struct Case {
        std::vector<int> showing;
        std::vector<Vec2> centres;  // canvas centres of the showing ones, in order (y up)
    } cases[] = {
        {{5}, {{100, 980}}},
        {{6, 2}, {{100, 980}, {100, 830}}},
        {{0, 3, 4, 7}, {{100, 980}, {100, 830}, {100, 680}, {250, 980}}},
        {{0, 1, 2, 3, 4, 5, 6}, {{100, 980}, {100, 830}, {100, 680}, {250, 980}, {250, 830}, {250, 680}, {400, 980}}},
    };
    for (const Case& c : cases) {
        for (SceneObject* r : rings) r->hide();
        // Shown in the order the case gives, after all were hidden, so that no case inherits
        // places from the one before.
        for (int i : c.showing) rings[size_t(i)]->show();
        frame();
        canvas.layout();
        std::vector<int> order = c.showing;
        // Sorting turns the order of showing into the order of the list, which is what the
        // expected centres follow.
        std::sort(order.begin(), order.end());
        for (size_t k = 0; k < order.size(); ++k) {
            // The slots were created in order and are the holder's only children, so a child's
            // index is the item's number.
            const Vec2 at = holder.children()[size_t(order[k])]->get<UiRect>()->box().centre();
            EXPECT_NEAR(at.x, c.centres[k].x, 0.01) << "item " << order[k] << " of " << c.showing.size();
            EXPECT_NEAR(at.y, c.centres[k].y, 0.01) << "item " << order[k] << " of " << c.showing.size();
        }
    }
}

TEST_F(UiTest, PointerCoordinatesMapOntoTheCanvas) {
    EXPECT_EQ(canvas.canvasPoint(0, 0), (Vec2{0, 1080}));  // window top-left is the canvas's top-left
    EXPECT_EQ(canvas.canvasPoint(1, 1), (Vec2{1920, 0}));
    canvas.setWindowSize(1024, 768);
    // Window fractions grow downwards and canvas heights upwards: a quarter down a canvas 1440
    // high is 1440 * 0.75 = 1080, and halfway across is 960.
    Vec2 p = canvas.canvasPoint(0.5f, 0.25f);
    EXPECT_NEAR(p.x, 960, 0.01);
    EXPECT_NEAR(p.y, 1080, 0.01);
    Vec2 back = canvas.windowPoint(p);
    EXPECT_NEAR(back.x, 0.5f, 1e-6);
    EXPECT_NEAR(back.y, 0.25f, 1e-6);
}

// ---------------------------------------------------------------- hit testing and clicks

TEST_F(UiTest, TopmostTargetIsTheLastDrawnAndAButtonsOwnLabelDoesNotBlockIt) {
    int clicks = 0;
    UiButton* b = button("play", {0, 0}, {300, 120}, &clicks);
    // The label fills the button and is made a target, so it is what the point hits. Looking for
    // the button goes on upwards from there, and the tap counts for the button above the label.
    SceneObject& label = widget("label", &b->object(), UiAnchor::Stretch, {0, 0}, {0, 0});
    label.add<UiText>()->raycastTarget = true;
    canvas.layout();
    EXPECT_EQ(canvas.targetAt({960, 540}), label.get<UiRect>());
    EXPECT_EQ(canvas.buttonAt({960, 540}), b);
    tap({960, 540});
    EXPECT_EQ(clicks, 1);

    // A later sibling is drawn over the button and takes the touch, unless it is no raycast target.
    SceneObject& cover = widget("cover", nullptr, UiAnchor::Center, {0, 0}, {50, 50});
    auto* coverImage = cover.add<UiImage>();
    canvas.layout();
    EXPECT_EQ(canvas.targetAt({960, 540}), cover.get<UiRect>());
    EXPECT_EQ(canvas.buttonAt({960, 540}), nullptr);
    // The cover spans x 935 to 985 and the button 810 to 1110, so 1060 is clear of the one and on
    // the other.
    EXPECT_EQ(canvas.buttonAt({960 + 100, 540}), b);  // beside the cover
    // The image is still drawn but no longer takes touches, so the button under it is found again.
    coverImage->raycastTarget = false;
    canvas.layout();
    EXPECT_EQ(canvas.buttonAt({960, 540}), b);
}

TEST_F(UiTest, OnlyAReleaseOnTheSameUsableVisibleUncoveredButtonClicks) {
    int clicksA = 0, clicksB = 0;
    UiButton* a = button("A", {-400, 0}, {200, 100}, &clicksA);
    UiButton* b = button("B", {400, 0}, {200, 100}, &clicksB);
    // Lies over A completely, 400 by 300 against 200 by 100, but not over B. Each case starts with
    // it hidden.
    SceneObject& cover = widget("cover", nullptr, UiAnchor::Center, {-400, 0}, {400, 300});
    cover.add<UiImage>();
    frame();
    // The points are taken once from the first layout; the cases change what shows and what is
    // usable, not where the buttons are.
    const Vec2 pa = centreOf(a), pb = centreOf(b), outside{960, 900};

    // What decides is where the press and the release fall, not what lies between: sliding off and
    // back counts as a click, ending on B does not. The wobbles of up to 40 across and 20 up stay
    // within half the button's size, 100 by 50.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<Vec2> path;  // down at the first point, moves, up at the last
        bool cancel;
        int clicksOnA;
    } cases[] = {
        {"a plain tap", [] {}, {pa, pa}, false, 1},
        {"pressed on A, released on B", [] {}, {pa, pb}, false, 0},
        {"released outside", [] {}, {pa, outside, outside}, false, 0},
        {"slid off and back on before the release", [] {}, {pa, outside, pa, pa}, false, 1},
        {"a wobble on the button", [&] {}, {pa, pa + Vec2{30, 20}, pa + Vec2{-40, 10}}, false, 1},
        {"cancelled", [] {}, {pa, pa}, true, 0},
        {"not interactable", [&] { a->setInteractable(false); }, {pa, pa}, false, 0},
        {"hidden", [&] { a->object().hide(); }, {pa, pa}, false, 0},
        {"covered", [&] { cover.show(); }, {pa, pa}, false, 0},
    };
    for (const Case& c : cases) {
        // Puts back what an earlier case may have changed, before this one arranges its own state.
        a->setInteractable(true);
        a->object().show();
        cover.hide();
        c.arrange();
        // The arrangement is taken in before the touch begins, so a hidden or covered button is so
        // already at the press.
        frame();
        clicksA = clicksB = 0;
        down(-1, c.path.front());
        frame();
        // Only the points between the first and the last are moves. A path of two points has none,
        // so its press is followed directly by the release.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            move(-1, c.path[i]);
            frame();
        }
        // A cancel ends the touch at the same place as a release would, so the kind of the event
        // alone makes the difference.
        pointer(c.cancel ? PointerEvent::Kind::Cancel : PointerEvent::Kind::Up, -1, c.path.back());
        EXPECT_EQ(clicksA, 0) << c.name << ": the click waits for the next input step";
        frame();
        EXPECT_EQ(clicksA, c.clicksOnA) << c.name;
        EXPECT_EQ(clicksB, 0) << c.name;
    }
}

TEST_F(UiTest, AnUnusableButtonSwallowsTheTouchInsteadOfPassingItBelow) {
    int below = 0, above = 0;
    button("below", {0, 0}, {400, 400}, &below);
    UiButton* top = button("above", {0, 0}, {200, 200}, &above);
    // Unusable, yet still shown on top: the touch in the middle hits it and ends there.
    top->setInteractable(false);
    frame();
    tap({960, 540});
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 0);
    // The point at x 1110 is outside the upper button, which ends at 1060, and inside the lower
    // one, which ends at 1160. It shows that the lower button does work where it is bare.
    tap({960 + 150, 540});
    EXPECT_EQ(below, 1);
}

TEST_F(UiTest, PressedAndUnusableLooksTintTheButtonAndItsChildren) {
    int clicks = 0;
    UiButton* b = button("b", {0, 0}, {200, 100}, &clicks);
    SceneObject& label = widget("label", &b->object(), UiAnchor::Center, {0, 0}, {100, 50});
    label.add<UiText>();
    frame();
    EXPECT_FALSE(b->pressed());
    // White is the neutral tint, leaving the colours of the image as they are.
    EXPECT_EQ(b->tint(), Color::white());
    down(3, centreOf(b));
    frame();
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(b->tint(), b->pressedTint);
    // Far from the button, which spans 860 to 1060 across and 490 to 590 up. The finger is still
    // down, so this tests the look and not the release.
    move(3, {100, 100});
    frame();
    EXPECT_FALSE(b->pressed()) << "the pressed look follows the finger";
    up(3, {100, 100});
    frame();
    // The tint is read right after the change, with no frame in between.
    b->setInteractable(false);
    EXPECT_EQ(b->tint(), b->disabledTint);
}

TEST_F(UiTest, ClickByHandlerRefusesWhatAPlayerCouldNotClick) {
    int clicks = 0;
    SceneObject& menu = widget("menu", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
    UiButton* run = button("runBtn", {0, 0}, {300, 120}, &clicks, &menu);
    // Takes the place of the handler bound in button(). Both count into the same variable, so a
    // click that ran the two would add 2 where the cases expect 1.
    run->onClick.bind("MainMenu.runButton", [&clicks] { ++clicks; });
    // A later sibling of the menu, 800 by 600 around the centre, so when shown it hides the whole
    // 300 by 120 button.
    SceneObject& popup = widget("pauseUI", nullptr, UiAnchor::Center, {0, 0}, {800, 600});
    popup.add<UiImage>();
    popup.hide();

    // Each refusal names its own cause, and the covered one names the widget in the way. In the
    // last case the centre goes to 960 + 2000 = 2960, beyond the canvas's 1920.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool clicked;
        std::string reason;
    } cases[] = {
        {"unbound", [] {}, false, "no button bound to MainMenu.nothing"},
        {"visible", [] {}, true, ""},
        {"parent hidden", [&] { menu.hide(); }, false, "MainMenu.runButton is hidden"},
        {"unusable", [&] { run->setInteractable(false); }, false, "MainMenu.runButton is not interactable"},
        {"covered", [&] { popup.show(); }, false, "MainMenu.runButton is covered by pauseUI"},
        {"off screen", [&] { run->object().get<UiRect>()->position = {2000, 0}; }, false,
         "MainMenu.runButton is off screen"},
    };
    for (const Case& c : cases) {
        menu.show();
        popup.hide();
        run->setInteractable(true);
        run->object().get<UiRect>()->position = {0, 0};
        c.arrange();
        const int before = clicks;
        // A leftover text shows that a click that succeeds empties the reason, and that a refused
        // one overwrites it.
        std::string reason = "stale";
        // There is no frame between the arrangement and this call, so click has to judge the
        // widgets as they stand now. Its handler runs before it returns.
        const bool ok = canvas.click(std::string(c.name) == "unbound" ? "MainMenu.nothing" : "MainMenu.runButton",
                                     reason);
        EXPECT_EQ(ok, c.clicked) << c.name;
        EXPECT_EQ(clicks - before, c.clicked ? 1 : 0) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

TEST_F(UiTest, ClickByHandlerPicksTheClickableOneOfSeveralBoundButtons) {
    int first = 0, second = 0;
    UiButton* a = button("a", {-300, 0}, {200, 100}, &first);
    UiButton* b = button("b", {300, 0}, {200, 100}, &second);
    a->onClick.bind("Shop.buy", [&first] { ++first; });
    b->onClick.bind("Shop.buy", [&second] { ++second; });
    // The first button bound to the name is hidden, so the click has to look further instead of
    // refusing at the first match.
    a->object().hide();
    std::string reason;
    EXPECT_TRUE(canvas.click("Shop.buy", reason));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Now neither can be clicked: one fails at being hidden, the other gets past that and fails at
    // being usable. The message is that of the second.
    b->setInteractable(false);
    EXPECT_FALSE(canvas.click("Shop.buy", reason));
    EXPECT_EQ(reason, "Shop.buy is not interactable") << "the refusal that got furthest is reported";
}

TEST_F(UiTest, ClickByHandlerAndArgumentPicksTheButtonOfThatArgument) {
    // Four skip buttons bound to one operation, each with its slot, and one plain button.
    std::vector<int> skipped;
    int plain = 0;
    for (int slot = 0; slot < 4; ++slot) {
        UiButton* b = button("skip" + std::to_string(slot), {-600 + 300.f * float(slot), 0}, {200, 100}, &plain);
        // Replaces the handler from button(), so skips go into the vector and leave plain alone.
        // The slot is captured by value because the loop variable changes.
        b->onClick.bind("Missions.skip", slot, [&skipped, slot] { skipped.push_back(slot); });
        // The name, a space and the argument make up the text by which click finds this one
        // button.
        EXPECT_EQ(b->onClick.target(), "Missions.skip " + std::to_string(slot));
    }
    UiButton* other = button("collect", {0, 300}, {200, 100}, &plain);
    other->onClick.bind("Missions.collect", [&plain] { ++plain; });
    EXPECT_EQ(other->onClick.target(), "Missions.collect");
    scene.find("skip2")->hide();

    // A name and its argument have to match together: a number nobody has, a missing one, or one
    // given to a button without argument is refused with the list of those that exist. Slot 2
    // matches, but its button is hidden.
    struct Case {
        const char* target;
        bool clicked;
        std::string reason;
    } cases[] = {
        {"Missions.skip 3", true, ""},
        {"Missions.skip 0", true, ""},
        {"Missions.skip 2", false, "Missions.skip 2 is hidden"},
        {"Missions.skip 7", false, "no button bound to Missions.skip 7 (its buttons take: 0, 1, 2, 3)"},
        {"Missions.skip", false, "no button bound to Missions.skip (its buttons take: 0, 1, 2, 3)"},
        {"Missions.skip x", false, "a click's argument is a whole number: Missions.skip x"},
        {"Missions.collect 1", false, "no button bound to Missions.collect 1 (its buttons take: none)"},
        {"Missions.collect", true, ""},
    };
    for (const Case& c : cases) {
        std::string reason = "stale";
        EXPECT_EQ(canvas.click(c.target, reason), c.clicked) << c.target;
        EXPECT_EQ(reason, c.reason) << c.target;
    }
    // The two clicks that succeeded, in the order of the cases; the refused ones ran no handler.
    EXPECT_EQ(skipped, (std::vector<int>{3, 0}));
    EXPECT_EQ(plain, 1);

    WidgetInfo info;
    // The components of one object fill in the same structure, each its own part, so it has to be
    // passed through all of them.
    for (const auto& comp : scene.find("skip1")->components()) comp->widgetInfo(info);
    // The argument is given by pointer, which lets a button bound without one be told from a
    // button bound with 0.
    ASSERT_NE(info.argument, nullptr);
    EXPECT_EQ(*info.argument, 1);
}

TEST_F(UiTest, ClickByHandlerOnAnActionButtonTapsItsVirtualButton) {
    int clicks = 0;
    UiButton* jump = button("jumpBtn", {0, 0}, {200, 200}, &clicks);
    jump->virtualButton = VirtualButton::Jump;
    std::string reason;
    // No finger is involved, so the virtual button is pressed and released at once. The next frame
    // reports both edges and no hold.
    ASSERT_TRUE(canvas.click("jumpBtn.click", reason)) << reason;
    frame();
    EXPECT_TRUE(scene.input().getButtonDown(VirtualButton::Jump));
    EXPECT_TRUE(scene.input().getButtonUp(VirtualButton::Jump));
    EXPECT_FALSE(scene.input().getButton(VirtualButton::Jump));
    // The edges belong to a single frame and are gone in the next.
    frame();
    EXPECT_FALSE(scene.input().getButtonDown(VirtualButton::Jump));
}

// ---------------------------------------------------------------- virtual buttons

class VirtualButtonTest : public UiTest {
protected:
    // Shared by the two buttons. The tests of this group look at the virtual buttons and not at
    // this count.
    int clicks = 0;
    UiButton* jump = nullptr;
    UiButton* dash = nullptr;
    void SetUp() override {
        // The base fixture sets the window's size, which the button positions depend on.
        UiTest::SetUp();
        jump = button("jumpBtn", {-700, -300}, {200, 200}, &clicks);
        jump->virtualButton = VirtualButton::Jump;
        dash = button("dashBtn", {700, -300}, {200, 200}, &clicks);
        dash->virtualButton = VirtualButton::Dash;
        // Lays the buttons out, so that centreOf gives valid points from the start of each test:
        // (260, 240) for jump and (1660, 240) for dash.
        frame();
    }
    const Input& in() { return scene.input(); }
};

TEST_F(VirtualButtonTest, TwoFingersHoldTwoButtonsIndependently) {
    down(1, centreOf(jump));
    down(2, centreOf(dash));
    frame();
    // The two presses were handled in one frame and kept apart by their pointer ids.
    EXPECT_TRUE(in().getButtonDown(VirtualButton::Jump));
    EXPECT_TRUE(in().getButtonDown(VirtualButton::Dash));
    EXPECT_TRUE(in().getButton(VirtualButton::Jump));
    EXPECT_TRUE(in().getButton(VirtualButton::Dash));

    frame();
    EXPECT_FALSE(in().getButtonDown(VirtualButton::Jump)) << "the edge lasts one frame";
    EXPECT_TRUE(in().getButton(VirtualButton::Jump));
    EXPECT_TRUE(in().getButton(VirtualButton::Dash));

    // Lifting one finger must not touch the button that the other holds, so both are checked after
    // it.
    up(1, centreOf(jump));
    frame();
    EXPECT_TRUE(in().getButtonUp(VirtualButton::Jump));
    EXPECT_FALSE(in().getButton(VirtualButton::Jump));
    EXPECT_TRUE(in().getButton(VirtualButton::Dash)) << "the other finger still holds its button";
    EXPECT_FALSE(in().getButtonUp(VirtualButton::Dash));

    // Sliding off releases; sliding back on does not press again.
    move(2, {960, 540});
    frame();
    EXPECT_TRUE(in().getButtonUp(VirtualButton::Dash));
    EXPECT_FALSE(in().getButton(VirtualButton::Dash));
    // This finger let go when it slid off. To press again it would have to be lifted and put down
    // anew, so the release below gives no second edge either.
    move(2, centreOf(dash));
    frame();
    EXPECT_FALSE(in().getButton(VirtualButton::Dash));
    up(2, centreOf(dash));
    frame();
    EXPECT_FALSE(in().getButtonUp(VirtualButton::Dash));
}

TEST_F(VirtualButtonTest, TwoFingersOnOneButtonKeepItDownUntilBothLift) {
    down(1, centreOf(jump));
    frame();
    // Offset by 50 each way, still within the button's half size of 100.
    down(2, centreOf(jump) + Vec2{50, 50});
    frame();
    // The button was down already, so a second finger gives no new press.
    EXPECT_FALSE(in().getButtonDown(VirtualButton::Jump));
    up(1, centreOf(jump));
    frame();
    // One holder is left after the first finger lifts. The release edge comes with the last one.
    EXPECT_TRUE(in().getButton(VirtualButton::Jump));
    EXPECT_FALSE(in().getButtonUp(VirtualButton::Jump));
    up(2, centreOf(jump));
    frame();
    EXPECT_TRUE(in().getButtonUp(VirtualButton::Jump));
}

TEST_F(VirtualButtonTest, HiddenUnusableAndCoveredButtonsHoldNothing) {
    // Placed over the dash button and larger on all sides, while jump is blocked by being
    // unusable: two different reasons for a finger to hold nothing.
    SceneObject& cover = widget("cover", nullptr, UiAnchor::Center, {700, -300}, {300, 300});
    cover.add<UiImage>();
    jump->setInteractable(false);
    frame();
    down(1, centreOf(jump));
    down(2, centreOf(dash));
    frame();
    EXPECT_FALSE(in().getButton(VirtualButton::Jump)) << "not interactable";
    EXPECT_FALSE(in().getButton(VirtualButton::Dash)) << "covered";
    // Both fingers are lifted so that the second half starts with none down.
    up(1, centreOf(jump));
    up(2, centreOf(dash));
    frame();

    // A hold lasts while the button shows; hiding it lets go.
    jump->setInteractable(true);
    frame();
    // A new press is needed. Usability counts at the moment a finger goes down, as the next steps
    // show.
    down(1, centreOf(jump));
    frame();
    ASSERT_TRUE(in().getButton(VirtualButton::Jump));
    jump->setInteractable(false);
    frame();
    EXPECT_TRUE(in().getButton(VirtualButton::Jump)) << "becoming unusable does not let go mid-press";
    // Unlike losing its usability, being hidden ends the hold although the finger stays down. Two
    // frames pass before the check, which asks for the settled state and not for the release edge.
    jump->object().hide();
    frame();
    frame();
    EXPECT_FALSE(in().getButton(VirtualButton::Jump));
}

TEST_F(VirtualButtonTest, AQuickTapInOneFrameGivesBothEdges) {
    // Both events wait in the queue for a single frame. Looking only at the state at the frame's
    // end would miss the press.
    down(1, centreOf(jump));
    up(1, centreOf(jump));
    frame();
    EXPECT_TRUE(in().getButtonDown(VirtualButton::Jump));
    EXPECT_TRUE(in().getButtonUp(VirtualButton::Jump));
    EXPECT_FALSE(in().getButton(VirtualButton::Jump));
}

// ---------------------------------------------------------------- fills

TEST(UiFillTest, FilledAtFollowsTheFillMethod) {
    // In uv the y axis points up. The radial share of a point is its angle clockwise from the top
    // over a full turn: (0.9, 0.1) is at 135 degrees or 0.375 and filled at a half; (0.1, 0.1) is
    // at 0.625, so not at a half but at three quarters; (0.1, 0.9) is at 0.875 and still empty
    // then.
    struct Case {
        UiFillMethod method;
        float amount;
        Vec2 uv;
        bool filled;
    } cases[] = {
        {UiFillMethod::None, 0, {0.9f, 0.9f}, true},
        {UiFillMethod::Horizontal, 0.25f, {0.2f, 0.5f}, true},
        {UiFillMethod::Horizontal, 0.25f, {0.3f, 0.9f}, false},
        {UiFillMethod::Horizontal, 0.5f, {0.49f, 0.1f}, true},
        {UiFillMethod::Horizontal, 0.5f, {0.51f, 0.1f}, false},
        {UiFillMethod::Horizontal, 0, {0.0f, 0.5f}, false},
        {UiFillMethod::Horizontal, 1, {0.999f, 0.5f}, true},
        // Radial: clockwise from the top.
        {UiFillMethod::Radial, 0.25f, {0.75f, 0.75f}, true},   // top-right quarter
        {UiFillMethod::Radial, 0.25f, {0.55f, 0.95f}, true},   // just right of the top
        {UiFillMethod::Radial, 0.25f, {0.45f, 0.95f}, false},  // just left of the top: the last to fill
        {UiFillMethod::Radial, 0.25f, {0.75f, 0.25f}, false},  // bottom-right
        {UiFillMethod::Radial, 0.25f, {0.25f, 0.75f}, false},  // top-left
        {UiFillMethod::Radial, 0.5f, {0.9f, 0.1f}, true},      // the right half
        {UiFillMethod::Radial, 0.5f, {0.1f, 0.1f}, false},
        {UiFillMethod::Radial, 0.5f, {0.1f, 0.9f}, false},
        {UiFillMethod::Radial, 0.75f, {0.1f, 0.1f}, true},
        {UiFillMethod::Radial, 0.75f, {0.1f, 0.9f}, false},
        {UiFillMethod::Radial, 0, {0.75f, 0.75f}, false},
        {UiFillMethod::Radial, 1, {0.45f, 0.95f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiImage::filledAt(c.method, c.amount, c.uv), c.filled)
            << "method " << int(c.method) << " amount " << c.amount << " at " << c.uv.x << "," << c.uv.y;
}

// Whether p lies in the fan of triangles (shape[0], shape[i], shape[i+1]).
bool inFan(const Vec2* s, int n, Vec2 p) {
    // The sign tells on which side of the line from a to b the point c lies; zero means on the
    // line.
    auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    for (int i = 1; i + 1 < n; ++i) {
        float d1 = cross(s[0], s[i], p), d2 = cross(s[i], s[i + 1], p), d3 = cross(s[i + 1], s[0], p);
        // A point is inside a triangle when it is not on different sides of its edges. Accepting
        // all negative as well as all positive makes the winding of the shape irrelevant, and a
        // point on an edge counts as inside.
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

TEST(UiFillTest, DrawnShapeCoversExactlyTheFilledPoints) {
    // Two separate answers are compared, the polygon that is drawn and the test for a single
    // point, so changing one without the other shows up here.
    for (UiFillMethod method : {UiFillMethod::Horizontal, UiFillMethod::Radial}) {
        for (float amount : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f}) {
            // The array is the caller's and holds the largest shape a fill can need; fillShape
            // returns how many of its points are used.
            Vec2 shape[UiImage::kMaxFillPoints];
            int n = UiImage::fillShape(method, amount, shape);
            // Sample points off every boundary line of the shapes.
            for (int i = 0; i < 23; ++i)
                for (int j = 0; j < 23; ++j) {
                    // The fractions 0.37 and 0.61 shift the grid off the edges, where the two
                    // could round differently. The 23 by 23 grid gives 529 points per amount.
                    Vec2 p{(float(i) + 0.37f) / 23, (float(j) + 0.61f) / 23};
                    // Fewer than three points enclose no area, so they mean that nothing is drawn.
                    EXPECT_EQ(n >= 3 && inFan(shape, n, p), UiImage::filledAt(method, amount, p))
                        << "method " << int(method) << " amount " << amount << " at " << p.x << "," << p.y;
                }
        }
    }
}

TEST_F(UiTest, RadialAndHorizontalFillsDrawWhatTheyCover) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // Two 600x600 reference boxes: a quarter ring (plain colour) and a half bar (a sprite).
    SceneObject& ring = widget("ring", nullptr, UiAnchor::Center, {-450, 0}, {600, 600});
    auto* ringImage = ring.add<UiImage>();
    // Without a sprite the image is drawn as a plain box in its colour. The bar gets sprite 0 and
    // stays white.
    ringImage->color = {1, 0, 0, 1};
    ringImage->fillMethod = UiFillMethod::Radial;
    ringImage->setFillAmount(0.25f);
    SceneObject& bar = widget("bar", nullptr, UiAnchor::Center, {450, 0}, {600, 600});
    auto* barImage = bar.add<UiImage>();
    barImage->sprite = 0;
    barImage->fillMethod = UiFillMethod::Horizontal;
    barImage->setFillAmount(0.5f);

    out.clear();
    // No frame has run since the widgets were made, so drawing has to lay them out itself.
    canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
    // In window pixels the ring spans x 160..560, y 160..560; the bar x 740..1140.
    auto red = [&](int x, int y) { return out.at(x, y).r > 200 && out.at(x, y).g < 50; };
    // White needs red and green, which also tells the bar from the red ring. Its left half ends at
    // x 940, between the samples at 920 and 970.
    auto white = [&](int x, int y) { return out.at(x, y).r > 200 && out.at(x, y).g > 200; };
    EXPECT_TRUE(red(460, 260)) << "top-right quarter";
    EXPECT_FALSE(red(260, 260)) << "top-left";
    EXPECT_FALSE(red(460, 460)) << "bottom-right";
    EXPECT_FALSE(red(260, 460)) << "bottom-left";
    EXPECT_TRUE(white(800, 360));
    EXPECT_TRUE(white(920, 200));
    EXPECT_FALSE(white(970, 360)) << "right of the half bar";

    ringImage->setFillAmount(0.75f);
    EXPECT_FLOAT_EQ(ringImage->fillAmount(), 0.75f);
    // A value past the end is brought back to 1, so the bar is drawn full and not wider than its
    // box.
    barImage->setFillAmount(2);  // the widget keeps its fill within 0..1
    EXPECT_FLOAT_EQ(barImage->fillAmount(), 1);
    out.clear();
    canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
    EXPECT_TRUE(red(260, 460)) << "bottom-left at three quarters";
    EXPECT_FALSE(red(260, 260)) << "top-left is the last quarter";
    // Close to the bar's right end at 1140, which is reached only when it is full.
    EXPECT_TRUE(white(1120, 360));
}

// ---------------------------------------------------------------- texts

TEST_F(UiTest, TextIsRenderedOnlyWhenTextOrSizeChanges) {
    SceneObject& o = widget("coins", nullptr, UiAnchor::Center, {0, 0}, {400, 100});
    auto* text = o.add<UiText>();
    text->setText("12");
    WidgetInfo info;
    // The text is reported before anything has been drawn, so it comes from the widget and not
    // from a texture.
    text->widgetInfo(info);
    ASSERT_NE(info.text, nullptr);
    EXPECT_EQ(*info.text, "12");
    frame();
    EXPECT_EQ(text->renderCount(), 0) << "headless: no texture without a renderer";

    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // Drawing at the full window size, 2/3 of a pixel per canvas unit; the call further down uses
    // half of that.
    auto draw = [&] { canvas.drawOverlay(out.renderer(), art, out.width(), out.height()); };
    draw();
    EXPECT_EQ(text->renderCount(), 1);
    // A width of zero would mean that no font was loaded, and the counts alone would not show it.
    EXPECT_GT(text->textureWidth(), 0) << "the font was found and used";
    draw();
    // Setting the words it has already must not count as a change.
    text->setText("12");
    text->color = {1, 0, 0, 1};
    draw();
    EXPECT_EQ(text->renderCount(), 1) << "same text, new colour: nothing made again";
    text->setText("13");
    draw();
    // The second draw with the same words adds nothing to the count.
    draw();
    EXPECT_EQ(text->renderCount(), 2);
    text->fontSize = 48;
    draw();
    EXPECT_EQ(text->renderCount(), 3);
    const int width = text->textureWidth();
    // The window's size sets how many pixels a font size takes, so the same words are rendered
    // again at half the scale and come out narrower.
    canvas.drawOverlay(out.renderer(), art, 640, 360);  // a smaller window: fewer pixels
    EXPECT_EQ(text->renderCount(), 4);
    EXPECT_LT(text->textureWidth(), width);
    // An empty text has nothing to render and must not keep the width of the previous one.
    text->setText("");
    draw();
    EXPECT_EQ(text->textureWidth(), 0);
}

// Counts the allocations SDL and SDL2_ttf make (surfaces, textures, blit mappings) while alive,
// next to the C++ ones test::AllocCounter sees.
class SdlAllocCounter {
public:
    // Stores the functions in use and puts counting ones before them. These pass each call on to
    // the stored ones, so a block from before the counter's life can be freed during it and the
    // other way round. self_ is set first because the counting functions read it.
    SdlAllocCounter() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        self_ = this;
        SDL_SetMemoryFunctions(countMalloc, countCalloc, countRealloc, free_);
    }
    // The functions are put back before self_ is cleared, for the same reason in reverse. Because
    // of the one static pointer, two of these must not live at the same time.
    ~SdlAllocCounter() {
        SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_);
        self_ = nullptr;
    }
    SdlAllocCounter(const SdlAllocCounter&) = delete;
    SdlAllocCounter& operator=(const SdlAllocCounter&) = delete;
    size_t count() const { return count_; }

private:
    // Counts, then forwards. A resize counts as an allocation too, while freeing goes straight to
    // the stored function and is not counted.
    static void* countMalloc(size_t n) { return ++self_->count_, self_->malloc_(n); }
    static void* countCalloc(size_t n, size_t size) { return ++self_->count_, self_->calloc_(n, size); }
    static void* countRealloc(void* p, size_t n) { return ++self_->count_, self_->realloc_(p, n); }
    static inline SdlAllocCounter* self_ = nullptr;
    SDL_malloc_func malloc_ = nullptr;
    SDL_calloc_func calloc_ = nullptr;
    SDL_realloc_func realloc_ = nullptr;
    SDL_free_func free_ = nullptr;
    size_t count_ = 0;
};

TEST_F(UiTest, ACounterChangingEveryFrameIsDrawnFromGlyphsWithoutAllocating) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // Two counters of one size in different colours share the glyphs; one has an outline.
    SceneObject& a = widget("metres", nullptr, UiAnchor::Center, {0, 100}, {600, 100});
    auto* metres = a.add<UiText>();
    // Only this counter has an outline, so the glyphs with one and those without are both
    // measured.
    metres->outline = true;
    SceneObject& b = widget("coins", nullptr, UiAnchor::Center, {0, -100}, {600, 100});
    auto* coins = b.add<UiText>();
    coins->color = {1, 0.88f, 0.4f, 1};
    auto draw = [&] { canvas.drawOverlay(out.renderer(), art, out.width(), out.height()); };
    auto show = [](UiText* t, int n) {
        char buf[16];
        // The number is formatted on the stack and handed over as a view of its length, so the
        // test adds no allocation of its own. The longest text, "657 m", is well within the 16
        // bytes.
        t->setText(std::string_view(buf, size_t(std::snprintf(buf, sizeof buf, "%d m", n))));
    };
    // Between them the ten texts contain all digits, the space and the letter, which is every
    // character the measured part uses.
    for (int n = 0; n < 10; ++n) {  // every digit once: the glyphs are made
        show(metres, n);
        show(coins, n);
        draw();
    }
    ASSERT_TRUE(metres->drawnFromGlyphs());
    ASSERT_TRUE(coins->drawnFromGlyphs());
    // Read after the warm-up, so that just the 120 changes below are counted against it.
    const int laidOut = metres->renderCount();

    // Both counters start here, one for the C++ allocations and one for SDL's; what the warm-up
    // took is left out.
    test::AllocCounter allocs;
    SdlAllocCounter sdlAllocs;
    // The 120 numbers have three digits each and so have their triples, 300 to 657. Each differs
    // from the one before, so each draw has a new text to lay out.
    for (int n = 100; n < 220; ++n) {
        show(metres, n);
        show(coins, 3 * n);
        draw();
    }
    EXPECT_EQ(allocs.count(), 0u);
    EXPECT_EQ(sdlAllocs.count(), 0u) << "no rasterising, no texture, no blit mapping made again";
    EXPECT_EQ(metres->renderCount(), laidOut + 120) << "laid out anew at every change";
    EXPECT_GT(metres->textureWidth(), coins->textureWidth() / 2);
}

TEST_F(UiTest, GlyphDrawnTextsMatchTheirStringTexture) {
    // Glyphs and their outlines are drawn one over another where a string's texture has them in
    // one piece: only where two glyphs' outlines overlap can rounding differ, by at most two levels.
    constexpr int kTolerance = 2;
    struct Case {
        const char* text;
        UiAlign align;
        float fontSize;
        bool outline;
        Color color;
    };
    // The cases vary what could shift a glyph by a pixel or a level: alignment, size, outline,
    // colour and alpha.
    const Case cases[] = {
        {"326 m", UiAlign::Left, 48, true, {1, 1, 1, 1}},
        {"1234567890", UiAlign::Center, 40, true, {1, 0.88f, 0.4f, 1}},
        {"12 / 50", UiAlign::Right, 60, true, {1, 1, 1, 0.6f}},
        {"Jump! (x3)", UiAlign::TopLeft, 72, false, {0.3f, 0.9f, 0.5f, 1}},
        {"jW7", UiAlign::BottomRight, 120, true, {1, 1, 1, 1}},
        // Texts of odd and even widths, centred: the half pixel falls the same way.
        {"1", UiAlign::Center, 40, true, {1, 1, 1, 1}},
        {"17", UiAlign::Center, 41, true, {1, 1, 1, 1}},
        {"100", UiAlign::Top, 27, true, {1, 1, 1, 1}},
        {"7 m", UiAlign::Bottom, 33, true, {1, 1, 1, 1}},
        {"218", UiAlign::Right, 32, true, {1, 1, 1, 1}},
    };
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    SceneObject& o = widget("label", nullptr, UiAnchor::Center, {0, 0}, {1200, 300});
    auto* text = o.add<UiText>();
    auto pixels = [&] {
        // A background that is neither black nor grey lets differences in blending show up in all
        // three channels.
        SDL_SetRenderDrawColor(out.renderer(), 40, 90, 160, 255);
        SDL_RenderClear(out.renderer());
        canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
        std::vector<SDL_Color> all;
        // Copies the whole picture, since the next drawing goes into the same surface.
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) all.push_back(out.at(x, y));
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text->setText(c.text);
        text->align = c.align;
        text->fontSize = c.fontSize;
        text->outline = c.outline;
        text->color = c.color;
        // The same text is drawn twice, with the switch as the sole difference. The assertions
        // after each drawing make sure that the two ways were really taken.
        text->cachedGlyphs = true;
        const std::vector<SDL_Color> glyphs = pixels();
        ASSERT_TRUE(text->drawnFromGlyphs());
        text->cachedGlyphs = false;
        const std::vector<SDL_Color> string = pixels();
        ASSERT_FALSE(text->drawnFromGlyphs());
        int worst = 0, lit = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const SDL_Color p = glyphs[i], q = string[i];
            // The largest difference of any channel of any pixel, so a single wrong pixel is
            // enough to fail.
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            // Counts the pixels that are no longer the background's 40, 90, 160. Without it two
            // empty pictures would pass as equal.
            lit += q.r != 40 || q.g != 90 || q.b != 160 ? 1 : 0;
        }
        EXPECT_LE(worst, kTolerance);
        EXPECT_GT(lit, 100) << "the text was drawn";
    }
}

TEST_F(UiTest, TextsThatNeedWrappingOrOtherCharactersAreDrawnAsOneTexture) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // A box of 300 canvas units is 200 pixels wide here, far too narrow for the long line at this
    // font size.
    SceneObject& o = widget("label", nullptr, UiAnchor::Center, {0, 0}, {300, 300});
    auto* text = o.add<UiText>();
    text->fontSize = 48;
    auto draw = [&] { canvas.drawOverlay(out.renderer(), art, out.width(), out.height()); };
    struct Case {
        const char* text;
        bool wrap;
        bool fromGlyphs;
    };
    // The long line appears twice: with wrapping it has to be broken and becomes one texture,
    // without it the line stays whole and comes from glyphs. The last text has an accented letter,
    // written as its two UTF-8 bytes.
    const Case cases[] = {
        {"1234", true, true},
        {"two\nlines", true, false},
        {"a line far too long for its box", true, false},
        {"a line far too long for its box", false, true},
        {"caf\xc3\xa9", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text->setText(c.text);
        text->wrap = c.wrap;
        draw();
        EXPECT_EQ(text->drawnFromGlyphs(), c.fromGlyphs);
        // Whichever way is taken, the text has a width afterwards.
        EXPECT_GT(text->textureWidth(), 0);
    }
}

TEST_F(UiTest, TextsDrawAlignedInTheirBoxWithOutline) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // A 1200x300 reference box (800x200 window pixels at x 240..1040, y 260..460).
    SceneObject& o = widget("title", nullptr, UiAnchor::Center, {0, 0}, {1200, 300});
    auto* text = o.add<UiText>();
    text->setText("WWW");
    text->fontSize = 120;
    text->align = UiAlign::Left;
    out.clear();
    canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
    // Counts bright pixels in the columns from x0 up to but not including x1, over the height of
    // the box. It looks at red, so the green outline used later does not count as lit.
    auto litIn = [&](int x0, int x1) {
        int lit = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 260; y < 460; ++y) lit += out.at(x, y).r > 128 ? 1 : 0;
        return lit;
    };
    EXPECT_GT(litIn(240, 400), 0) << "left aligned text starts at the box's left";
    // The last 160 pixels of the box are empty: three letters do not fill its 800 pixels.
    EXPECT_EQ(litIn(880, 1040), 0);
    text->align = UiAlign::Right;
    text->outline = true;
    // Green against the white text, so that the outline can be told from the letters by its lack
    // of red.
    text->outlineColor = {0, 1, 0, 1};
    out.clear();
    canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
    EXPECT_EQ(litIn(240, 400), 0);
    EXPECT_GT(litIn(880, 1040), 0) << "right aligned";
    int green = 0;
    // Much green with little red is the outline alone, because white letters have both.
    for (int x = 880; x < 1040; ++x)
        for (int y = 260; y < 460; ++y) green += out.at(x, y).g > 128 && out.at(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(green, 0) << "the outline shows in its colour";
}

// A counter on its pill, as the counter panel lays it out: whatever its number of digits, it stays
// one line inside its box, and a number that fits keeps its full size.
TEST_F(UiTest, AShrinkToFitTextStaysOneLineInsideItsBoxAtAnyLength) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // 210x70 reference pixels: 140x46.7 window pixels centred at (640, 360).
    SceneObject& o = widget("counter", nullptr, UiAnchor::Center, {0, 0}, {210, 70});
    auto* text = o.add<UiText>();
    text->fontSize = 48;
    text->align = UiAlign::Right;
    text->outline = true;
    text->shrinkToFit = true;
    // The box in whole window pixels: 640 plus and minus 70 across, 360 plus and minus 23.3 down,
    // rounded to 337 and 383.
    const int left = 570, right = 710, top = 337, bottom = 383;
    struct Case {
        const char* digits;
        bool fullSize;
    };
    // The first text sets the full height, so it has to be one that fits. The last has 39 digits,
    // far more than the box can hold at full size.
    const Case cases[] = {{"7", true},
                          {"12345", true},
                          {"123456", true},
                          {"1234567890", false},
                          {"340282346638528859811704183484516925440", false}};
    int fullHeight = 0;
    for (const Case& c : cases) {
        text->setText(c.digits);
        out.clear();
        canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
        int inside = 0, outside = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                // Skips the black background and the dark outline, so the number's own bright
                // pixels are what is sorted into inside and outside.
                if (out.at(x, y).r < 60 && out.at(x, y).g < 60) continue;
                (x >= left && x <= right && y >= top && y <= bottom ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 0) << c.digits;
        EXPECT_EQ(outside, 0) << c.digits << " spills out of its box";
        // Shrinking must not fall back to wrapping; a wrapped text would be drawn as one texture
        // and not from glyphs.
        EXPECT_TRUE(text->drawnFromGlyphs()) << c.digits << " is one line";
        // Taken from the first case and kept, as the measure for the numbers after it.
        if (fullHeight == 0) fullHeight = text->textureHeight();
        if (c.fullSize)
            EXPECT_EQ(text->textureHeight(), fullHeight) << c.digits;
        else
            EXPECT_LT(text->textureHeight(), fullHeight) << c.digits;
    }
}

// ---------------------------------------------------------------- scroll views

class ScrollTest : public UiTest {
protected:
    UiScrollView* view = nullptr;
    UiRect* content = nullptr;
    UiButton* item = nullptr;  // at the content's left end
    UiButton* farItem = nullptr;  // at its right end
    int itemClicks = 0, farClicks = 0;
    void SetUp() override {
        // The window's size has to be set before the positions below mean anything.
        UiTest::SetUp();
        // A 1000 wide viewport at x 460..1460 with 3000 wide content: 2000 of travel.
        SceneObject& v = widget("hatScroll", nullptr, UiAnchor::Center, {0, 0}, {1000, 400});
        view = v.add<UiScrollView>();
        SceneObject& c = widget("content", &v, UiAnchor::Left, {0, 0}, {3000, 400});
        content = c.get<UiRect>();
        // With the pivot at its left edge the content begins where the viewport begins, at x 460,
        // when the scroll position is 0.
        content->pivot = {0, 0.5f};
        item = button("item", {0, 0}, {200, 200}, &itemClicks, &c);
        // Replaces the centred placement from button(). The item's centre is 150 into the content,
        // at x 610 when nothing is scrolled.
        item->object().get<UiRect>()->set(UiAnchor::Left, {150, 0}, {200, 200});
        farItem = button("farItem", {0, 0}, {200, 200}, &farClicks, &c);
        farItem->object().get<UiRect>()->set(UiAnchor::Right, {-150, 0}, {200, 200});
        frame();
    }
};

TEST_F(ScrollTest, NormalizedPositionPlacesTheContent) {
    // Travel is the content's width less the viewport's: 3000 - 1000.
    EXPECT_FLOAT_EQ(view->travel(), 2000);
    struct Case {
        // The content's left edge is at 460 - 2000 * position, so a half gives -540. The last two
        // cases lie outside the range and land where 0 and 1 do.
        float position, contentX;
    } cases[] = {{0, 460}, {0.5f, -540}, {1, -1540}, {-1, 460}, {3, -1540}};
    for (const Case& c : cases) {
        // Setting the position does not move the boxes by itself; the layout that follows does.
        view->setNormalizedPosition(c.position);
        canvas.layout();
        EXPECT_NEAR(content->box().x, c.contentX, 0.01) << c.position;
    }
    EXPECT_FLOAT_EQ(view->normalizedPosition(), 1) << "kept within 0..1";
    canvas.layout();
    EXPECT_NEAR(content->box().x + content->box().w, 1460, 0.01) << "the right edges meet at 1";
}

TEST_F(ScrollTest, DraggingMovesTheContentAndCancelsTheClick) {
    const Vec2 start = centreOf(item);
    down(4, start);
    frame();
    // Ten units are still a wobble, so nothing scrolls yet and the press may still become a click.
    move(4, start - Vec2{10, 0});
    frame();
    EXPECT_FALSE(view->dragging()) << "within the threshold";
    EXPECT_FLOAT_EQ(view->normalizedPosition(), 0);
    move(4, start - Vec2{400, 0});
    frame();
    EXPECT_TRUE(view->dragging());
    // The full 400 units from the press count, including those within the threshold: 400 / 2000 =
    // 0.2.
    EXPECT_NEAR(view->normalizedPosition(), 0.2f, 1e-5);
    // Released over the item, which has moved along with the content. By place alone this would be
    // a click, so it is the drag that prevents it.
    up(4, centreOf(item));
    frame();
    EXPECT_FALSE(view->dragging());
    EXPECT_EQ(itemClicks, 0) << "a drag is no click";

    // A short wobble is still a click.
    view->setNormalizedPosition(0);
    // Places the content back at its start, so that centreOf below gives the item's new position.
    frame();
    down(4, centreOf(item));
    frame();
    // Eight units across and three up, under the threshold of a drag and well within the item.
    move(4, centreOf(item) + Vec2{8, 3});
    frame();
    up(4, centreOf(item) + Vec2{8, 3});
    frame();
    EXPECT_EQ(itemClicks, 1);
}

TEST_F(ScrollTest, ContentOutsideTheViewportIsNeitherTouchableNorClickable) {
    // At 0 the far item lies right of the viewport, over the bare canvas.
    canvas.layout();
    const Vec2 far = centreOf(farItem);
    ASSERT_GT(far.x, 1460);
    // The button's box holds this point, yet the viewport does not, and the viewport decides.
    EXPECT_EQ(canvas.buttonAt(far), nullptr);
    std::string reason;
    EXPECT_FALSE(canvas.click("farItem.click", reason));
    EXPECT_EQ(reason, "farItem.click is scrolled out of view");
    view->setNormalizedPosition(1);
    // No frame or layout comes between the scrolling and this click, so click takes the new
    // position in by itself. The item's centre is now 2000 further left, at 1310, inside the
    // viewport.
    EXPECT_TRUE(canvas.click("farItem.click", reason)) << reason;
    EXPECT_EQ(farClicks, 1);
}

TEST_F(ScrollTest, ContentIsClippedToTheViewportWhenDrawn) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // The image is on the content itself, which spans -540 to 2460 at half way and would cover the
    // whole window if it were not clipped.
    auto* fill = content->object().add<UiImage>();
    fill->color = {0, 0, 1, 1};
    view->setNormalizedPosition(0.5f);  // content sticks out on both sides
    out.clear();
    canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
    // The viewport spans window x 307..973 (reference 460..1460).
    EXPECT_GT(out.at(640, 360).b, 200);
    // Window x 1100 is 1650 on the canvas, past the viewport's end at 1460. The second point, 250,
    // is 375 on the canvas, before its start at 460.
    EXPECT_LT(out.at(1100, 360).b, 50) << "content right of the viewport is clipped";
    EXPECT_LT(out.at(250, 360).b, 50);
}

// ---------------------------------------------------------------- frame-rate label, dump info

TEST_F(UiTest, FpsLabelSmoothsUnscaledFrameTimeAndShowsAWholeNumber) {
    SceneObject& o = widget("fpsText", nullptr, UiAnchor::TopLeft, {10, -10}, {200, 60});
    auto* fps = o.add<UiFpsLabel>();
    scene.time().timeScale = 0;  // paused: the readout still counts real frames
    // Enough equal frames for the smoothed time to settle on the real one, whatever it started
    // from.
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_NEAR(fps->deltaTime, kFrame, 1e-5);
    EXPECT_EQ(fps->text(), "60");
    fps->suffix = " fps";
    // One frame of double length moves the smoothed time a little. The expected number is worked
    // out from the label's own value, so the test does not fix how strong the smoothing is.
    scene.frame(1.0f / 30);
    EXPECT_EQ(fps->text(), std::to_string(UiFpsLabel::framesPerSecond(fps->deltaTime)) + " fps");
    EXPECT_LT(UiFpsLabel::framesPerSecond(fps->deltaTime), 60);

    // Rates are rounded to the nearest whole number: 59.6 shows as 60 and 59.4 as 59. A frame time
    // of 0 gives 0 and no division by zero.
    struct Case {
        float dt;
        long shown;
    } cases[] = {{0, 0}, {1.0f / 60, 60}, {1.0f / 59.6f, 60}, {1.0f / 59.4f, 59}, {2.0f, 1} /* 0.5 rounds up */};
    for (const Case& c : cases) EXPECT_EQ(UiFpsLabel::framesPerSecond(c.dt), c.shown) << c.dt;
}

TEST_F(UiTest, WidgetInfoShowsWhatAPlayerSees) {
    test::TempArtDir dir;
    dir.solid("ui/ring.svg", 100, 100);
    ArtLibrary library;
    library.load(dir.path());
    // The scene is given a pointer to a library that belongs to this test, and the image's sprite
    // id is turned into a name through it.
    scene.provide<ArtLibrary>(&library);

    SceneObject& o = widget("ring", nullptr, UiAnchor::Center, {0, 0}, {100, 100});
    auto* image = o.add<UiImage>();
    image->sprite = library.require("ui/ring");
    image->setFillAmount(0.4f);
    auto* b = o.add<UiButton>();
    b->setInteractable(false);
    WidgetInfo info;
    // The image fills in sprite and fill, the button whether it is usable; with no text on the
    // object that pointer stays null.
    for (const auto& c : o.components()) c->widgetInfo(info);
    EXPECT_FLOAT_EQ(info.fill, 0.4f);
    ASSERT_NE(info.sprite, nullptr);
    EXPECT_EQ(*info.sprite, "ui/ring");
    EXPECT_EQ(info.interactable, 0);
    EXPECT_EQ(info.text, nullptr);
    // The scene outlives this test's library, so its pointer is taken back before the library
    // goes.
    scene.provide<ArtLibrary>(nullptr);
}

TEST_F(UiTest, SteadyFramesWithTouchesAndDrawingAllocateNothing) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    int clicks = 0;
    UiButton* jump = button("jumpBtn", {-700, -300}, {200, 200}, &clicks);
    jump->virtualButton = VirtualButton::Jump;
    UiButton* pause = button("pauseBtn", {700, 400}, {120, 120}, &clicks);
    SceneObject& coins = widget("coinsText", nullptr, UiAnchor::TopLeft, {200, -60}, {300, 80});
    coins.add<UiText>()->setText("1234");
    SceneObject& ring = widget("ring", nullptr, UiAnchor::Center, {0, 0}, {200, 200});
    auto* ringImage = ring.add<UiImage>();
    ringImage->fillMethod = UiFillMethod::Radial;
    widget("fps", nullptr, UiAnchor::BottomLeft, {100, 40}, {200, 60}).add<UiFpsLabel>();
    // The warm-up and the measured part run the same code, so the second meets nothing for the
    // first time.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // A finger holding jump and wobbling on it, and taps on pause.
            if (i == 0) down(1, centreOf(jump));
            // Moves by 0 to 6 units, so there is a move event in each frame while the finger never
            // leaves the button.
            move(1, centreOf(jump) + Vec2{float(i % 7), 0});
            // Tap with a second pointer: down in frames 0, 10, 20 and so on, up five frames later.
            // Each pair is one click, so handlers run during the measured frames.
            if (i % 10 == 0) down(-1, centreOf(pause));
            if (i % 10 == 5) up(-1, centreOf(pause));
            // The fill falls from 1 to 1/60 over 60 frames and jumps back, so the pie's shape
            // changes in each frame.
            ringImage->setFillAmount(1.0f - float(i % 60) / 60.0f);
            frame();
            canvas.drawOverlay(out.renderer(), art, out.width(), out.height());
        }
    };
    run(30);  // warm-up: fonts, glyphs and the text's texture are made here
    test::AllocCounter allocs;
    run(120);
    EXPECT_EQ(allocs.count(), 0u);
    EXPECT_GT(clicks, 0);
    // The finger on jump is never lifted, so the hold has lasted through the taps on the other
    // button.
    EXPECT_TRUE(scene.input().getButton(VirtualButton::Jump));
}

// ---------------------------------------------------------------- with the game's renderer

TEST_F(UiTest, RendererDrawsTheCanvasOverTheWorld) {
    test::TempArtDir dir;
    dir.solid("ui/panel.svg", 200, 100, "#FFD23C");
    ArtLibrary library;
    library.load(dir.path());
    // Declared after the library it is built on and before the offscreen target. The target
    // therefore goes first at the end, which is why the renderer has to let go of it below.
    Renderer renderer(library);
    scene.provide<ArtLibrary>(&library);
    scene.provide<Renderer>(&renderer);
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    renderer.setTarget(out.renderer());

    int clicks = 0;
    SceneObject& panel = widget("panel", nullptr, UiAnchor::Stretch, {0, 0}, {-120, -120});
    auto* panelImage = panel.add<UiImage>();
    panelImage->color = {0.3f, 0.15f, 0.35f, 0.9f};
    UiButton* play = button("play", {0, -150}, {480, 240}, &clicks, &panel);
    auto* playImage = play->object().get<UiImage>();
    playImage->sprite = library.require("ui/panel");
    SceneObject& label = widget("label", &play->object(), UiAnchor::Stretch, {0, 0}, {0, 0});
    auto* text = label.add<UiText>();
    text->setText("Run!");
    text->fontSize = 96;
    text->outline = true;
    SceneObject& ringObj = widget("ring", &panel, UiAnchor::TopRight, {-100, -100}, {160, 160});
    auto* ring = ringObj.add<UiImage>();
    ring->color = {0.3f, 0.9f, 0.5f, 1};
    ring->fillMethod = UiFillMethod::Radial;
    ring->setFillAmount(0.6f);
    SceneObject& fpsObj = widget("fps", nullptr, UiAnchor::TopLeft, {90, -90}, {200, 60});
    fpsObj.add<UiFpsLabel>()->suffix = " FPS";

    frame();  // the canvas finds the scene's renderer and registers with it
    renderer.renderFrame(scene);
    // The canvas is the one overlay that has registered with the renderer.
    EXPECT_EQ(renderer.lastFrame().overlays, 1u);
    // The button covers 480 to 800 across and 380 to 540 down in window pixels, so this point is
    // 20 by 15 pixels inside its corner.
    const SDL_Color usable = out.at(500, 395);  // the button's top-left, clear of its label
    EXPECT_GT(usable.r, 200);
    EXPECT_GT(usable.g, 170);
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "lollimere-ui-test.png";
    // Leaves a picture to look at. Its result is not checked, so a folder that cannot be written
    // does not fail the test.
    IMG_SavePNG(out.surface(), png.string().c_str());

    // Drawn again without a frame in between, so the renderer has to take up the new tint by
    // itself.
    play->setInteractable(false);
    renderer.renderFrame(scene);
    const SDL_Color dimmed = out.at(500, 395);
    EXPECT_LT(dimmed.r, usable.r - 40) << "an unusable button is drawn dimmed";

    // The scene and the canvas belong to the fixture and outlive these locals. The pointers are
    // withdrawn and the canvas's textures dropped while the SDL renderer that made them still
    // exists.
    scene.provide<Renderer>(nullptr);
    scene.provide<ArtLibrary>(nullptr);
    canvas.dropTextures();
    renderer.setTarget(nullptr);
}

// The canvas drawn by a renderer on SDL's software renderer into a surface (1280x720), with the
// art of a test's folder: draw(true) has the renderer blend what it can into the surface's
// pixels itself, draw(false) leaves all of it to SDL; each returns the picture's bytes.
class SoftwareUi {
public:
    SoftwareUi(Scene& scene, UiCanvas& canvas, const std::filesystem::path& art, int w = 1280, int h = 720)
        : scene_(scene), canvas_(canvas) {
        // The art is loaded before the scene learns of it, so nothing can ask an empty library.
        library.load(art);
        scene_.provide<ArtLibrary>(&library);
        scene_.provide<Renderer>(&renderer);
        // Four bytes per pixel of which one is unused, so a comparison of two pictures skips every
        // fourth byte.
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        target_ = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        renderer.setTarget(target_);
    }
    // The order matters: first the scene's pointers, then the canvas's textures while their SDL
    // renderer is alive, then the target, and the surface it draws into last. Parts that were
    // never made are null and are passed over.
    ~SoftwareUi() {
        scene_.provide<Renderer>(nullptr);
        scene_.provide<ArtLibrary>(nullptr);
        canvas_.dropTextures();
        renderer.setTarget(nullptr);
        if (target_) SDL_DestroyRenderer(target_);
        SDL_FreeSurface(surface);
    }
    SoftwareUi(const SoftwareUi&) = delete;
    SoftwareUi& operator=(const SoftwareUi&) = delete;
    // To be asserted before draw, which reads the surface without checking it.
    bool ready() const { return target_ != nullptr; }
    std::vector<uint8_t> draw(bool own) {
        // With the surface at hand the renderer may write its pixels directly; with null it has
        // just the SDL renderer to draw through. Nothing else differs between the two pictures.
        renderer.setSurface(own ? surface : nullptr);
        renderer.renderFrame(scene_);
        const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
        // A copy, because the next call draws into the same surface. It holds whole rows of pitch
        // bytes.
        return std::vector<uint8_t>(bytes, bytes + size_t(surface->pitch) * size_t(surface->h));
    }

    // Declared before the renderer, which is built on it and so must be destroyed before it.
    ArtLibrary library;
    Renderer renderer{library};
    SDL_Surface* surface = nullptr;

private:
    Scene& scene_;
    UiCanvas& canvas_;
    SDL_Renderer* target_ = nullptr;
};

// On a software target drawing into its own surface the renderer blends interface images into it
// itself, and the picture is the one SDL's own copies make, bit for bit: images at their own size,
// in colours and translucent, filled in part, clipped by a scroll view, partly off the window, and
// texts' glyphs and outlines between them; an image drawn stretched is left to SDL.
TEST_F(UiTest, TheRendererBlendsInterfaceImagesItselfBitForBitAsSdlWould) {
    test::TempArtDir dir;
    // Colour and alpha at every level along the gradients, clear gaps within rows, over a backdrop
    // that varies as well.
    dir.write("ui/badge.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><defs>"
              "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FF2050\" stop-opacity=\"0\"/>"
              "<stop offset=\"1\" stop-color=\"#20C0FF\" stop-opacity=\"1\"/></linearGradient></defs>"
              "<rect x=\"60\" width=\"140\" height=\"100\" rx=\"30\" fill=\"url(#g)\"/>"
              "<circle cx=\"25\" cy=\"50\" r=\"20\" fill=\"#FFE040\" fill-opacity=\"0.6\"/>"
              "<circle cx=\"120\" cy=\"50\" r=\"30\" fill=\"#FFE040\"/></svg>");
    dir.write("ui/backdrop.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><defs>"
              "<linearGradient id=\"b\" x2=\"100%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"#102030\"/>"
              "<stop offset=\"0.5\" stop-color=\"#F0A0C0\"/><stop offset=\"1\" stop-color=\"#40FF80\"/>"
              "</linearGradient></defs><rect width=\"1000\" height=\"1000\" fill=\"url(#b)\"/></svg>");
    SoftwareUi ui(scene, canvas, dir.path());
    ASSERT_TRUE(ui.ready()) << SDL_GetError();
    ArtLibrary& library = ui.library;
    Renderer& renderer = ui.renderer;

    // The badge is rasterised at 200 x 100 times the output height over 1000: 144 x 72 px, which is
    // 216 x 108 canvas units at this window's scale.
    const Vec2 own{216, 108};
    const SpriteId badge = library.require("ui/badge");
    widget("backdrop", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0}).add<UiImage>()->sprite = library.require("ui/backdrop");
    // Places one more badge; the size decides whether it is drawn pixel for pixel, as with own, or
    // stretched.
    auto image = [&](const char* name, SceneObject* parent, UiAnchor anchor, Vec2 at, Vec2 size, Color colour) {
        auto* i = widget(name, parent, anchor, at, size).add<UiImage>();
        i->sprite = badge;
        i->color = colour;
        return i;
    };
    image("plain", nullptr, UiAnchor::TopLeft, {200, -100}, own, Color::white());
    image("coloured", nullptr, UiAnchor::TopLeft, {500, -100}, own, {0.95f, 0.32f, 0.16f, 0.78f});
    image("translucent", nullptr, UiAnchor::TopLeft, {800, -100}, own, {1, 1, 1, 0.5f});
    auto* bar = image("bar", nullptr, UiAnchor::TopLeft, {1100, -100}, own, Color::white());
    bar->fillMethod = UiFillMethod::Horizontal;
    // 0.37 of 144 pixels is 53.28, so the fill's edge falls inside a pixel column and both ways
    // have to settle it alike.
    bar->setFillAmount(0.37f);
    // Centred 30 units from the left and 216 wide, so it begins 78 units outside the window. The
    // next one sticks out at the right and at the bottom.
    image("offLeft", nullptr, UiAnchor::TopLeft, {30, -300}, own, Color::white());
    image("offBottomRight", nullptr, UiAnchor::BottomRight, {-40, 20}, own, {1, 1, 1, 0.9f});
    int clicks = 0;
    UiButton* greyed = button("greyed", {-300, 0}, own, &clicks);
    greyed->object().get<UiImage>()->sprite = badge;
    // The tint of an unusable button goes down to its children, so the label and the badge over it
    // are blended in a changed colour too.
    greyed->setInteractable(false);
    SceneObject& label = widget("label", &greyed->object(), UiAnchor::Stretch, {0, 0}, {0, 0});
    label.add<UiText>()->setText("Go");
    auto* outlined = widget("outlined", nullptr, UiAnchor::Center, {0, -250}, {600, 120}).add<UiText>();
    outlined->setText("Run 42!");
    outlined->fontSize = 72;
    outlined->outline = true;
    outlined->color = {1, 0.85f, 0.3f, 0.9f};
    // Created after the label and so drawn over it: an image has to blend over glyphs that are
    // already in the picture, which fails if the two ways of drawing get out of order.
    image("overTheLabel", &greyed->object(), UiAnchor::Center, {20, 0}, own, {1, 1, 1, 0.7f});
    // A viewport of 300 by 150 around content 900 wide. What hangs in the content is cut at its
    // edges.
    auto* list = widget("list", nullptr, UiAnchor::Center, {200, 0}, {300, 150}).add<UiScrollView>();
    widget("content", &list->object(), UiAnchor::Left, {0, 0}, {900, 150});
    image("clipped", list->object().child(0), UiAnchor::Left, {-60, 10}, own, {0.5f, 1, 0.8f, 1});
    // Stretched (an animated size): at fractions of a pixel, coloured, a partial fill, over the
    // top edge; cut by the scroll view's clip rectangle it is left to SDL.
    image("stretched", nullptr, UiAnchor::BottomLeft, {300, 200}, {300, 200}, Color::white());
    // Fractions in both place and size leave no edge on a pixel boundary, and the colour and its
    // alpha come on top.
    image("stretchedColoured", nullptr, UiAnchor::BottomLeft, {700.4f, 150.7f}, {251.3f, 96.9f}, {0.4f, 0.9f, 1, 0.6f});
    auto* stretchedBar = image("stretchedBar", nullptr, UiAnchor::BottomLeft, {1000.8f, 100.2f}, {330, 150}, Color::white());
    stretchedBar->fillMethod = UiFillMethod::Horizontal;
    stretchedBar->setFillAmount(0.61f);
    image("stretchedOverTheTop", nullptr, UiAnchor::TopLeft, {1400.5f, 40.3f}, {250, 120}, {1, 1, 1, 0.8f});
    image("stretchedClipped", list->object().child(0), UiAnchor::Left, {260, -10}, {170, 80}, Color::white());
    // Colour boxes: translucent at fractions of a pixel, opaque, a partial fill, thinner than a
    // pixel, clipped by the scroll view.
    auto box = [&](const char* name, SceneObject* parent, Vec2 at, Vec2 size, Color colour) {
        auto* i = widget(name, parent, UiAnchor::TopLeft, at, size).add<UiImage>();
        i->color = colour;
        return i;
    };
    box("dim", nullptr, {90.3f, -520.6f}, {600.4f, 200.9f}, {0.1f, 0.05f, 0.2f, 0.45f});
    box("opaqueBox", nullptr, {760, -560}, {100, 60}, {1, 0.5f, 0.25f, 1});
    box("boxBar", nullptr, {900, -560}, {300, 60}, {0.2f, 1, 0.6f, 0.7f})->fillMethod = UiFillMethod::Horizontal;
    // 0.6 canvas units are 0.4 pixels, so it can fall between two pixel centres or catch one
    // column.
    box("hairline", nullptr, {1250.2f, -500}, {0.6f, 150}, {1, 1, 1, 0.9f});
    box("boxClipped", list->object().child(0), {-40, -20}, {120, 60}, {1, 0.9f, 0.1f, 0.5f});
    // Several lines (not drawn from glyphs), with an outline, translucent.
    auto* notes = widget("notes", nullptr, UiAnchor::BottomRight, {-120, 380}, {420, 260}).add<UiText>();
    notes->setText("Candy clouds drift over the lemon hills\nand the sweep comes after.");
    notes->fontSize = 40;
    notes->outline = true;
    notes->color = {1, 0.95f, 0.85f, 0.85f};

    frame();
    // SDL's picture is made first. The zero counts below prove that the renderer blended nothing
    // itself, so this one can serve as the reference.
    const std::vector<uint8_t> bySdl = ui.draw(false);
    EXPECT_EQ(renderer.lastFrame().images, 0u);
    EXPECT_EQ(renderer.lastFrame().boxes, 0u);
    const std::vector<uint8_t> byRenderer = ui.draw(true);
    // The nine images at their own size, five stretched ones (the backdrop among them; not the
    // one cut by the clip rectangle), the glyphs of the one-line texts (two, and six with their
    // outlines), and the text of several lines with its outline.
    EXPECT_EQ(renderer.lastFrame().images, 9u + 5u + 2u + 12u + 2u);
    EXPECT_EQ(renderer.lastFrame().boxes, 5u);
    size_t differing = 0;
    // The fourth byte of each pixel carries no colour and is left out. Everything else has to be
    // equal, with no tolerance.
    for (size_t i = 0; i < bySdl.size(); ++i) differing += (i % 4 != 3 && bySdl[i] != byRenderer[i]) ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "channels differing from SDL's own copies";
    IMG_SavePNG(ui.surface, (std::filesystem::temp_directory_path() / "lollimere-ui-images.png").string().c_str());

}

// A colour box is blended as SDL fills a rectangle with blending, for every colour value, alpha
// and value beneath: a backdrop of every value across (opaque columns), then a row of every alpha
// down, in each of the 256 colour values.
TEST_F(UiTest, ColourBoxesBlendAsSdlFillsRectanglesForEveryColourAlphaAndBackdrop) {
    // The folder stays empty, since colour boxes need no art.
    test::TempArtDir dir;
    SoftwareUi ui(scene, canvas, dir.path(), 256, 256);
    ASSERT_TRUE(ui.ready()) << SDL_GetError();
    // Draws straight into the renderer's overlay stage without widgets, so each box lands on
    // exactly the pixels named here.
    struct Boxes final : Overlay {
        int value = 0;
        void drawOverlay(SDL_Renderer* r, SpriteTextures& art, int, int) override {
            auto fill = [&](SDL_FRect box, SDL_Color c) {
                // fillBox returns true when the renderer has blended the box itself. Otherwise the
                // same box goes to SDL, so one function draws both pictures.
                if (art.fillBox(box, c)) return;
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(r, &box);
            };
            // One column per value. Red runs up, green down and blue is shuffled by the xor, so in
            // each channel all 256 values occur once as the backdrop.
            for (int x = 0; x < 256; ++x) fill({float(x), 0, 1, 256}, {uint8_t(x), uint8_t(255 - x), uint8_t(x ^ 0x5A), 255});
            const auto v = uint8_t(value);
            // One row per alpha, across all the columns. The pixel at (x, a) thus blends the
            // current colour with alpha a over backdrop x, and with the 256 colour values each
            // combination occurs once per channel.
            for (int a = 0; a < 256; ++a) fill({0, float(a), 256, 1}, {v, uint8_t(255 - v), uint8_t(v ^ 0xA5), uint8_t(a)});
        }
    } boxes;
    ui.renderer.addOverlay(&boxes);
    size_t differing = 0;
    // The overlay reads its value when it is drawn, so both pictures of a round show the same
    // colours.
    for (boxes.value = 0; boxes.value < 256; ++boxes.value) {
        // The SDL picture is made first, so lastFrame speaks of the renderer's own one: 256
        // columns and 256 rows, 512 boxes.
        const std::vector<uint8_t> bySdl = ui.draw(false), byRenderer = ui.draw(true);
        EXPECT_EQ(ui.renderer.lastFrame().boxes, 512u);
        for (size_t i = 0; i < bySdl.size(); ++i) differing += i % 4 != 3 && bySdl[i] != byRenderer[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "channels differing from SDL's blended fills";
    // The renderer holds a pointer to this local object, so it is removed before the object goes.
    ui.renderer.removeOverlay(&boxes);
}

// A radial fill (the powerup rings' countdown, the dash button's cooldown face) is blended by the
// renderer from the image at the box's size, every pixel whose centre lies within the pie. SDL
// draws the pie as textured triangles, sampling its texture at the nearest texel and deciding
// the pixels along the pie's straight edges by its own rules, so the two are not the same to the
// bit: away from the edges they differ by the sampling (a stretched image blended either way), on
// them by a pixel either side. Outside the rings nothing is touched either way.
TEST_F(UiTest, TheRendererDrawsRadialFillsAsSdlsTexturedTrianglesDo) {
    test::TempArtDir dir;
    dir.write("ui/ring.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"130\" height=\"130\"><defs>"
              "<linearGradient id=\"r\" gradientUnits=\"userSpaceOnUse\" x1=\"20\" y1=\"10\" x2=\"110\" y2=\"120\">"
              "<stop offset=\"0\" stop-color=\"#FFFFFF\"/><stop offset=\"1\" stop-color=\"#9E9EBE\"/></linearGradient></defs>"
              "<circle cx=\"65\" cy=\"65\" r=\"50\" fill=\"none\" stroke=\"url(#r)\" stroke-width=\"13\"/>"
              "<circle cx=\"65\" cy=\"65\" r=\"20\" fill=\"#FF8040\" fill-opacity=\"0.7\"/></svg>");
    dir.write("ui/backdrop.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><defs>"
              "<linearGradient id=\"b\" x2=\"100%\" y2=\"100%\"><stop offset=\"0\" stop-color=\"#102030\"/>"
              "<stop offset=\"1\" stop-color=\"#40FF80\"/></linearGradient></defs>"
              "<rect width=\"1000\" height=\"1000\" fill=\"url(#b)\"/></svg>");
    SoftwareUi ui(scene, canvas, dir.path());
    ASSERT_TRUE(ui.ready()) << SDL_GetError();
    ArtLibrary& library = ui.library;
    Renderer& renderer = ui.renderer;

    widget("backdrop", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0}).add<UiImage>()->sprite = library.require("ui/backdrop");
    // The ring is rasterised at 94 px; in a box of 130 canvas units (87 px) it is stretched, in
    // one of 141 units (94 px) drawn at its own size.
    struct Ring {
        float amount;
        Vec2 at, size;
        Color colour;
        // In window pixels with a margin around the ring; filled in after the drawing.
        SDL_Rect box{};
    };
    std::vector<Ring> rings = {
        {0.08f, {120, -150}, {130, 130}, Color::white()},       {0.25f, {320, -150}, {130, 130}, {1, 0.5f, 0.8f, 1}},
        {0.5f, {520, -150}, {130, 130}, {0.6f, 1, 0.7f, 0.8f}}, {0.62f, {720, -150}, {141, 141}, Color::white()},
        {0.875f, {920, -150}, {141, 141}, {1, 0.9f, 0.4f, 1}},  {0.99f, {1120, -150}, {130.5f, 130.5f}, Color::white()},
        {0.375f, {1320.3f, -150.6f}, {130, 130}, Color::white()},
    };
    for (size_t i = 0; i < rings.size(); ++i) {
        auto* img = widget("ring" + std::to_string(i), nullptr, UiAnchor::TopLeft, rings[i].at, rings[i].size).add<UiImage>();
        img->sprite = library.require("ui/ring");
        img->color = rings[i].colour;
        img->fillMethod = UiFillMethod::Radial;
        img->setFillAmount(rings[i].amount);
    }
    frame();
    const std::vector<uint8_t> bySdl = ui.draw(false);
    const std::vector<uint8_t> byRenderer = ui.draw(true);
    // The backdrop and the seven rings make eight.
    EXPECT_EQ(renderer.lastFrame().images, 1u + rings.size()) << "the backdrop and every ring blended by the renderer";
    IMG_SavePNG(ui.surface, (std::filesystem::temp_directory_path() / "lollimere-ui-radial.png").string().c_str());
    // Hiding the rings gives a third picture of the bare backdrop, which tells what a pixel beyond
    // the pie has to look like.
    for (size_t i = 0; i < rings.size(); ++i) scene.find("ring" + std::to_string(i))->hide();
    frame();
    const std::vector<uint8_t> backdrop = ui.draw(true);

    for (Ring& r : rings) {
        // The context serves just to turn canvas boxes into pixels, at 2/3 of a pixel per unit in
        // a window 720 high. The positions count down from the top left, hence 1080 + y. The first
        // ring, 130 wide at (120, -150), comes to 36.67 across, 56.67 down and 86.67 in size.
        const SDL_FRect f = UiDrawContext{nullptr, nullptr, nullptr, nullptr, 2.0f / 3, 720}.toPixels(
            {r.at.x - 0.5f * r.size.x, 1080 + r.at.y - 0.5f * r.size.y, r.size.x, r.size.y});
        // Rounded outwards with at least a pixel to spare on each side: the first ring's box
        // becomes 35, 55, 90, 90, whose middle (80, 100) is the ring's own centre.
        r.box = {int(std::floor(f.x)) - 1, int(std::floor(f.y)) - 1, int(std::ceil(f.w)) + 3, int(std::ceil(f.h)) + 3};
    }
    const size_t pitch = size_t(ui.surface->pitch);
    size_t outside = 0, outOfPie = 0, inPie = 0, closeToSdl = 0, edgesDiffering = 0, sum = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const size_t at = size_t(y) * pitch + size_t(x) * 4;
            // The largest difference over the three colour bytes of the current pixel. The fourth
            // byte is unused.
            auto worstOf = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
                int worst = 0;
                for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[at + c]) - int(b[at + c])));
                return worst;
            };
            const int worst = worstOf(bySdl, byRenderer);
            const Ring* in = nullptr;
            // The boxes stand apart, 200 units from centre to centre and under 150 wide, so a
            // pixel lies in one of them at most.
            for (const Ring& r : rings)
                if (x >= r.box.x && x < r.box.x + r.box.w && y >= r.box.y && y < r.box.y + r.box.h) in = &r;
            // Here both pictures show the same backdrop, so they have to agree exactly.
            if (!in) {
                outside += worst > 0 ? 1 : 0;
                continue;
            }
            // Where the pixel's centre lies: its angle clockwise from up, and its distance from the
            // pie's two straight edges (rays from the centre).
            const float cx = float(in->box.x) + 0.5f * float(in->box.w), cy = float(in->box.y) + 0.5f * float(in->box.h);
            // Measured from the pixel's middle. Rows count downwards, so dy is turned round to
            // point up.
            const float dx = float(x) + 0.5f - cx, dy = cy - (float(y) + 0.5f);
            // The fill as an angle in radians: a quarter gives 1.57, so its end ray points to the
            // right.
            const float turn = in->amount * 6.28318530718f;
            auto fromRay = [&](float ex, float ey) {
                // (ex, ey) has length 1. Behind the ray's start the nearest point is the centre
                // itself; beside it the cross product is the distance from the line.
                return dx * ex + dy * ey <= 0 ? std::hypot(dx, dy) : std::fabs(dx * ey - dy * ex);
            };
            // The fill begins straight up and ends at the angle turn. Pixels within 2.5 of either
            // ray may fall on different sides in the two pictures, so they are counted apart and
            // judged by their number.
            if (std::min(fromRay(0, 1), fromRay(std::sin(turn), std::cos(turn))) < 2.5f) {
                edgesDiffering += worst > 0 ? 1 : 0;
                continue;
            }
            // With dx first, atan2 measures clockwise from up. The left half comes out negative
            // and is moved up by a full turn: a pixel straight to the left goes from -1.57 to
            // 4.71, three quarters of the way round.
            float angle = std::atan2(dx, dy);
            if (angle < 0) angle += 6.28318530718f;
            if (angle >= turn) {
                // Both pictures are checked against the bare backdrop, so an error the two shared
                // would show as well.
                outOfPie += worstOf(byRenderer, backdrop) + worstOf(bySdl, backdrop) > 0 ? 1 : 0;
                continue;
            }
            ++inPie;
            // The share of close pixels and the sum of the differences are kept separately: one
            // bounds how many may differ, the other by how much on average.
            closeToSdl += worst <= 3 ? 1 : 0;
            sum += size_t(worst);
        }
    EXPECT_EQ(outside, 0u) << "pixels outside the rings touched";
    EXPECT_EQ(outOfPie, 0u) << "pixels beyond the fill's angle drawn";
    // Makes sure that the shares below rest on many pixels, and that they do not divide by zero.
    ASSERT_GT(inPie, 20000u);
    // Within the pie the two sample the ring differently (the nearest texel against a bilinear
    // stretch: the ring's soft rims lie up to half a pixel apart) and round the blend apart by a
    // level; measured: 90 % of the pixels within 3 levels, 5.4 levels on average.
    EXPECT_GT(double(closeToSdl) / double(inPie), 0.85) << "share of the pie's pixels within 3 levels of SDL's";
    EXPECT_LT(double(sum) / double(inPie), 8.0) << "mean difference from SDL's, in levels";
    // The band along the edges may differ, but in no more than 2 % of the pie's pixels, which a
    // pie with a wrong angle would exceed.
    EXPECT_LT(double(edgesDiffering), 0.02 * double(inPie)) << "pixels differing along the pie's straight edges";

}

// What the interface draws frame after frame into a software target's own pixels makes no heap
// allocation, neither the game's nor SDL's: an image at an animated size (the energy warning's
// arrow), a ring counting down (a powerup's timer), a dimming box and a text of several lines.
TEST_F(UiTest, AnimatedImagesRingsBoxesAndTextsDrawFrameAfterFrameWithoutAllocating) {
    test::TempArtDir dir;
    dir.write("ui/arrow.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
              "<path d=\"M10 30 L50 90 L90 30 Z\" fill=\"#FF3050\"/></svg>");
    dir.write("ui/ring.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"130\" height=\"130\">"
              "<circle cx=\"65\" cy=\"65\" r=\"50\" fill=\"none\" stroke=\"#F0F0F0\" stroke-width=\"13\"/></svg>");
    SoftwareUi ui(scene, canvas, dir.path());
    ASSERT_TRUE(ui.ready()) << SDL_GetError();
    ArtLibrary& library = ui.library;
    Renderer& renderer = ui.renderer;
    // Set once for the whole test, so each frame takes the way on which the renderer blends by
    // itself.
    renderer.setSurface(ui.surface);

    auto* dim = widget("dim", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0}).add<UiImage>();
    dim->color = {0, 0, 0, 0.4f};
    SceneObject& arrowObj = widget("arrow", nullptr, UiAnchor::TopLeft, {300, -300}, {100, 100});
    arrowObj.add<UiImage>()->sprite = library.require("ui/arrow");
    auto* ring = widget("ring", nullptr, UiAnchor::TopLeft, {600, -300}, {130, 130}).add<UiImage>();
    ring->sprite = library.require("ui/ring");
    ring->color = {0.4f, 1, 0.6f, 1};
    ring->fillMethod = UiFillMethod::Radial;
    auto* notes = widget("notes", nullptr, UiAnchor::Center, {0, -200}, {500, 300}).add<UiText>();
    // The line break keeps this text from being drawn from glyphs, so the path with one texture
    // for the whole text is measured here.
    notes->setText("Three powerups\nat once");
    notes->outline = true;

    // The arrow's pulse: 1.15 times its size easing back to its own over 9 frames of every 36.
    auto playFrame = [&](int i) {
        // t runs from 0 to 1 over the first 9 frames of each 36. The pulse is 1.15 at 0, 1.0375 at
        // a half and 1 from there on when t reaches 1, so the arrow is drawn at up to ten sizes
        // again and again.
        const float t = float(i % 36) / 9.0f, pulse = t < 1 ? 1.15f - 0.15f * t * (2 - t) : 1;
        arrowObj.get<UiRect>()->size = {100 * pulse, 100 * pulse};
        // Falls by 1/600 per frame, so the ring's pie is a new one in each measured frame.
        ring->setFillAmount(1 - float(i % 600) / 600.0f);
        frame();
        renderer.renderFrame(scene);
    };
    // Forty frames are more than one cycle of 36, so each size of the arrow has been drawn once
    // before anything is counted.
    for (int i = 0; i < 40; ++i) playFrame(i);  // the first sizes, glyphs and copies
    // Called before the counters start, so that whatever it has left to do is not counted against
    // the frames.
    renderer.finishPreparing();
    // From here on 180 frames are played, five full cycles of the pulse.
    const test::AllocCounter allocs;
    const test::CAllocCounter cAllocs;
    size_t blended = 0;
    for (int i = 40; i < 220; ++i) {
        playFrame(i);
        blended += renderer.lastFrame().images;
    }
    EXPECT_EQ(allocs.count(), 0u) << "C++ allocations in 180 frames";
    // C allocations cannot be counted in all builds; where they are not, a zero would prove
    // nothing and is not asked for.
    if (test::cAllocationsCounted()) {
        EXPECT_EQ(cAllocs.count(), 0u) << "C allocations in 180 frames (SDL's among them)";
    }
    EXPECT_GE(renderer.lastFrame().boxes, 1u) << "the dim is blended by the renderer";
    // More than three images per frame on average, so the arrow, the ring and the text all have to
    // be among them.
    EXPECT_GT(blended, 180u * 3) << "the images and the text are blended by the renderer";

}

// Widgets under an opaque box over the whole canvas (the loading cover) are not seen and cost next
// to nothing: they draw into one pixel the box covers. A box that is translucent, partial, a
// picture or not over the whole canvas hides nothing.
TEST_F(UiTest, WidgetsUnderAnOpaqueBoxOverTheWholeCanvasAreNotSeen) {
    Offscreen out(1280, 720);
    ASSERT_TRUE(out.renderer()) << SDL_GetError();
    WhiteTextures art(out.renderer());
    // Centred at (100, -100) from the top left, which is window pixel (67, 67), the point sampled
    // below. It also reaches over the window's corner.
    SceneObject& under = widget("under", nullptr, UiAnchor::TopLeft, {100, -100}, {300, 300});
    under.add<UiImage>()->color = {1, 0, 0, 1};
    // Created after the first widget and so drawn over it. Its own child is drawn later still and
    // has to stay visible in each case.
    SceneObject& coverObj = widget("cover", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
    auto* cover = coverObj.add<UiImage>();
    SceneObject& over = widget("over", &coverObj, UiAnchor::Center, {0, 0}, {200, 200});
    over.add<UiImage>()->color = {0, 0, 1, 1};
    struct Case {
        const char* what;
        Color color;
        Vec2 size;  // added to the canvas: {0, 0} is all of it
        float fill;
        SpriteId sprite;
        bool hides;
    };
    // The first case meets all conditions and each of the others breaks a single one, so a failing
    // case names the condition that was missed.
    const Case cases[] = {
        {"an opaque box over the whole canvas", {0, 1, 0, 1}, {0, 0}, 1, -1, true},
        {"a translucent box", {0, 1, 0, 0.98f}, {0, 0}, 1, -1, false},
        {"a box short of the canvas", {0, 1, 0, 1}, {-2, 0}, 1, -1, false},
        {"a box filled to nine tenths", {0, 1, 0, 1}, {0, 0}, 0.9f, -1, false},
        {"a picture over the whole canvas (it may have holes)", {0, 1, 0, 1}, {0, 0}, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cover->color = c.color;
        cover->sprite = c.sprite;
        // Full boxes have no fill method at all, so the partial case differs by both its method
        // and its amount.
        cover->fillMethod = c.fill < 1 ? UiFillMethod::Horizontal : UiFillMethod::None;
        cover->setFillAmount(c.fill);
        coverObj.get<UiRect>()->size = c.size;
        frame();
        // Asked after the frame and before the drawing, with the same size that is drawn, so it
        // has to agree with what the drawing then does.
        EXPECT_EQ(canvas.coversWindow(1280, 720), c.hides) << "what the renderer is told before the world";
        canvas.drawOverlay(out.renderer(), art, 1280, 720);
        // One widget lies under the box. The box and its child are not counted.
        EXPECT_EQ(canvas.hiddenLastFrame(), c.hides ? 1u : 0u);
        const SDL_Color seen = out.at(67, 67);  // the widget under the box
        if (c.hides) {
            EXPECT_EQ(seen.r, 0);
            EXPECT_EQ(seen.g, 255);
            const SDL_Color corner = out.at(0, 0);
            EXPECT_EQ(corner.r, 0) << "the pixel the hidden widgets draw into is covered";
        } else if (c.color.a < 1) {
            // At an alpha of 0.98 about a fiftieth of the red comes through, some 5 of 255, so the
            // check asks for anything above zero.
            EXPECT_GT(seen.r, 0) << "the widget shows through";
        }
        // The middle of the window, where the box's child lies. It is drawn whether or not the box
        // hides what is below.
        const SDL_Color top = out.at(640, 360);
        EXPECT_EQ(top.b, 255) << "what is over the box is drawn";
    }
}

}  // namespace
}  // namespace lm
