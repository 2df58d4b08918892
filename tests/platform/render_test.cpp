// Rendering: headless screenshots of small scenes, read back pixel by pixel; the window's
// events under SDL's dummy video driver; load steps and the loading cover.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/art_fixture.h"
#include "platform/art_library.h"
#include "platform/camera.h"
#include "platform/loading_cover.h"
#include "platform/presentation.h"
#include "platform/renderer.h"
#include "platform/sdl_presentation.h"
#include "platform/sprite_renderer.h"

namespace lm {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(Rgb o, int tolerance = 3) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
    }
};
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kBackground{32, 64, 96};

// A picture read back from a PNG.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.string().c_str())) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return s_ != nullptr; }
    int width() const { return s_->w; }
    int height() const { return s_->h; }
    Rgb at(int x, int y) const {
        uint32_t p = static_cast<const uint32_t*>(s_->pixels)[size_t(y) * size_t(s_->pitch / 4) + size_t(x)];
        return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }
    // The pixel that shows world point (x, y) through a camera at the origin with orthoSize 5.
    Rgb world(float x, float y) const { return at(int(640 + x * 72), int(360 - y * 72)); }
    size_t countNot(Rgb c) const {
        size_t n = 0;
        for (int y = 0; y < s_->h; ++y)
            for (int x = 0; x < s_->w; ++x) n += at(x, y).near(c, 0) ? 0 : 1;
        return n;
    }

private:
    SDL_Surface* s_ = nullptr;
};

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where screenshots go: kept after the run so they can be looked at.
std::filesystem::path shotPath(const std::string& name) {
    // One folder per test process: test runs of several checkouts side by side must not read each
    // other's pictures.
    auto dir = std::filesystem::temp_directory_path() / ("lollimere-render-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

class RenderTest : public ::testing::Test {
protected:
    test::TempArtDir dir;
    ArtLibrary art;
    Scene scene;
    std::unique_ptr<Presentation> presentation;
    Camera* camera = nullptr;

    void SetUp() override {
        dir.solid("white.svg", 100, 100);
        dir.write("split.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                  "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#FF0000\"/>"
                  "<rect x=\"100\" y=\"0\" width=\"100\" height=\"100\" fill=\"#0000FF\"/></svg>");
        dir.solid("shapes/wide.svg", 200, 50);
        art.load(dir.path());
        scene.provide<ArtLibrary>(&art);
        presentation = createPresentation(scene, PresentationOptions{});
        SceneObject& cam = scene.create("MainCamera");
        cam.setPosition({0, 0, -10});
        camera = cam.add<Camera>();
        camera->orthoSize = 5;
        camera->background = {32 / 255.0f, 64 / 255.0f, 96 / 255.0f, 1};
    }
    void TearDown() override { presentation.reset(); }

    SpriteRenderer* sprite(const char* name, Vec2 at, Color color = Color::white(), int order = 0) {
        SceneObject& o = scene.create(std::string("sprite ") + name);
        o.setPosition({at.x, at.y, 0});
        auto* r = o.add<SpriteRenderer>();
        r->sprite = art.require(name);
        r->color = color;
        r->sortingOrder = order;
        return r;
    }

    std::filesystem::path shoot(const std::string& name) {
        scene.wakePending();
        scene.frame(1.0f / 60.0f);
        auto file = shotPath(name);
        std::string error;
        EXPECT_TRUE(presentation->saveScreenshot(file, error)) << error;
        return file;
    }
};

TEST_F(RenderTest, ScreenshotHasTheWindowSizeShowsTheSpritesAndRepeatsByteForByte) {
    sprite("white", {0, 0}, {1, 0, 0, 1});
    sprite("white", {-3, 2}, {0, 1, 0, 1});
    auto file = shoot("known_scene.png");
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.width(), 1280);
    EXPECT_EQ(pic.height(), 720);
    EXPECT_TRUE(pic.at(5, 5).near(kBackground, 0)) << pic.at(5, 5);
    EXPECT_TRUE(pic.world(0, 0).near(kRed)) << pic.world(0, 0);
    EXPECT_TRUE(pic.world(-3, 2).near(kGreen)) << pic.world(-3, 2);
    // Each sprite is 1 x 1 world units: 72 x 72 pixels at this camera.
    EXPECT_TRUE(pic.world(0.45f, 0.45f).near(kRed));
    EXPECT_TRUE(pic.world(0.56f, 0).near(kBackground, 0));
    EXPECT_NEAR(double(pic.countNot(kBackground)), 2.0 * 72 * 72, 2 * 4 * 72);

    // Nothing changed: the same bytes again.
    auto again = shoot("known_scene_again.png");
    EXPECT_EQ(readBytes(file), readBytes(again));
}

TEST_F(RenderTest, SortingOrderThenCreationOrderDecidesWhatIsOnTop) {
    struct Case {
        int redOrder, greenOrder;
        Rgb top;
    };
    // Red is made first; green overlaps its right half.
    const Case cases[] = {{2, 1, kRed}, {1, 2, kGreen}, {0, 0, kGreen}, {-5, -6, kRed}, {3, 3, kGreen}};
    SpriteRenderer* red = sprite("white", {0, 0}, {1, 0, 0, 1});
    SpriteRenderer* green = sprite("white", {0.5f, 0}, {0, 1, 0, 1});
    for (const auto& c : cases) {
        red->sortingOrder = c.redOrder;
        green->sortingOrder = c.greenOrder;
        Picture pic(shoot("sorting.png"));
        ASSERT_TRUE(pic.ok());
        EXPECT_TRUE(pic.world(0.25f, 0).near(c.top)) << c.redOrder << " vs " << c.greenOrder << ": " << pic.world(0.25f, 0);
        EXPECT_TRUE(pic.world(-0.25f, 0).near(kRed));
        EXPECT_TRUE(pic.world(0.75f, 0).near(kGreen));
    }
}

TEST_F(RenderTest, ColourMultipliesAndAlphaBlends) {
    sprite("white", {-2, 0}, {1, 1, 0, 1});
    sprite("white", {0, 0}, {1, 0, 0, 0.5f});
    sprite("white", {2, 0}, {1, 1, 1, 0});  // fully transparent: not drawn
    Picture pic(shoot("colours.png"));
    ASSERT_TRUE(pic.ok());
    EXPECT_TRUE(pic.world(-2, 0).near({255, 255, 0})) << pic.world(-2, 0);
    Rgb half = pic.world(0, 0);
    EXPECT_TRUE(half.near({(255 + 32) / 2, 64 / 2, 96 / 2}, 4)) << half;
    EXPECT_TRUE(pic.world(2, 0).near(kBackground, 0)) << pic.world(2, 0);
}

TEST_F(RenderTest, ATintedSpriteHasItsColourInThePixelsAndTheRenderersColourOnTop) {
    SpriteId orange = art.addTinted("white#FF8000", art.require("white"), {1, 0.5f, 0, 1});
    SpriteRenderer* a = sprite("white", {-2, 0});
    a->sprite = orange;
    SpriteRenderer* b = sprite("white", {2, 0}, {1, 1, 1, 0.5f});
    b->sprite = orange;
    Picture pic(shoot("tinted.png"));
    EXPECT_TRUE(pic.world(-2, 0).near({255, 128, 0})) << pic.world(-2, 0);
    EXPECT_TRUE(pic.world(2, 0).near({(255 + 32) / 2, (128 + 64) / 2, 96 / 2}, 4)) << pic.world(2, 0);
}

// A sprite stretched over the world frame after frame (the water, a pit) is copied from a copy
// of its pixels at the drawn size, which draws what resampling it draws; a screenshot resamples.
TEST_F(RenderTest, ASpriteStretchedFrameAfterFrameDrawsFromACopyAsResamplingDoes) {
    dir.write("blob.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
              "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FF3366\"/>"
              "<stop offset=\"1\" stop-color=\"#33CCFF\" stop-opacity=\"0.5\"/></linearGradient></defs>"
              "<ellipse cx=\"100\" cy=\"50\" rx=\"95\" ry=\"45\" fill=\"url(#g)\"/></svg>");
    art.load(dir.path());
    SpriteRenderer* r = sprite("blob", {0, 0});
    // 2 x 1 units stretched to 6 x 1.5: 432 x 108 px with its corner on a whole pixel.
    r->object().setLocalScale({3, 1.5f});
    Picture resampled(shoot("stretched_resampled.png"));
    ASSERT_TRUE(resampled.ok());
    EXPECT_EQ(scene.service<Renderer>()->lastFrame().stretched, 0u);

    Renderer& renderer = *scene.service<Renderer>();
    for (int i = 0; i < 12; ++i) renderer.renderFrame(scene);
    EXPECT_EQ(renderer.lastFrame().stretched, 1u);
    std::vector<uint32_t> px(1280 * 720);
    ASSERT_EQ(SDL_RenderReadPixels(renderer.target(), nullptr, SDL_PIXELFORMAT_RGB888, px.data(), 1280 * 4), 0);
    size_t differing = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const uint32_t p = px[size_t(y) * 1280 + size_t(x)];
            differing += resampled.at(x, y).near({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}, 0) ? 0 : 1;
        }
    EXPECT_EQ(differing, 0u);
    EXPECT_FALSE(resampled.world(0, 0).near(kBackground, 8)) << resampled.world(0, 0);
}

