#pragma once
// Draws the world through every enabled camera, then the overlays, with an SDL renderer.
//
// What draws: every active component derived from Renderable, found each frame by walking the
// scene's list of active components (so the cost follows the active objects, never the objects
// ever made; a component needs no registration, only to derive from Renderable). Items are
// sorted by (sortingOrder, tieBreak, order added) and drawn through each enabled camera in
// order of depth; the first camera's background clears the picture. Overlays are registered
// with addOverlay and drawn afterwards in increasing overlayOrder over the whole window.
//
// Art is rasterised from SVG once per sprite, on first use or ahead of time (keepReady: on worker
// threads while the game runs; applyWorld: the applied world's own art, the previous world's let
// go), at a scale that follows the target's pixel height: a sprite seen by a camera
// of orthoSize 5 is drawn at one texture pixel per screen pixel. A large change of the output
// height (a window going fullscreen) drops the textures so they are made again at the new size.
// On SDL's software renderer (headless screenshots, machines without a GPU) the world is put
// together by the renderer's own compositor (see Picture below), with sprites rasterised at
// exactly the size the closest world camera shows them; interface images drawn at a steady size
// get textures of that size.
// A sprite with a tint (ArtLibrary::addTinted) has the colour multiplied into its pixels then.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL_rect.h>

#include "platform/overlay.h"
#include "platform/renderable.h"
#include "platform/scene.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Texture;

namespace lm {

class ArtLibrary;
class Camera;

class Renderer final : public Subsystem, public SpriteTextures {
public:
    // Output height at which one SVG pixel is one texture pixel.
    static constexpr float kRasterReferenceHeight = 1000.0f;