TEST_F(RenderTest, ScaleMirrorsRotationTurnsAndFillCutsFromTheSpritesOwnLeft) {
    // split.svg is 2 x 1 units: red on its left half, blue on its right.
    struct Case {
        const char* what;
        Vec2 scale;
        float rotation, fill;
        float leftX, rightX;  // world x of the two probes, at y = 0 (the sprite sits at the origin)
        Rgb left, right;
    };
    const Case cases[] = {
        {"plain", {1, 1}, 0, 1, -0.5f, 0.5f, kRed, kBlue},
        {"mirrored", {-1, 1}, 0, 1, -0.5f, 0.5f, kBlue, kRed},
        {"doubled", {2, 1}, 0, 1, -1.5f, 1.5f, kRed, kBlue},
        {"half turn", {1, 1}, 180, 1, -0.5f, 0.5f, kBlue, kRed},
        {"half filled", {1, 1}, 0, 0.5f, -0.5f, 0.5f, kRed, kBackground},
        {"half filled, mirrored", {-1, 1}, 0, 0.5f, -0.5f, 0.5f, kBackground, kRed},
    };
    SpriteRenderer* r = sprite("split", {0, 0});
    for (const auto& c : cases) {
        r->object().setLocalScale(c.scale);
        r->object().setLocalRotation(c.rotation);
        r->fillX = c.fill;
        Picture pic(shoot("transform.png"));
        ASSERT_TRUE(pic.ok());
        EXPECT_TRUE(pic.world(c.leftX, 0).near(c.left, 4)) << c.what << ": left " << pic.world(c.leftX, 0);
        EXPECT_TRUE(pic.world(c.rightX, 0).near(c.right, 4)) << c.what << ": right " << pic.world(c.rightX, 0);
    }

    // A quarter turn counter-clockwise stands the strip upright: its right end (blue) goes up.
    r->object().setLocalScale({1, 1});
    r->object().setLocalRotation(90);
    r->fillX = 1;
    Picture pic(shoot("quarter_turn.png"));
    EXPECT_TRUE(pic.world(0, 0.5f).near(kBlue, 4)) << pic.world(0, 0.5f);
    EXPECT_TRUE(pic.world(0, -0.5f).near(kRed, 4)) << pic.world(0, -0.5f);
    EXPECT_TRUE(pic.world(0.8f, 0).near(kBackground, 0)) << pic.world(0.8f, 0);

    // The renderer's own stretch (platform widths) multiplies the object's scale.
    r->object().setLocalRotation(0);
    r->size = {2, 1};
    Picture wide(shoot("stretched.png"));
    EXPECT_TRUE(wide.world(-1.9f, 0).near(kRed, 4)) << wide.world(-1.9f, 0);
    EXPECT_TRUE(wide.world(1.9f, 0).near(kBlue, 4)) << wide.world(1.9f, 0);
}

TEST_F(RenderTest, TheCameraPositionAndItsShakeOffsetMoveThePicture) {
    sprite("white", {2, 1}, {1, 0, 0, 1});
    camera->object().setPosition({2, 1, -10});
    camera->shakeOffset = {0, 0};
    Picture centred(shoot("camera_moved.png"));
    EXPECT_TRUE(centred.world(0, 0).near(kRed)) << centred.world(0, 0);

    camera->shakeOffset = {1, 0};
    Picture shaken(shoot("camera_shaken.png"));
    EXPECT_TRUE(shaken.world(-1, 0).near(kRed)) << shaken.world(-1, 0);
    EXPECT_TRUE(shaken.world(0, 0).near(kBackground, 0)) << shaken.world(0, 0);
    EXPECT_EQ(camera->object().position(), Vec3(2, 1, -10));
}

TEST_F(RenderTest, DisabledOrHiddenCamerasDrawNothing) {
    sprite("white", {0, 0}, {1, 0, 0, 1});
    SceneObject& second = scene.create("SecondCamera");
    Camera* other = second.add<Camera>();
    other->background = {1, 1, 1, 1};
    other->depth = 1;

    camera->enabled = false;
    other->enabled = false;
    Picture none(shoot("no_camera.png"));
    EXPECT_EQ(none.countNot(kBlack), 0u) << "a disabled camera drew or cleared";

    camera->enabled = true;
    camera->object().hide();
    Picture hidden(shoot("hidden_camera.png"));
    EXPECT_EQ(hidden.countNot(kBlack), 0u) << "a hidden camera drew or cleared";

    // One enabled camera among disabled ones draws, with its own background.
    camera->object().show();
    Picture one(shoot("one_camera.png"));
    EXPECT_TRUE(one.at(5, 5).near(kBackground, 0));
    EXPECT_TRUE(one.world(0, 0).near(kRed));
}

TEST_F(RenderTest, CamerasDrawInOrderOfDepthAndTheFirstOneClears) {
    sprite("white", {5, 0}, {1, 0, 0, 1});
    SceneObject& side = scene.create("SideCamera");
    side.setPosition({5, 0, -10});
    Camera* sideCam = side.add<Camera>();
    sideCam->background = {1, 1, 1, 1};
    camera->depth = 2;
    sideCam->depth = -1;  // made later, drawn first: its background clears the picture
    Picture pic(shoot("two_cameras.png"));
    EXPECT_TRUE(pic.at(5, 5).near(kWhite, 0)) << pic.at(5, 5);
    EXPECT_TRUE(pic.world(0, 0).near(kRed)) << "the side camera's view of the sprite";
    EXPECT_TRUE(pic.world(5, 0).near(kRed)) << "the main camera's view of the sprite";
    EXPECT_EQ(scene.service<Renderer>()->lastFrame().cameras, 2u);
    EXPECT_EQ(scene.service<Renderer>()->lastFrame().drawn, 2u);
}

// The compositor leaves the background unfilled only where an opaque sprite drawn first, at its
// own size and in its own colours, covers the whole picture; the picture is the same either way.
TEST_F(RenderTest, TheBackgroundIsFilledUnlessAnOpaqueSpriteDrawnFirstCoversThePicture) {
    const struct {
        const char* name;
        Vec2 at;
        Color color;
        bool smallOneFirst;
        bool filled;
        Rgb corner;  // the picture's top-left pixel
    } cases[] = {
        {"covering", {0, 0}, Color::white(), false, false, kGreen},
        {"half transparent", {0, 0}, {1, 1, 1, 0.5f}, false, true, Rgb{16, 160, 48}},
        {"tinted", {0, 0}, {1, 0, 0, 1}, false, true, kBlack},
        {"moved aside", {6, 0}, Color::white(), false, true, kBackground},
        {"not drawn first", {0, 0}, Color::white(), true, true, kGreen},
    };
    for (const auto& c : cases) {
        Scene caseScene;
        ArtLibrary caseArt;
        dir.solid("sky.svg", 2000, 1100, "#00FF00");
        caseArt.load(dir.path());
        caseScene.provide<ArtLibrary>(&caseArt);
        auto shown = createPresentation(caseScene, PresentationOptions{});
        SceneObject& cam = caseScene.create("MainCamera");
        cam.setPosition({0, 0, -10});
        Camera* caseCamera = cam.add<Camera>();
        caseCamera->orthoSize = 5;
        caseCamera->background = camera->background;
        auto put = [&](const char* sprite, Vec2 at, Color color, int order) {
            SceneObject& o = caseScene.create(sprite);
            o.setPosition({at.x, at.y, 0});
            auto* r = o.add<SpriteRenderer>();
            r->sprite = caseArt.require(sprite);
            r->color = color;
            r->sortingOrder = order;
        };
        put("sky", c.at, c.color, 0);
        if (c.smallOneFirst) put("white", {3, 3}, {1, 0, 0, 1}, -1);
        caseScene.wakePending();
        caseScene.frame(1.0f / 60.0f);
        const auto file = shotPath(std::string("background_") + c.name + ".png");
        std::string error;
        ASSERT_TRUE(shown->saveScreenshot(file, error)) << error;
        EXPECT_EQ(caseScene.service<Renderer>()->lastFrame().backgroundFilled, c.filled) << c.name;
        Picture pic(file);
        EXPECT_TRUE(pic.at(0, 0).near(c.corner)) << c.name << ": " << pic.at(0, 0);
        EXPECT_TRUE(pic.world(0, 0).near(c.color.a < 1 ? c.corner : c.color.g > 0 ? kGreen : kBlack)) << c.name;
    }
}