    explicit Renderer(const ArtLibrary& art);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The SDL renderer to draw with (a window's or one on an offscreen surface); nullptr detaches.
    // Textures made for the previous target are dropped.
    void setTarget(SDL_Renderer* target);
    SDL_Renderer* target() const { return target_; }
    // Windowed sessions draw in every frame's render step; headless ones only for screenshots.
    bool drawEveryFrame = false;
    // The compositor leaves out the parts of rows that an opaque sprite drawn later in the frame
    // covers (the scenery behind the ground): they would be drawn over entirely. Off, everything is
    // drawn (the same picture; tests compare the two).
    bool skipHidden = true;
    // The compositor draws the world in bands of bandRows rows, taken in turn by bandThreads
    // threads at once (this one among them): each pixel gets the same steps in the same order
    // whichever band or thread draws it, so the picture is the same to the bit. 0 threads: as
    // many as suit the processors the game may run on (one alone on a single processor), leaving
    // room for the workers that prepare art.
    int bandThreads = 0;
    int bandRows = 16;
    // Art kept ready (keepReady, applyWorld) is rasterised ahead on worker threads: set for a
    // target drawn frame after frame (a window). Without it, art is rasterised when first drawn.
    bool prepareAhead = false;
    // A world sprite still being rasterised ahead is left out of the frames drawn within this many
    // milliseconds of its being asked for (a world change's white flash or the loading cover is
    // over the picture then); after that a frame waits for it, unless an overlay covers the whole
    // window (Overlay::coversWindow): nothing of the world is seen then, and it is left out.
    double leaveOutPendingMs = 100;
    // The window a software target draws to: the compositor then writes the world straight into
    // the window's pixels instead of a picture copied there.
    void setWindow(SDL_Window* window) { window_ = window; }
    // The surface a software target draws into (an offscreen one, headless): likewise.
    void setSurface(SDL_Surface* surface) { surface_ = surface; }

    // Overlays draw after the cameras in increasing overlayOrder (ties: order of adding). The
    // owner removes its overlay before destroying it.
    void addOverlay(Overlay* overlay);
    void removeOverlay(Overlay* overlay);

    void onRender(Scene& scene) override;
    // Draws the scene as it stands into the target (nothing without a target). `complete`: every
    // sprite is drawn, waiting for art still being rasterised ahead (screenshots).
    void renderFrame(Scene& scene, bool complete = false);

    // The sprite's texture, rasterised on first use; nullptr without a target or when the file
    // cannot be drawn (a message naming the file goes to the standard error stream once).
    // Overlays size what they draw from the sprite's SpriteInfo, not from the texture, whose
    // pixel size follows rasterScale().
    SDL_Texture* texture(SpriteId id) override;
    // On a software target, an image drawn at the same pixel size frame after frame gets a copy
    // rasterised at that size (after a few frames), which it then copies unscaled.
    SDL_Texture* texture(SpriteId id, int pixelWidth, int pixelHeight) override;
    // On a software target that draws into the window's pixels (or the surface given with
    // setSurface), an interface image at its own size (or at the size of its copy, as above) is
    // blended into them by the renderer itself, bit for bit as SDL's software renderer blends the
    // texture, and much faster. There an image keeps its pixels and gets an SDL texture only if
    // something draws it through SDL.
    bool drawImage(SpriteId id, const SDL_FRect& box, float part, SDL_Color colour) override;
    bool drawPixels(const SDL_Surface* pixels, int x, int y, SDL_Color colour) override;
    // An image drawn at another size than its pixels' (an animated size) is resampled bilinearly
    // into a scratch surface kept for it, as SDL's software renderer stretches a texture before
    // blending it, and blended from there: the same pixels, with no scratch surface made per draw.
    // A radial fill is blended from the image at the box's size, pixel by pixel within the pie
    // (a pixel whose centre lies within the angle), and a colour box as SDL blends one.
    bool drawRadial(SpriteId id, const SDL_FRect& box, float amount, SDL_Color colour) override;
    bool fillBox(const SDL_FRect& box, SDL_Color colour) override;
    // Rasterises count sprites from first on, now, in the form the target draws them with (on a
    // software target the compositor's pixels, else textures); returns how many could not be drawn.
    size_t prepareTextures(SpriteId first, size_t count);
    // Texture pixels per SVG pixel for the current target.
    float rasterScale() const { return rasterScale_; }

    // Art kept ready ahead of drawing. A session that draws every frame (a window) rasterises
    // these sprites on a worker thread while the game goes on, so the frame that first shows one
    // copies it instead of rasterising it; a frame that needs a sprite still waiting takes it
    // over. Letting go frees a sprite's pixels and textures (drawn after all, it is rasterised
    // again). Headless sessions rasterise only what a screenshot shows.
    void keepReady(const std::vector<SpriteId>& sprites);
    void letGo(const std::vector<SpriteId>& sprites);
    // Keeps the art of this world ready (ArtLibrary::worldSprites) and lets go of the world
    // applied before; the art every world shares is kept from the start. The world's art goes to
    // the workers at once, largest first, in the form the target draws the world with: on a
    // software target the compositor's pixels (a world's own art is only drawn in the world), so
    // the frames after a change only copy pixels made elsewhere. Until it is all made (at most
    // leaveOutPendingMs), frames go on drawing the world shown so far: each of the new world's
    // sprites is drawn with its namesake of that world ("world1/layer3" for "world3/layer3"), so
    // the whole picture changes at once, under the change's white flash, and never shows a
    // piece missing. Screenshots show the applied world.
    void applyWorld(int world);
    int appliedWorld() const { return world_; }
    // Whether the sprite has pixels or a texture made, or rasterised ahead and waiting.
    bool ready(SpriteId id) const;
    // Waits until the worker has rasterised everything asked of it and takes it in (tests).
    void finishPreparing();
    // Works out the cameras and the raster scale for the scene as renderFrame would, so art can
    // be rasterised ahead at the right size before the first frame (the launch).
    void primeFor(Scene& scene);
    const ArtLibrary& art() const { return art_; }

    struct FrameStats {
        size_t items = 0;    // draw items collected
        size_t drawn = 0;    // sprite copies made, over all cameras
        size_t cameras = 0;  // cameras drawn
        size_t overlays = 0;
        bool backgroundFilled = false;  // the compositor filled the background (nothing covered it)
        size_t leftOut = 0;  // items left out because their art was still being rasterised ahead
        size_t rasterised = 0;  // sprites this frame rasterised itself (none made ahead for it)
        size_t standIns = 0;    // items drawn with the previous world's art (see applyWorld)
        size_t stretched = 0;   // items copied from a stretched copy (see stretchedCopy)
        size_t images = 0;      // interface images the renderer blended itself (see drawImage)
        size_t boxes = 0;       // colour boxes the renderer blended itself (see fillBox)
        size_t hidden = 0;      // pixels of the world left out under opaque ones drawn later
        size_t bands = 0;       // bands of rows the world was drawn in
        size_t bandThreads = 0; // threads that could draw them, this one included
    };
    const FrameStats& lastFrame() const { return stats_; }

private:
    // A colour as factors of the premultiplied pixel's blue, green, red and alpha, out of 255.
    struct Tint {
        uint16_t k[4] = {255, 255, 255, 255};
        static Tint of(Color c);
        bool operator==(const Tint&) const = default;
        bool white() const { return k[0] == 255 && k[1] == 255 && k[2] == 255 && k[3] == 255; }
    };
    // The columns of a row that are not fully transparent, [first, end), and whether all of them
    // are fully opaque.
    struct Span {
        int first = 0, end = 0;
        bool opaque = false;
        int solidFirst = 0, solidEnd = 0;  // the longest run of fully opaque columns
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool failed = false;
        bool opaque = false;  // no pixel has any transparency
        SDL_Rect visible{};   // the box of the pixels that are not fully transparent
        // For the software compositor: premultiplied 0xAARRGGBB pixels and each row's span.
        std::vector<uint32_t> pixels;
        std::vector<Span> spans;
        bool pixelsFailed = false;
        // Rasterised ahead by a worker, waiting to become a texture or the compositor's pixels.
        SDL_Surface* prepared = nullptr;
        // Asked of the workers and not taken in yet, since then (steady clock, milliseconds).
        bool pending = false;
        double pendingSince = 0;
        // The pixels with a steady colour multiplied in (see steadyTint).
        std::vector<uint32_t> tintCopy;
        Tint tintCopyOf{0, 0, 0, 0}, tintSeen{0, 0, 0, 0}, tintAsked{0, 0, 0, 0};
        int tintFrames = 0;
        uint64_t tintSeenIn = 0;
        // On a software target, an image the interface draws: the pixels its texture would hold
        // (straight alpha 0xAARRGGBB) and each row's span; the texture is made from it only when
        // drawn through SDL.
        SDL_Surface* image = nullptr;
        std::vector<Span> imageSpans;
    };
    static bool hasImage(const Entry& e) { return e.texture || e.image; }
    // Blends the first `cols` columns of an image (straight alpha 0xAARRGGBB; `spans`: its rows'
    // spans, or nullptr) with its top left at (x0, y0) into the overlays' pixels, within the
    // target's clip rectangle, as SDL's software renderer copies its texture.
    // `rows`: how many of its rows (-1: all). `sector`: only the pixels within it.
    struct Sector;
    void blendImage(const SDL_Surface* image, const Span* spans, int cols, int x0, int y0, SDL_Color colour, int rows = -1,
                    const Sector* sector = nullptr);
    // The target's clip rectangle within the overlays' pixels; false when nothing is left.
    bool overlayClip(SDL_Rect& clip) const;
    // The entry's image (its first `cols` columns) stretched bilinearly to w x h into the scratch
    // surface, as SDL's software renderer stretches a texture; nullptr if it cannot be.
    SDL_Surface* stretchedImage(Entry& e, int cols, int w, int h);
    // The entry's texture, made from its image if it has none yet.
    SDL_Texture* textureOf(Entry& e);
    // The entry whose image the interface draws at about w x h: the sprite's own, or a copy made
    // at that size (see variant).
    Entry* imageFor(SpriteId id, int w, int h);
    static Span spanOf(const uint32_t* row, int w);
    static void measureCoverage(SDL_Surface* surface, Entry& e);
    // Copies of interface images rasterised at the size they are drawn at, for a software target,
    // where a plain copy costs a fraction of a scaled one. Made once the size has held for
    // kSteadyFrames rendered frames, at most one a frame; the least recently used goes first.
    struct Variant {
        SpriteId sprite = -1;
        int w = 0, h = 0;
        Entry entry;
        uint64_t lastUsed = 0;
        bool pending = false;  // being made on a worker
    };
    struct Candidate {
        SpriteId sprite = -1;
        int w = 0, h = 0;
        int frames = 0;
        uint64_t lastSeen = 0;
    };
    static constexpr size_t kMaxVariants = 48;
    static constexpr size_t kMaxCandidates = 64;
    static constexpr int kSteadyFrames = 8;
    // A slot for a new copy in the list: a new one, or the least recently used one emptied.
    Variant* newVariant(std::vector<Variant>& list, size_t most, SpriteId id, int w, int h);
    // Whether the sprite has been drawn at w x h in kSteadyFrames rendered frames in a row.
    bool heldSteady(SpriteId id, int w, int h);
    Entry* slot(SpriteId id);
    void rasterSize(SpriteId id, int& w, int& h) const;
    SDL_Surface* rasterise(SpriteId id, int w, int h) const;
    // `exact`: the texture is made at exactly w x h, stretching art of other proportions to it.
    bool makeTexture(Entry& e, SpriteId id, int w, int h, bool exact = false);
    // The entry with the sprite's pixels for the software compositor.
    Entry* compositorEntry(SpriteId id);
    // Whether a frame leaves the sprite out: its art is still with the workers and was asked for
    // within leaveOutPendingMs.
    bool leftOut(SpriteId id);
    Entry* variant(SpriteId id, int w, int h);

    // Where an item lands on the screen: its centre, the size of the whole sprite, its fill and
    // mirroring.
    struct Placement {
        float x = 0, y = 0, w = 0, h = 0, fill = 1;
        bool mirrorX = false, mirrorY = false;
    };
    bool place(const DrawItem& d, const Camera& cam, int outW, int outH, Placement& p) const;
    // For the compositor: a sprite stretched over the world (the water, a pit's depth, a floor
    // column) frame after frame gets a copy of its pixels at the drawn size, resampled once as
    // resampleInto would draw it, which it then copies unscaled. Made once the size has held for
    // kSteadyFrames, at most one a frame, kMaxStretched at most (the least recently used goes).
    static constexpr size_t kMaxStretched = 8;
    static constexpr float kStretchedMinPixels = 64 * 64;
    Entry* stretchedCopy(SpriteId id, const Entry& e, const Placement& p);
    static void stretchedSize(const Placement& p, int& w, int& h);
    static void stretch(const Entry& e, const Placement& p, Entry& copy);
    static void measureSpans(Entry& e);

    // On a software target the world is put together here, in a picture of the window's size that
    // is then copied to the target in one piece (the overlays are drawn over it by SDL): sprites
    // drawn at their own size are copied row by row, four pixels at a time, skipping the
    // transparent ends of every row; turned, mirrored or stretched ones are resampled.
    struct Picture {
        uint32_t* pixels;
        int stride, w, h;
        uint32_t* row(int y) const { return pixels + ptrdiff_t(y) * stride; }
    };
    bool composite(Scene& scene, Color background, int outW, int outH);
    SDL_Surface* windowPixels(int outW, int outH) const;
    bool firstItemCoversPicture(int outW, int outH);
    static bool copiesUnscaled(const DrawItem& d, const Placement& p, const Entry& e);
    // Where the compositor copies an entry unscaled: its top-left pixel, and the columns its fill keeps.
    static void copyPlace(const Entry& e, const Placement& p, int& x0, int& y0, int& cols);
    // What an item of the frame draws, worked out before anything is drawn: the pixels it copies
    // unscaled (its own, or its stretched copy; with its steady tinted copy) or resamples.
    struct Draw {
        const Entry* e = nullptr;
        const std::vector<uint32_t>* tinted = nullptr;
        Placement p;
        Tint tint;
        float rotation = 0;
        bool copy = false;
        int top = 0, bottom = 0;  // the screen rows it may touch
    };
    // A large sprite copied unscaled at full alpha: each of its rows overwrites its solid run.
    struct Occluder {
        size_t draw = 0;
        const Entry* e = nullptr;
        int x0 = 0, y0 = 0, cols = 0;
        SDL_Rect box{};  // on the screen
    };
    static constexpr size_t kMaxOccluders = 8;
    static constexpr size_t kOccluderMinPixels = 64 * 64;
    void findOccluders(int outW, int outH);
    static constexpr size_t kTintCopyPixels = 256 * 256;
    // `id`: the sprite whose own entry `e` is (its copy can then be made on a worker), or -1.
    const std::vector<uint32_t>* steadyTint(Entry& e, const Tint& tint, SpriteId id);
    // Copies the entry's rows that land in the picture's rows [top, bottom). `draw`: its index
    // among draws_, whose later occluders hide parts of it; what they hide is added to `hidden`.
    void copyInto(const Picture& pic, const Entry& e, const Placement& p, const Tint& tint,
                  const std::vector<uint32_t>* tintedPixels, size_t draw, int top, int bottom, size_t& hidden) const;
    // Resamples into the picture's rows [top, bottom). `alone`: into a transparent picture of
    // premultiplied pixels, alpha kept (a stretched copy).
    static void resampleInto(const Picture& pic, const Entry& e, const Placement& p, float rotation, const Tint& tint,
                             bool alone = false, int top = 0, int bottom = 1 << 30);
    // The screen rows a resampled sprite may touch, [top, bottom), before clipping to the picture.
    static void resampledRows(const Placement& p, float rotation, int& top, int& bottom);
    // Draws the frame's draws_ into rows [top, bottom) of the picture, the background first if
    // nothing covers it; returns the pixels left out under later occluders.
    size_t drawBand(const Picture& pic, int top, int bottom) const;
    // Draws the whole picture in bands, on the band threads beside this one.
    void drawBands(const Picture& pic);
    struct Bands;
    std::unique_ptr<Bands> bands_;
    bool fillBackground_ = false;  // this frame's draws start from the background colour
    uint32_t backgroundPixel_ = 0;
    void dropTextures();
    void updateRasterScale(int outputHeight);
    Entry* entry(SpriteId id);
    void collect(Scene& scene);
    void drawThrough(const Camera& cam, int outW, int outH);

    struct Preparer;
    // The workers for art made ahead, started on first use; nullptr unless prepareAhead.
    Preparer* aheadWorkers();
    bool outputSize(int& w, int& h) const;  // false without a target or with an empty one
    void setUpFrame(Scene& scene, int outW, int outH);
    void queueWanted();
    void adoptPrepared();
    // Ends the previous world's standing in once the applied world's art is made (or overdue)
    // and lets that world's art go.
    void updateStandIns();
    void showAppliedWorld();
    // The surface to make an entry's texture or pixels from: rasterised ahead, or now.
    SDL_Surface* surfaceFor(Entry& e, SpriteId id, int w, int h);
    void fillTexture(Entry& e, SDL_Surface* surface);
    // The compositor's pixels of a surface (which it frees); safe on any thread.
    static void fillPixels(Entry& e, SDL_Surface* surface);
    // Takes in the sprite's art if a worker has it or is making it (waiting for that); false
    // after taking its job off the queue (the caller rasterises it).
    bool claimPrepared(Entry& e, SpriteId id);
    void adoptDone(Entry& e, SDL_Surface* surface, Entry& pixels);
    void freeEntry(Entry& e);

    const ArtLibrary& art_;
    std::unique_ptr<Preparer> preparer_;
    std::vector<uint8_t> wanted_;     // per sprite: kept ready
    std::vector<SpriteId> toQueue_;   // wanted since the last frame
    uint64_t generation_ = 1;         // raised when the textures are dropped
    uint64_t queuedGeneration_ = 0;
    int world_ = -1;       // applied
    int shownWorld_ = -1;  // whose art frames draw the world with (see applyWorld)
    std::vector<SpriteId> applying_;  // the applied world's sprites
    std::vector<SpriteId> standIn_;   // per sprite: the shown world's namesake drawn in its place, or -1
    bool standingIn_ = false;
    SDL_Renderer* target_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    // The target's pixels while the overlays draw, where the renderer may write them itself.
    Picture overlayPixels_{};
    float rasterScale_ = 1;
    bool software_ = false;  // the target is SDL's software renderer
    bool complete_ = false;  // this frame draws everything (renderFrame's `complete`)
    bool covered_ = false;   // an overlay covers the whole window this frame
    double frameStartMs_ = 0;
    int maxTextureW_ = 0, maxTextureH_ = 0;  // 0: no limit
    std::vector<Entry> entries_;
    std::vector<Variant> variants_;
    std::vector<Variant> stretched_;  // the compositor's stretched copies
    std::vector<Candidate> candidates_;
    uint64_t frame_ = 0;  // frames rendered
    uint64_t madeVariantIn_ = 0;  // the rendered frame that last made a copy (variant, stretched, tinted)
    SDL_Texture* picture_ = nullptr;  // the software compositor's picture
    SDL_Surface* scratch_ = nullptr;  // interface images stretched for drawing (see drawImage); grows
    int pictureW_ = 0, pictureH_ = 0;
    std::vector<Overlay*> overlays_;
    std::vector<Overlay*> overlayOrder_;  // scratch, sorted each frame
    std::vector<Camera*> cameras_;        // scratch
    DrawList items_;
    std::vector<uint32_t> order_;         // indices into items_, sorted
    std::vector<Draw> draws_;             // scratch, this frame's
    std::vector<Occluder> occluders_;     // scratch, in drawing order
    FrameStats stats_;
};

}  // namespace lm