// What an opaque sprite drawn later covers of a row (its longest run of opaque pixels) is left out
// of what is drawn before it: it would be overwritten. The picture is the same as with everything
// drawn. Only a sprite copied at its own size and at full alpha hides anything.
TEST_F(RenderTest, WhatAnOpaqueSpriteDrawnLaterCoversIsLeftOutAndThePictureStaysTheSame) {
    dir.write("soft.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><defs>"
              "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FF4080\" stop-opacity=\"0.2\"/>"
              "<stop offset=\"1\" stop-color=\"#40C0FF\" stop-opacity=\"0.9\"/></linearGradient></defs>"
              "<rect width=\"200\" height=\"100\" fill=\"url(#g)\"/></svg>");
    // Soft corners and a hole: rows with translucent ends and two opaque runs.
    dir.write("ground.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\">"
              "<path fill-rule=\"evenodd\" fill=\"#C08040\" d=\"M25 0H275A25 25 0 0 1 300 25V75A25 25 0 0 1 275 100H25"
              "A25 25 0 0 1 0 75V25A25 25 0 0 1 25 0ZM180 30H230V70H180Z\"/></svg>");
    art.load(dir.path());
    SpriteRenderer* soft = sprite("soft", {0.5f, 0.3f}, Color::white(), 1);
    SpriteRenderer* ground = sprite("ground", {0, 0}, Color::white(), 2);
    auto* renderer = scene.service<Renderer>();
    ASSERT_NE(renderer, nullptr);
    struct Case {
        const char* what;
        int groundOrder;
        Color groundColour;
        float fill;
        Vec2 scale, at;
        bool hides;
    };
    const Case cases[] = {
        {"opaque ground over the soft layer", 2, Color::white(), 1, {1, 1}, {0, 0}, true},
        {"the ground drawn first", 0, Color::white(), 1, {1, 1}, {0, 0}, false},
        {"translucent ground", 2, {1, 1, 1, 0.9f}, 1, {1, 1}, {0, 0}, false},
        {"ground in an opaque colour", 2, {0.5f, 0.8f, 1, 1}, 1, {1, 1}, {0, 0}, true},
        {"ground filled to half", 2, Color::white(), 0.5f, {1, 1}, {0, 0}, true},
        {"mirrored ground (resampled)", 2, Color::white(), 1, {-1, 1}, {0, 0}, false},
        {"ground partly off the screen", 2, Color::white(), 1, {1, 1}, {-8, 4.6f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ground->sortingOrder = c.groundOrder;
        ground->color = c.groundColour;
        ground->fillX = c.fill;
        ground->object().setLocalScale(c.scale);
        ground->object().setPosition({c.at.x, c.at.y, 0});
        soft->object().setPosition({c.at.x + 0.5f, c.at.y + 0.3f, 0});
        renderer->skipHidden = false;
        const std::string everything = readBytes(shoot("hidden_all.png"));
        EXPECT_EQ(renderer->lastFrame().hidden, 0u);
        renderer->skipHidden = true;
        const std::string leftOut = readBytes(shoot("hidden_left_out.png"));
        const size_t hidden = renderer->lastFrame().hidden;
        if (c.hides) {
            // The soft layer's overlap with the ground's solid part: most of 1.5 x 0.7 units (72 px each).
            EXPECT_GT(hidden, size_t(c.fill < 1 ? 0.3 * 108 * 50 : 0.6 * 108 * 50)) << hidden;
        } else {
            EXPECT_EQ(hidden, 0u);
        }
        EXPECT_TRUE(everything == leftOut) << "leaving hidden parts out changed the picture";
    }
}

// The compositor draws the world in bands of rows, taken by several threads at once. However the
// picture is cut up and whichever thread draws a band, it is the picture drawn in one band by one
// thread, to the bit, and the pixels left out under opaque sprites add up to the same count.
TEST_F(RenderTest, TheWorldDrawnInBandsOnSeveralThreadsIsThePictureDrawnInOne) {
    // A large soft layer (large enough for a copy with its colour in it) under an opaque ground.
    dir.write("haze.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"500\"><defs>"
              "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#FFB0D0\" stop-opacity=\"0.3\"/>"
              "<stop offset=\"1\" stop-color=\"#80E0A0\"/></linearGradient></defs>"
              "<path fill=\"url(#g)\" d=\"M0 120L250 40L500 120L750 40L1000 120V500H0Z\"/></svg>");
    dir.write("ground.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"150\">"
              "<path fill-rule=\"evenodd\" fill=\"#C08040\" d=\"M30 0H570A30 30 0 0 1 600 30V150H0V30A30 30 0 0 1 30 0Z"
              "M280 40H340V90H280Z\"/></svg>");
    art.load(dir.path());
    sprite("haze", {0, -1.2f}, {1, 1, 1, 0.7f}, 1);
    sprite("ground", {0.4f, -3.2f}, Color::white(), 5);
    SpriteRenderer* r = sprite("split", {0.3f, -0.4f}, Color::white(), 3);
    auto* renderer = scene.service<Renderer>();
    ASSERT_NE(renderer, nullptr);
    struct Layout {
        int threads, rows;
    };
    // Many threads on few bands, one-row bands, a last band cut short, bands of a third of the picture.
    const Layout layouts[] = {{3, 16}, {4, 1}, {2, 7}, {8, 1000}, {5, 250}};
    auto inOne = [&] {
        renderer->bandThreads = 1;
        renderer->bandRows = 1 << 20;
    };
    struct Case {
        const char* what;
        Vec2 at, scale;
        Color colour;
        float rotation;
        int order;  // 3: over the haze, under the ground
    };
    const Case cases[] = {
        {"translucent", {0.3f, -0.4f}, {1, 1}, {1, 1, 1, 0.5f}, 0, 3},
        {"tinted", {0.3f, -0.4f}, {1, 1}, {1, 0.5f, 0.2f, 1}, 0, 3},
        {"turned", {-2.1f, 1.3f}, {1, 1}, Color::white(), 33, 3},
        {"stretched", {1.2f, 2.5f}, {3, 1.5f}, Color::white(), 0, 3},
        {"mirrored", {1.2f, 2.5f}, {-1, 1}, {1, 1, 1, 0.8f}, 0, 3},
        {"mostly hidden under the ground", {0.2f, -3}, {1, 1}, Color::white(), 0, 3},
        {"over the ground", {0.2f, -3}, {1, 1}, {0.6f, 0.6f, 1, 0.9f}, 0, 7},
        {"off the top left corner", {-8.6f, 4.8f}, {1, 1}, Color::white(), 20, 3},
        {"off the screen", {14, 0}, {1, 1}, Color::white(), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r->object().setPosition({c.at.x, c.at.y, 0});
        r->object().setLocalScale(c.scale);
        r->object().setLocalRotation(c.rotation);
        r->color = c.colour;
        r->sortingOrder = c.order;
        inOne();
        const std::string one = readBytes(shoot(std::string("bands_") + c.what + ".png"));
        const size_t hidden = renderer->lastFrame().hidden;
        EXPECT_EQ(renderer->lastFrame().bands, 1u);
        EXPECT_GT(hidden, 0u);  // the haze under the ground's solid rows
        for (const Layout& l : layouts) {
            renderer->bandThreads = l.threads;
            renderer->bandRows = l.rows;
            const std::string banded = readBytes(shoot("bands_many.png"));
            EXPECT_EQ(renderer->lastFrame().bands, size_t((720 + l.rows - 1) / l.rows));
            EXPECT_EQ(renderer->lastFrame().bandThreads, size_t(l.threads));
            EXPECT_EQ(renderer->lastFrame().hidden, hidden) << l.threads << " threads, " << l.rows << " rows";
            EXPECT_TRUE(banded == one) << l.threads << " threads, bands of " << l.rows << " rows";
        }
    }

    // Frames drawn one after another make copies for steady drawing (the haze with its colour in
    // it, the stretched sprite at its drawn size); drawn from them in bands, the picture is the same.
    r->object().setPosition({1.2f, 2.5f, 0});
    r->object().setLocalScale({3, 1.5f});
    r->object().setLocalRotation(0);
    r->color = Color::white();
    auto frame = [&] {
        renderer->renderFrame(scene);
        std::vector<uint32_t> px(1280 * 720);
        EXPECT_EQ(SDL_RenderReadPixels(renderer->target(), nullptr, SDL_PIXELFORMAT_RGB888, px.data(), 1280 * 4), 0);
        return px;
    };
    inOne();
    for (int i = 0; i < 12; ++i) frame();
    const std::vector<uint32_t> one = frame();
    EXPECT_EQ(renderer->lastFrame().stretched, 1u);
    for (const Layout& l : layouts) {
        renderer->bandThreads = l.threads;
        renderer->bandRows = l.rows;
        EXPECT_TRUE(frame() == one) << l.threads << " threads, bands of " << l.rows << " rows";
    }
}

// A picture of fewer rows than there are threads, in bands of one row and in a band cut short.
TEST_F(RenderTest, APictureOfFewerRowsThanThreadsIsDrawnInBandsAsInOne) {
    Scene small;
    small.provide<ArtLibrary>(&art);
    PresentationOptions options;
    options.width = 160;
    options.height = 5;
    auto shown = createPresentation(small, options);
    SceneObject& cam = small.create("MainCamera");
    cam.setPosition({0, 0, -10});
    auto* smallCamera = cam.add<Camera>();
    smallCamera->orthoSize = 0.1f;  // 25 px a unit: the 2 x 1 split is 50 x 25 px
    smallCamera->background = camera->background;
    auto put = [&](const char* name, Vec2 at, Color colour, float rotation) {
        SceneObject& o = small.create(name);
        o.setPosition({at.x, at.y, 0});
        o.setLocalRotation(rotation);
        auto* r = o.add<SpriteRenderer>();
        r->sprite = art.require(name);
        r->color = colour;
    };
    put("split", {-1.5f, 0.3f}, Color::white(), 0);
    put("white", {0.2f, -0.1f}, {0.2f, 1, 0.4f, 0.6f}, 25);
    put("shapes/wide", {2.2f, 0}, {1, 1, 1, 0.9f}, 0);
    auto* renderer = small.service<Renderer>();
    ASSERT_NE(renderer, nullptr);
    auto shot = [&](int threads, int rows) {
        renderer->bandThreads = threads;
        renderer->bandRows = rows;
        small.wakePending();
        small.frame(1.0f / 60.0f);
        const auto file = shotPath("bands_small.png");
        std::string error;
        EXPECT_TRUE(shown->saveScreenshot(file, error)) << error;
        return readBytes(file);
    };
    const std::string one = shot(1, 100);
    Picture pic(shotPath("bands_small.png"));
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.height(), 5);
    EXPECT_GT(pic.countNot(kBackground), 100u);
    EXPECT_TRUE(shot(8, 1) == one);
    EXPECT_EQ(renderer->lastFrame().bands, 5u);
    EXPECT_TRUE(shot(6, 3) == one);
    EXPECT_EQ(renderer->lastFrame().bands, 2u);
    EXPECT_TRUE(shot(2, 4) == one);
}

TEST_F(RenderTest, HiddenObjectsAndDisabledRenderersAreNotDrawn) {
    SpriteRenderer* a = sprite("white", {-1, 0}, {1, 0, 0, 1});
    SpriteRenderer* b = sprite("white", {1, 0}, {0, 1, 0, 1});
    SceneObject& parent = scene.create("Parent");
    SpriteRenderer* c = sprite("white", {0, 2}, {0, 0, 1, 1});
    c->object().setParent(&parent);
    a->enabled = false;
    parent.hide();
    Picture pic(shoot("hidden_parts.png"));
    EXPECT_TRUE(pic.world(-1, 0).near(kBackground, 0));
    EXPECT_TRUE(pic.world(1, 0).near(kGreen));
    EXPECT_TRUE(pic.world(0, 2).near(kBackground, 0));
    (void)b;
}

// Fills a rectangle of the window in one colour.
struct BoxOverlay : Overlay {
    int order;
    SDL_Color colour;
    SDL_Rect box;
    BoxOverlay(int o, SDL_Color c, SDL_Rect r) : order(o), colour(c), box(r) {}
    int overlayOrder() const override { return order; }
    void drawOverlay(SDL_Renderer* r, SpriteTextures&, int, int) override {
        SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(r, &box);
    }
};

TEST_F(RenderTest, OverlaysDrawOverTheWorldInTheirOrder) {
    sprite("white", {0, 0}, {1, 0, 0, 1}, 1000);
    BoxOverlay top(5, {0, 0, 255, 255}, {600, 300, 60, 60});
    BoxOverlay under(-3, {0, 255, 0, 255}, {600, 300, 120, 60});
    auto* renderer = scene.service<Renderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->addOverlay(&top);
    renderer->addOverlay(&under);
    Picture pic(shoot("overlays.png"));
    EXPECT_TRUE(pic.at(610, 340).near(kBlue)) << pic.at(610, 340);
    EXPECT_TRUE(pic.at(700, 340).near(kGreen)) << pic.at(700, 340);
    EXPECT_TRUE(pic.at(640, 390).near(kRed)) << pic.at(640, 390);
    renderer->removeOverlay(&top);
    renderer->removeOverlay(&under);
    Picture gone(shoot("overlays_removed.png"));
    EXPECT_TRUE(gone.at(610, 340).near(kRed)) << gone.at(610, 340);
}

TEST_F(RenderTest, HeadlessFramesDrawNothingUntilAScreenshotIsAsked) {
    sprite("white", {0, 0});
    auto* renderer = scene.service<Renderer>();
    ASSERT_NE(renderer, nullptr);
    scene.wakePending();
    for (int i = 0; i < 3; ++i) scene.frame(1.0f / 60.0f);
    EXPECT_EQ(renderer->target(), nullptr);
    EXPECT_EQ(renderer->lastFrame().drawn, 0u);
    shoot("first.png");
    EXPECT_EQ(renderer->lastFrame().drawn, 1u);
    EXPECT_EQ(renderer->lastFrame().cameras, 1u);
}

TEST_F(RenderTest, AScreenshotThatCannotBeWrittenSaysWhere) {
    std::string error;
    auto bad = dir.path() / "no such folder" / "shot.png";
    EXPECT_FALSE(presentation->saveScreenshot(bad, error));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
}

TEST(RenderArtTest, EveryArtFileOfTheGameRasterisesAndShows) {
    ArtLibrary art;
    art.load(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "art");
    ASSERT_GT(art.size(), 0u);
    Scene scene;
    scene.provide<ArtLibrary>(&art);
    auto presentation = createPresentation(scene, PresentationOptions{});
    SceneObject& cam = scene.create("MainCamera");
    cam.setPosition({0, 0, -10});
    cam.add<Camera>()->background = {0.55f, 0.80f, 0.95f, 1};

    // A contact sheet: every sprite scaled into a cell of a grid that fits the 17.8 x 10 unit view.
    const float viewW = 10.0f * 16.0f / 9.0f, viewH = 10.0f;
    float cell = 2.5f;
    while (cell > 0.2f && size_t(viewW / cell) * size_t(viewH / cell) < art.size()) cell -= 0.02f;
    const size_t columns = size_t(viewW / cell);
    auto cellCentre = [&](size_t i) {
        return Vec2{-0.5f * viewW + (float(i % columns) + 0.5f) * cell, 0.5f * viewH - (float(i / columns) + 0.5f) * cell};
    };
    for (size_t i = 0; i < art.size(); ++i) {
        SceneObject& o = scene.create("sprite " + art.info(SpriteId(i)).name);
        o.setPosition({cellCentre(i).x, cellCentre(i).y, 0});
        Vec2 s = art.info(SpriteId(i)).sizeUnits;
        float fit = 0.9f * cell / std::max(s.x, s.y);
        o.setLocalScale({fit, fit});
        o.add<SpriteRenderer>()->sprite = SpriteId(i);
    }
    scene.wakePending();
    scene.frame(1.0f / 60.0f);
    auto file = shotPath("contact_sheet.png");
    std::string error;
    ASSERT_TRUE(presentation->saveScreenshot(file, error)) << error;
    auto* renderer = scene.service<Renderer>();
    EXPECT_EQ(renderer->prepareTextures(0, art.size()), 0u) << "some art files cannot be drawn";
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    // Every sprite changes some pixels of its cell: none rasterises blank.
    const Rgb sky{140, 204, 242};
    const int half = int(0.45f * cell * 72);
    for (size_t i = 0; i < art.size(); ++i) {
        int cx = int(640 + cellCentre(i).x * 72), cy = int(360 - cellCentre(i).y * 72);
        size_t covered = 0;
        for (int y = std::max(0, cy - half); y < std::min(720, cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(1280, cx + half); ++x)
                covered += pic.at(x, y).near(sky, 2) ? 0 : 1;
        EXPECT_GT(covered, 0u) << art.info(SpriteId(i)).name << " drew nothing";
    }
}

// ---------------------------------------------------------------- load steps and the cover

TEST(LoadStepsTest, RunInOrderIncludingStepsAddedOnTheWay) {
    Scene scene;
    ArtLibrary art;
    scene.provide<ArtLibrary>(&art);
    auto presentation = createPresentation(scene, PresentationOptions{});
    std::vector<std::string> ran;
    presentation->addLoadStep("art", [&] { ran.push_back("art"); });
    presentation->addLoadStep("sounds", [&] {
        ran.push_back("sounds");
        presentation->addLoadStep("music", [&] { ran.push_back("music"); });
    }, 3);
    EXPECT_EQ(presentation->pendingLoadSteps(), 2u);
    presentation->finishLoading();
    EXPECT_EQ(ran, (std::vector<std::string>{"art", "sounds", "music"}));
    EXPECT_EQ(presentation->pendingLoadSteps(), 0u);
    presentation->finishLoading();  // nothing left: runs nothing again
    EXPECT_EQ(ran.size(), 3u);
}

// Draws the cover into an offscreen surface.
struct CoverShot {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~CoverShot() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Rgb at(int x, int y) const {
        uint32_t p = static_cast<const uint32_t*>(surface->pixels)[size_t(y) * size_t(surface->pitch / 4) + size_t(x)];
        return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }
};

TEST(LoadingCoverTest, TheBarFillsWithTheProgress) {
    ArtLibrary art;
    art.load(std::filesystem::path(LOLLIMERE_ASSET_DIR) / "art");
    Renderer sprites(art);
    CoverShot shot;
    ASSERT_NE(shot.renderer, nullptr);
    sprites.setTarget(shot.renderer);
    LoadingCover cover({}, &art);
    SDL_FRect bar = LoadingCover::barInside(1280, 720);
    const int y = int(bar.y + bar.h * 0.6f);
    const int probe = int(bar.x + bar.w * 0.6f);

    cover.progress = 0.3f;
    cover.draw(shot.renderer, &sprites, 1280, 720);
    SDL_RenderFlush(shot.renderer);
    Rgb before = shot.at(probe, y);
    Rgb filled = shot.at(int(bar.x + bar.w * 0.1f), y);
    EXPECT_FALSE(before.near(filled, 20)) << before << " " << filled;

    cover.progress = 0.9f;
    cover.draw(shot.renderer, &sprites, 1280, 720);
    SDL_RenderFlush(shot.renderer);
    EXPECT_TRUE(shot.at(probe, y).near(filled, 6)) << shot.at(probe, y) << " " << filled;
    EXPECT_FALSE(shot.at(int(bar.x + bar.w * 0.97f), y).near(filled, 20));
    ASSERT_EQ(IMG_SavePNG(shot.surface, shotPath("loading_cover.png").string().c_str()), 0);
    sprites.setTarget(nullptr);
}

// ---------------------------------------------------------------- the window, under the dummy driver

struct RecordingSink : PointerSink {
    std::vector<PointerEvent> events;
    void queuePointer(const PointerEvent& e) override { events.push_back(e); }
};

class WindowTest : public ::testing::Test {
protected:
    Scene scene;
    ArtLibrary art;
    RecordingSink sink;
    std::unique_ptr<SdlPresentation> window;

    void SetUp() override {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER"); !driver || std::string(driver) != "dummy")
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
        scene.provide<ArtLibrary>(&art);
        PresentationOptions options;
        options.headless = false;
        window = std::make_unique<SdlPresentation>(scene, options);
        scene.provide<PointerSink>(&sink);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { window.reset(); }

    void key(SDL_Keycode k, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    void windowEvent(uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void finger(uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void mouse(uint32_t type, int x, int y, uint32_t which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    bool step() {
        bool open = window->pumpEvents();
        scene.frame(1.0f / 60.0f);
        return open;
    }
};

TEST_F(WindowTest, KeysReachTheInputWithRepeatsIgnoredAndBackAsEscape) {
    key(SDLK_c, true);
    EXPECT_TRUE(step());
    EXPECT_TRUE(scene.input().getKeyDown('c'));
    key(SDLK_c, true, true);  // held: the system repeats it
    step();
    EXPECT_FALSE(scene.input().getKeyDown('c'));
    EXPECT_TRUE(scene.input().getKey('c'));
    key(SDLK_c, false);
    step();
    EXPECT_TRUE(scene.input().getKeyUp('c'));

    key(SDLK_AC_BACK, true);
    step();
    EXPECT_TRUE(scene.input().getKeyDown(27));
    key(SDLK_AC_BACK, false);
    step();
    EXPECT_TRUE(scene.input().getKeyUp(27));
}

TEST_F(WindowTest, FocusLossReleasesKeysAndCancelsPointers) {
    key(SDLK_x, true);
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    step();
    ASSERT_TRUE(scene.input().getKey('x'));
    sink.events.clear();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    step();
    EXPECT_FALSE(scene.input().getKey('x'));
    EXPECT_TRUE(scene.input().getKeyUp('x'));
    ASSERT_EQ(sink.events.size(), 2u);
    for (const auto& e : sink.events) EXPECT_EQ(e.kind, PointerEvent::Kind::Cancel);
    // A finger lifted after the cancel is not reported again.
    sink.events.clear();
    finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    step();
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(WindowTest, MouseAndFingersBecomePointerEventsInWindowFractions) {
    mouse(SDL_MOUSEMOTION, 10, 10);  // not held: no event
    mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
    mouse(SDL_MOUSEMOTION, 640, 360);
    mouse(SDL_MOUSEBUTTONUP, 1280, 720);
    mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID);  // the copy of a touch
    finger(SDL_FINGERDOWN, 3, 0.1f, 0.9f);
    finger(SDL_FINGERMOTION, 3, 0.2f, 0.8f);
    finger(SDL_FINGERDOWN, 4, 0.7f, 0.7f);
    finger(SDL_FINGERUP, 3, 0.2f, 0.8f);
    step();

    using K = PointerEvent::Kind;
    struct Want {
        K kind;
        int64_t id;
        float x, y;
    };
    const Want want[] = {{K::Down, -1, 0.25f, 0.25f}, {K::Move, -1, 0.5f, 0.5f}, {K::Up, -1, 1, 1},
                         {K::Down, 3, 0.1f, 0.9f},    {K::Move, 3, 0.2f, 0.8f},  {K::Down, 4, 0.7f, 0.7f},
                         {K::Up, 3, 0.2f, 0.8f}};
    ASSERT_EQ(sink.events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(sink.events[i].kind, want[i].kind) << i;
        EXPECT_EQ(sink.events[i].id, want[i].id) << i;
        EXPECT_NEAR(sink.events[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(sink.events[i].y, want[i].y, 1e-4) << i;
    }

    // Without a pointer sink the events are dropped.
    scene.provide<PointerSink>(nullptr);
    finger(SDL_FINGERUP, 4, 0.7f, 0.7f);
    EXPECT_TRUE(step());
}

TEST_F(WindowTest, ClosingEndsTheSessionAndF11TogglesFullscreen) {
    key(SDLK_F11, true);
    key(SDLK_F11, false);
    EXPECT_TRUE(step());
    EXPECT_FALSE(scene.input().getKeyDown(SDLK_F11)) << "F11 belongs to the window";
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(step());
    EXPECT_FALSE(window->pumpEvents());
}

TEST_F(WindowTest, TheWindowDrawsEveryFrameAndItsScreenshotReadsItsPixels) {
    SceneObject& cam = scene.create("MainCamera");
    cam.add<Camera>()->background = {1, 0, 0, 1};
    step();
    EXPECT_EQ(window->renderer().lastFrame().cameras, 1u);
    auto file = shotPath("window.png");
    std::string error;
    ASSERT_TRUE(window->saveScreenshot(file, error)) << error;
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_GT(pic.width(), 0);
    EXPECT_TRUE(pic.at(pic.width() / 2, pic.height() / 2).near(kRed, 0)) << pic.at(pic.width() / 2, pic.height() / 2);
}

// A window keeps art ready ahead of drawing: what every world shares from the launch on, a
// world's own once it is applied, until another world is.
TEST_F(WindowTest, TheSharedArtIsPreparedAtLaunchAndEachWorldsArtWhileItIsApplied) {
    test::TempArtDir dir;
    dir.solid("ui/button.svg", 50, 50);
    dir.solid("character/body.svg", 40, 60);
    dir.solid("world0/layer.svg", 80, 20);
    dir.solid("hazards/world0/spikes.svg", 30, 30);
    dir.solid("world1/layer.svg", 80, 20);
    art.load(dir.path());
    const SpriteId button = art.require("ui/button"), body = art.require("character/body");
    const SpriteId layer0 = art.require("world0/layer"), spikes0 = art.require("hazards/world0/spikes");
    const SpriteId layer1 = art.require("world1/layer");
    Renderer& renderer = window->renderer();

    bool stepRan = false;
    window->addLoadStep("sounds", [&] { stepRan = true; });
    window->finishLoading();
    EXPECT_TRUE(stepRan);
    renderer.finishPreparing();
    auto readyOnes = [&] {
        std::vector<SpriteId> out;
        for (SpriteId id : {button, body, layer0, spikes0, layer1})
            if (renderer.ready(id)) out.push_back(id);
        return out;
    };
    EXPECT_EQ(readyOnes(), (std::vector<SpriteId>{button, body}));

    renderer.applyWorld(0);
    renderer.finishPreparing();
    EXPECT_EQ(readyOnes(), (std::vector<SpriteId>{button, body, layer0, spikes0}));
    EXPECT_EQ(renderer.appliedWorld(), 0);

    renderer.applyWorld(1);
    renderer.finishPreparing();
    EXPECT_EQ(readyOnes(), (std::vector<SpriteId>{button, body, layer1}));

    // Art that was let go still draws when something shows it: it is rasterised again.
    EXPECT_NE(renderer.texture(layer0), nullptr);
    EXPECT_TRUE(renderer.ready(layer0));
}

// What the worker made ahead draws exactly as what a frame rasterises itself.
TEST_F(WindowTest, ArtPreparedAheadDrawsLikeArtRasterisedOnTheSpot) {
    test::TempArtDir dir;
    dir.write("ui/dot.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
              "<circle cx=\"20\" cy=\"20\" r=\"15\" fill=\"#FF66AA\"/></svg>");
    art.load(dir.path());
    const SpriteId dot = art.require("ui/dot");
    Renderer& renderer = window->renderer();
    auto pixelsOf = [&] {
        SDL_Texture* t = renderer.texture(dot);
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Renderer* r = renderer.target();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_Rect to{0, 0, w, h};
        SDL_RenderCopy(r, t, nullptr, &to);
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        SDL_RenderReadPixels(r, &to, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
        return px;
    };
    window->finishLoading();
    renderer.finishPreparing();
    ASSERT_TRUE(renderer.ready(dot));
    const std::vector<uint32_t> ahead = pixelsOf();
    renderer.letGo({dot});
    EXPECT_FALSE(renderer.ready(dot));
    const std::vector<uint32_t> onTheSpot = pixelsOf();
    ASSERT_FALSE(ahead.empty());
    EXPECT_EQ(ahead, onTheSpot);
}

// A world change in a window: the world's art is made ahead on the workers in the form the window
// draws it with, so the frames after the change rasterise nothing. Until it is made, frames draw
// the world shown before (each piece's namesake there), never a picture with a piece missing; a
// screenshot shows the new world at once, and past the grace a frame waits for its art.
TEST_F(WindowTest, AnAppliedWorldIsDrawnFromArtMadeAheadAndNeverWithAPieceMissing) {
    test::TempArtDir dir;
    dir.solid("world0/backdrop.svg", 400, 300, "#3366CC");
    dir.solid("world1/backdrop.svg", 400, 300, "#CC6633");
    dir.solid("world0/layer.svg", 200, 50, "#333333");
    dir.solid("world1/layer.svg", 200, 50, "#33CC66");
    dir.solid("world1/sign.svg", 50, 50, "#FFFFFF");  // world 0 has none like it
    art.load(dir.path());
    const std::array<SpriteId, 2> backdrops = {art.require("world0/backdrop"), art.require("world1/backdrop")};
    const std::array<SpriteId, 2> layers = {art.require("world0/layer"), art.require("world1/layer")};
    scene.create("MainCamera").add<Camera>();
    auto* backdrop = scene.create("backdrop").add<SpriteRenderer>();
    SceneObject& layerObject = scene.create("layer");
    layerObject.setPosition({0, -1, 0});
    auto* layer = layerObject.add<SpriteRenderer>();
    layer->sortingOrder = 1;
    Renderer& renderer = window->renderer();
    window->finishLoading();
    auto apply = [&](int w) {
        renderer.applyWorld(w);
        backdrop->sprite = backdrops[size_t(w)];
        layer->sprite = layers[size_t(w)];
    };

    for (int w : {0, 1}) {
        SCOPED_TRACE(w);
        apply(w);
        renderer.finishPreparing();
        step();
        EXPECT_EQ(renderer.lastFrame().drawn, 2u);
        EXPECT_EQ(renderer.lastFrame().standIns, 0u);
        EXPECT_EQ(renderer.lastFrame().rasterised, 0u) << "the world's art was not made ahead";
    }
    EXPECT_FALSE(renderer.ready(backdrops[0])) << "the world shown before is let go once the new one is made";

    // Drawn at once after the change, each piece shows its new art or its namesake in the world
    // shown before; a screenshot waits for the new art.
    renderer.leaveOutPendingMs = 1e9;
    apply(0);
    step();
    EXPECT_EQ(renderer.lastFrame().drawn, 2u);
    EXPECT_EQ(renderer.lastFrame().leftOut, 0u);
    EXPECT_EQ(renderer.lastFrame().rasterised, 0u);
    auto file = shotPath("world_change.png");
    std::string error;
    ASSERT_TRUE(window->saveScreenshot(file, error)) << error;
    EXPECT_EQ(renderer.lastFrame().standIns, 0u);
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_TRUE(pic.world(0, 1).near({0x33, 0x66, 0xCC})) << pic.world(0, 1);
    EXPECT_TRUE(pic.world(0, -1).near({0x33, 0x33, 0x33})) << pic.world(0, -1);
    renderer.finishPreparing();
    step();
    EXPECT_EQ(renderer.lastFrame().standIns, 0u);
    EXPECT_EQ(renderer.lastFrame().drawn, 2u);

    // Past the grace a frame waits for what is still being made, also for a piece that has no
    // namesake in the world shown before.
    renderer.leaveOutPendingMs = 0;
    apply(1);
    SceneObject& sign = scene.create("sign");
    sign.add<SpriteRenderer>()->sprite = art.require("world1/sign");
    sign.setPosition({2, 0, 0});
    step();
    EXPECT_EQ(renderer.lastFrame().drawn, 3u);
    EXPECT_EQ(renderer.lastFrame().leftOut, 0u);
    EXPECT_EQ(renderer.lastFrame().standIns, 0u);
}

// Under an overlay that covers the whole window (the loading cover) a frame never waits for art
// still being made ahead, nor rasterises it itself, however long ago it was asked for: it is
// left out, since nothing of the world is seen.
TEST_F(WindowTest, UnderAnOverlayOverTheWholeWindowArtStillBeingMadeIsLeftOut) {
    struct Cover : Overlay {
        bool covers = true;
        void drawOverlay(SDL_Renderer* r, SpriteTextures&, int w, int h) override {
            if (!covers) return;
            const SDL_Rect all{0, 0, w, h};
            SDL_SetRenderDrawColor(r, 252, 204, 229, 255);
            SDL_RenderFillRect(r, &all);
        }
        bool coversWindow(int, int) override { return covers; }
    } cover;
    // Many pieces, more than the workers can have started by the first frame: without the rule a
    // frame past the grace takes the ones still queued and rasterises them itself.
    test::TempArtDir dir;
    constexpr int kPieces = 40;
    for (int i = 0; i < kPieces; ++i) dir.solid("world0/piece" + std::to_string(i) + ".svg", 300, 300, "#33CC66");
    art.load(dir.path());
    scene.create("MainCamera").add<Camera>();
    Renderer& renderer = window->renderer();
    renderer.addOverlay(&cover);
    window->finishLoading();
    renderer.leaveOutPendingMs = 0;
    // Shown after the launch, so that only the world's being applied asks for them.
    for (int i = 0; i < kPieces; ++i) {
        SceneObject& o = scene.create("piece" + std::to_string(i));
        o.setPosition({-7.0f + float(i % 8) * 2, -4.0f + float(i / 8) * 2, 0});
        o.add<SpriteRenderer>()->sprite = art.require("world0/piece" + std::to_string(i));
    }

    renderer.applyWorld(0);
    step();
    EXPECT_EQ(renderer.lastFrame().rasterised, 0u) << "a covered frame rasterised a world's art itself";
    EXPECT_EQ(renderer.lastFrame().drawn + renderer.lastFrame().leftOut, size_t(kPieces));
    renderer.finishPreparing();
    step();
    EXPECT_EQ(renderer.lastFrame().drawn, size_t(kPieces)) << "what is made draws under the cover as before";
    renderer.removeOverlay(&cover);
}

// In a window the copies a steady drawing asks for are made on the workers, never in a frame: an
// interface image's copy at its drawn size, a stretched sprite's copy and a hazed sprite's tinted
// pixels. Until one is taken in, frames draw as before it was asked for, and the picture is the
// same after as before.
TEST_F(WindowTest, CopiesForSteadyDrawingAreMadeOnTheWorkersAndDrawTheSame) {
    test::TempArtDir dir;
    dir.write("ui/badge.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
              "<circle cx=\"50\" cy=\"50\" r=\"45\" fill=\"#FFCC33\"/></svg>");
    dir.write("world0/water.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
              "<rect x=\"0\" y=\"20\" width=\"200\" height=\"80\" rx=\"20\" fill=\"#3399FF\" fill-opacity=\"0.8\"/></svg>");
    dir.solid("world0/hills.svg", 600, 400, "#66CC66");
    art.load(dir.path());
    const SpriteId badge = art.require("ui/badge");
    scene.create("MainCamera").add<Camera>();
    SceneObject& hills = scene.create("hills");
    hills.add<SpriteRenderer>()->sprite = art.require("world0/hills");
    hills.get<SpriteRenderer>()->color = {0.8f, 0.9f, 1, 0.7f};  // hazed: a tinted copy
    SceneObject& water = scene.create("water");
    water.setPosition({0, -2, 0});
    water.setLocalScale({3, 1.5f});  // stretched: a stretched copy
    auto* waterLook = water.add<SpriteRenderer>();
    waterLook->sprite = art.require("world0/water");
    waterLook->sortingOrder = 1;
    Renderer& renderer = window->renderer();
    window->finishLoading();
    renderer.applyWorld(0);
    renderer.finishPreparing();
    step();

    auto file = shotPath("steady_before.png");
    std::string error;
    ASSERT_TRUE(window->saveScreenshot(file, error)) << error;
    const std::string before = readBytes(file);

    // The interface image drawn at 150 x 90 px frame after frame (as a stretched button is).
    SDL_Texture* own = renderer.texture(badge);
    for (int i = 0; i < 12; ++i) {
        step();
        renderer.texture(badge, 150, 90);
        EXPECT_EQ(renderer.lastFrame().rasterised, 0u) << "frame " << i << ": a copy was made in a frame";
    }
    renderer.finishPreparing();
    step();
    SDL_Texture* copy = renderer.texture(badge, 150, 90);
    ASSERT_NE(copy, own);
    int w = 0, h = 0;
    SDL_QueryTexture(copy, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 90);
    EXPECT_EQ(renderer.lastFrame().stretched, 1u);
    EXPECT_EQ(renderer.lastFrame().rasterised, 0u);

    // A screenshot draws the hills from their tinted copy now, and the water resampled: the same
    // picture as before the copies.
    auto after = shotPath("steady_after.png");
    ASSERT_TRUE(window->saveScreenshot(after, error)) << error;
    EXPECT_TRUE(readBytes(after) == before) << "the copies changed the picture";
}

}  // namespace
}  // namespace lm
