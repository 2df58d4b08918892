// lollimere_bench: the game headless at a fixed seed for a set number of frames, measuring the
// frame's game logic and physics, heap allocations per frame, memory, the objects made, the time
// to the first frame, a bare Box2D step of the same bodies, software rendering at 1280x720, and
// the frames of world changes on the title screen.
//
//   lollimere_bench [--frames N] [--warmup N] [--seed N] [--scripted] [--render-every N]
//                   [--drawn-frames N] [--json] [--alloc-sites N] [--alloc-sites-of logic|render]
//                   [--callgrind logic|render|drawn] [--pool-scale K]
//   lollimere_bench --window [--seconds S] [--renderer default|software] [--seed N] [--json]
//
// The game's autoplay plays (where it is built; --scripted, or a build without it, plays by a
// fixed rhythm of jumps instead). The run: from the title screen into a run, the run warms
// up (pools fill, every sprite on the way is rasterised), then N frames are measured. Halfway
// through, the course is taken to a high difficulty: for a stretch of frames the distance the
// difficulty reads is set far ahead, so each of those frames raises it one step (the run speed,
// the rock rate, the widest platforms) as a long run does over kilometres. After the measured
// frames, a further stretch renders every frame and times the logic again: drawing between two
// frames takes the processor's caches from the game. --pool-scale K plays the same course with
// every pool's start-up copies K times as many, to show what idle copies cost a frame.
//
// --window runs the real windowed game instead (it needs a display: scripts/bench --window
// starts a virtual one) with its own frame loop and the built-in player for S seconds, and
// measures what a player meets: the launch to the first frame in the window and to the usable
// title screen, the interval between frames, the time busy per frame and in presenting, the
// processor cores used and the peak resident memory.
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LM_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define LM_CALLGRIND_TOGGLE() ((void)0)
#endif

#if __has_include("app/autoplay.h")
#include "app/autoplay.h"
#define LM_AUTOPLAY_BUILT 1
#else
#define LM_AUTOPLAY_BUILT 0
#endif
#include "app/session.h"
#include "bench/alloc_count.h"
#include "bench/bench_driver.h"
#include "bench/box2d_mirror.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "course/world_manager.h"
#include "platform/art_library.h"
#include "platform/physics.h"
#include "platform/prefs_store.h"
#include "platform/presentation.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/ui_canvas.h"

namespace lm::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
    int64_t frames = 12000;  // measured frames (200 s of play)
    int64_t warmup = 900;    // frames of the run before measuring
    uint64_t seed = 7;
    bool autoplay = LM_AUTOPLAY_BUILT != 0;
    int renderEvery = 10;    // render one measured frame in this many (0: none)
    int hardFrames = 60;     // difficulty steps taken in the stretch
    bool json = false;
    size_t allocSites = 0;
    bool allocSitesOfRender = false;  // record the allocations of the renders instead of the frames'
    std::string callgrind;   // "", "logic" or "render"
    int64_t drawnFrames = 1800;  // frames timed with every frame rendered (0: none)
    bool window = false;
    double seconds = 120;    // windowed: seconds of play
    std::string renderer = "default";  // windowed: "default" or "software"
    int poolScale = 1;       // every pool's start-up copies times this
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "lollimere_bench: " << problem << "\n"
              << "usage: lollimere_bench [--frames N] [--warmup N] [--seed N] [--scripted] [--render-every N]\n"
                 "                       [--hard-steps N] [--drawn-frames N] [--json] [--alloc-sites N]\n"
                 "                       [--alloc-sites-of logic|render] [--callgrind logic|render|drawn]\n"
                 "                       [--pool-scale K]\n"
                 "       lollimere_bench --window [--seconds S] [--renderer default|software] [--seed N] [--json]\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    auto number = [&](int& i, const char* name) -> long long {
        if (i + 1 >= argc) usage(std::string(name) + " needs a number");
        char* end = nullptr;
        long long v = std::strtoll(argv[++i], &end, 10);
        if (!end || *end || v < 0) usage(std::string(name) + " needs a number from 0 up, not " + argv[i]);
        return v;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--frames") o.frames = std::max(1LL, number(i, "--frames"));
        else if (a == "--warmup") o.warmup = number(i, "--warmup");
        else if (a == "--seed") o.seed = uint64_t(number(i, "--seed"));
        else if (a == "--scripted") o.autoplay = false;
        else if (a == "--render-every") o.renderEvery = int(number(i, "--render-every"));
        else if (a == "--hard-steps") o.hardFrames = int(number(i, "--hard-steps"));
        else if (a == "--json") o.json = true;
        else if (a == "--drawn-frames") o.drawnFrames = number(i, "--drawn-frames");
        else if (a == "--window") o.window = true;
        else if (a == "--pool-scale") o.poolScale = int(std::clamp(number(i, "--pool-scale"), 1LL, 100LL));
        else if (a == "--seconds") o.seconds = double(std::max(1LL, number(i, "--seconds")));
        else if (a == "--renderer") {
            if (i + 1 >= argc) usage("--renderer needs default or software");
            o.renderer = argv[++i];
            if (o.renderer != "default" && o.renderer != "software") usage("--renderer takes default or software");
        }
        else if (a == "--alloc-sites") o.allocSites = size_t(number(i, "--alloc-sites"));
        else if (a == "--alloc-sites-of") {
            if (i + 1 >= argc) usage("--alloc-sites-of needs logic or render");
            std::string_view what = argv[++i];
            if (what != "logic" && what != "render") usage("--alloc-sites-of takes logic or render");
            o.allocSitesOfRender = what == "render";
        } else if (a == "--callgrind") {
            if (i + 1 >= argc) usage("--callgrind needs logic, render or drawn");
            o.callgrind = argv[++i];
            if (o.callgrind != "logic" && o.callgrind != "render" && o.callgrind != "drawn")
                usage("--callgrind takes logic, render or drawn");
        } else if (a == "--help") usage("the options are");
        else usage("unknown option " + std::string(a));
    }
    return o;
}

struct Series {
    std::vector<double> values;
    void reserve(size_t n) { values.reserve(n); }
    void add(double v) { values.push_back(v); }
    size_t size() const { return values.size(); }
    double mean() const {
        return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    }
    // Nearest-rank percentile.
    double percentile(double p) const {
        if (values.empty()) return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
        return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double currentRssMb() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct ObjectCounts {
    size_t made = 0, active = 0, pooled = 0;
};

ObjectCounts countObjects(const Scene& scene) {
    ObjectCounts c;
    c.made = scene.objects().size();
    for (const auto& o : scene.objects()) {
        if (o->active()) ++c.active;
        if (o->pooledCopy) ++c.pooled;
    }
    return c;
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// Heap allocations counted so far, on the game's thread and on the others. The C counts hold
// the C++ ones (operator new takes its memory from malloc). The present thread, where a window
// shows its frames on one, is counted on its own, not with the others.
struct HeapCounts {
    uint64_t gameNew = 0, gameMalloc = 0, otherMalloc = 0, presentMalloc = 0;
    static HeapCounts now() {
        const uint64_t game = gameMallocCount(), present = presentMallocCount();
        return {gameNewCount(), game, mallocCount() - game - present, present};
    }
    HeapCounts operator-(const HeapCounts& b) const {
        return {gameNew - b.gameNew, gameMalloc - b.gameMalloc, otherMalloc - b.otherMalloc,
                presentMalloc - b.presentMalloc};
    }
    HeapCounts& operator+=(const HeapCounts& b) {
        gameNew += b.gameNew;
        gameMalloc += b.gameMalloc;
        otherMalloc += b.otherMalloc;
        presentMalloc += b.presentMalloc;
        return *this;
    }
    bool any() const { return gameNew || gameMalloc; }
};

// A software renderer on a 1280x720 surface, attached to the scene's renderer for the run.
class SoftwareTarget {
public:
    SoftwareTarget(Renderer& renderer, UiCanvas* canvas) : renderer_(renderer), canvas_(canvas) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
        if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sdl_) throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
        renderer_.setTarget(sdl_);
        renderer_.setSurface(surface_);
    }
    ~SoftwareTarget() {
        renderer_.setTarget(nullptr);
        renderer_.setSurface(nullptr);
        if (canvas_) canvas_->dropTextures();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    void render(Scene& scene) {
        renderer_.renderFrame(scene);
        SDL_RenderFlush(sdl_);
    }

private:
    Renderer& renderer_;
    UiCanvas* canvas_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "lollimere-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The data folder of a player whose first launch is over: the game starts at the title screen
// rather than in the tutorial, so every benchmark measures the run.
fs::path pastFirstLaunch(const fs::path& dataDir) {
    PrefsStore store(dataDir);
    saved::setFlag(store, keys::firstTimeAppOpen, false);
    store.flush();
    return dataDir;
}

// A copy of the scene data whose every "pooldAmount" is `scale` times what it is.
fs::path scaledPools(const fs::path& sceneDir, const fs::path& into, int scale) {
    fs::create_directories(into);
    std::function<void(nlohmann::json&)> scaleIn = [&](nlohmann::json& j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (it.key() == "pooldAmount" && it.value().is_number_integer())
                    it.value() = it.value().get<int64_t>() * scale;
                else
                    scaleIn(it.value());
            }
        } else if (j.is_array()) {
            for (nlohmann::json& e : j) scaleIn(e);
        }
    };
    for (const fs::directory_entry& f : fs::directory_iterator(sceneDir)) {
        if (f.path().extension() != ".json") {
            fs::copy_file(f.path(), into / f.path().filename());
            continue;
        }
        std::ifstream in(f.path());
        nlohmann::json j = nlohmann::json::parse(in);
        scaleIn(j);
        std::ofstream(into / f.path().filename()) << j.dump(1);
    }
    return into;
}

int run(const Options& o, Clock::time_point programStart) {
    TempFolder data;
    SessionConfig config;
    config.headless = true;
    config.dataDir = pastFirstLaunch(data.path() / "data");
    config.seed = o.seed;
    config.autoplay = o.autoplay;
    config.assetDir = LOLLIMERE_ASSET_DIR;
    config.keepSounds = false;
    if (o.poolScale > 1) config.sceneDataDir = scaledPools(fs::path(LOLLIMERE_ASSET_DIR) / "scene", data.path() / "scene", o.poolScale);

    const auto sessionStart = Clock::now();
    Session session(config);
    const double sessionMs = millisSince(sessionStart);
    Scene& scene = session.scene();
    BenchDriver driver(session, !o.autoplay);

    int64_t frame = 0;
    driver.beforeFrame(frame);
    session.frame();
    ++frame;
    const double firstFrameS = millisSince(programStart) / 1000.0;

    // The game's autoplay is a player, not part of the game: its object is hidden after its scene
    // start and its step is called between frames, timed on its own, so the frame's figures hold
    // the game alone. Its keys and clicks reach the game as before.
    Component* autoPlayer = nullptr;
#if LM_AUTOPLAY_BUILT
    if (o.autoplay)
        for (AutoPlayer* a : scene.all<AutoPlayer>()) {
            autoPlayer = a;
            a->object().hide();
        }
#endif
    Series autoplayMs;
    autoplayMs.reserve(size_t(o.frames));
    auto play = [&](bool timed) {
        if (!autoPlayer) return;
        const auto start = Clock::now();
        autoPlayer->afterUpdate();
        if (timed) autoplayMs.add(millisSince(start));
    };
    play(false);

    Renderer* renderer = scene.service<Renderer>();
    std::optional<SoftwareTarget> target;
    if (o.renderEvery > 0 && renderer) target.emplace(*renderer, scene.service<UiCanvas>());

    // World changes on the title screen, each frame the logic and a software render, paced at 60
    // frames a second as a window paces them (the pause is not counted), the change itself in
    // the first frame: the first change with the art rasterised when first drawn (a session that
    // does not prepare art ahead), then, with the renderer preparing each world's art ahead as a
    // window does, a change to every world and back to world 0. Counted per change: the frames
    // that left out art still being made, and those still drawn with the previous world's art
    // while the new one's was made, with the lowest opacity of the white flash over them.
    Series worldChange;
    double worldChangeUnpreparedMs = 0, flashOverOldArt = 1;
    int framesLeftOut = 0, framesOldArt = 0;
    if (target) {
        auto* worlds = scene.require("WorldManager").get<WorldManager>();
        auto changeAndTime = [&](int w, Series* into) {
            double worst = 0;
            int leftOut = 0, oldArt = 0;
            for (int f = 0; f < 60; ++f, ++frame) {
                const auto start = Clock::now();
                if (f == 0) worlds->changeWorld(w);
                session.frame();
                target->render(scene);
                const double ms = millisSince(start);
                worst = std::max(worst, ms);
                if (into) into->add(ms);
                const Renderer::FrameStats& drawn = renderer->lastFrame();
                if (drawn.leftOut > 0) ++leftOut;
                if (drawn.standIns > 0) ++oldArt;
                if (into && (drawn.leftOut > 0 || drawn.standIns > 0))
                    flashOverOldArt = std::min(flashOverOldArt, double(worlds->flashScreenAvg));
                std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
            }
            if (into) {
                framesLeftOut = std::max(framesLeftOut, leftOut);
                framesOldArt = std::max(framesOldArt, oldArt);
            }
            return worst;
        };
        for (; frame < 80; ++frame) session.frame();
        target->render(scene);
        worldChangeUnpreparedMs = changeAndTime(1, nullptr);
        renderer->prepareAhead = true;
        for (int w : {2, 3, 4, 1, 0}) changeAndTime(w, &worldChange);
    }

    // Launch and warm-up: into the run and on for the warm-up; render now and then so every
    // sprite seen is rasterised before measuring.
    Box2dMirror mirror;
    const int64_t launchLimit = 60 * 60;
    while (driver.firstRunFrame() < 0 || frame < driver.firstRunFrame() + o.warmup) {
        if (frame > launchLimit && driver.firstRunFrame() < 0) {
            std::cerr << "lollimere_bench: no run started within a minute of play\n";
            return 1;
        }
        driver.beforeFrame(frame);
        session.frame();
        play(false);
        ++frame;
        if (target && frame % 30 == 0) target->render(scene);
    }
    mirror.build(scene, session.physics());
    mirror.stepMillis(10, 0);

    Series logic, logicHard, render, box2d;
    logic.reserve(size_t(o.frames));
    logicHard.reserve(size_t(o.frames));
    render.reserve(size_t(o.frames));
    std::vector<HeapCounts> allocsPerFrame(size_t(o.frames));
    HeapCounts renderAllocs;
    size_t mirrorBodies = 0, mirrorShapes = 0;
    ObjectCounts maxCounts;
    size_t activeComponentsMax = 0, bodiesMax = 0;
    int64_t framesRunning = 0;
    const double rssAtStart = currentRssMb();
    const int64_t hardStart = o.frames / 2;
    const int64_t mirrorEvery = std::max<int64_t>(1, o.frames / 8);
    if (o.allocSites) enableSiteRecording();

    for (int64_t i = 0; i < o.frames; ++i, ++frame) {
        driver.beforeFrame(frame);
        if (i >= hardStart && i < hardStart + o.hardFrames) {
            std::string reason;
            session.set("PlayerController.meterCount", "1e9", reason);
        }
        if (driver.running()) ++framesRunning;

        const HeapCounts before = HeapCounts::now();
        if (o.callgrind == "logic") LM_CALLGRIND_TOGGLE();
        setRecording(o.allocSites > 0 && !o.allocSitesOfRender);
        const auto start = Clock::now();
        session.frame();
        const double ms = millisSince(start);
        setRecording(false);
        if (o.callgrind == "logic") LM_CALLGRIND_TOGGLE();
        play(true);
        allocsPerFrame[size_t(i)] = HeapCounts::now() - before;
        logic.add(ms);
        if (i >= hardStart + o.hardFrames) logicHard.add(ms);

        if (target && i % o.renderEvery == 0) {
            const HeapCounts rb = HeapCounts::now();
            if (o.callgrind == "render") LM_CALLGRIND_TOGGLE();
            setRecording(o.allocSites > 0 && o.allocSitesOfRender);
            const auto rs = Clock::now();
            target->render(scene);
            render.add(millisSince(rs));
            setRecording(false);
            if (o.callgrind == "render") LM_CALLGRIND_TOGGLE();
            renderAllocs += HeapCounts::now() - rb;
        }
        if (i % mirrorEvery == mirrorEvery / 2) {
            mirror.build(scene, session.physics());
            box2d.add(mirror.stepMillis(30, 5));
            mirrorBodies = std::max(mirrorBodies, mirror.bodyCount());
            mirrorShapes = std::max(mirrorShapes, mirror.shapeCount());
        }
        if (i % 60 == 0) {
            ObjectCounts c = countObjects(scene);
            maxCounts.active = std::max(maxCounts.active, c.active);
            activeComponentsMax = std::max(activeComponentsMax, scene.activeComponentCount());
            bodiesMax = std::max(bodiesMax, session.physics().bodyCount());
        }
    }
    const ObjectCounts end = countObjects(scene);
    const double rssAtEnd = currentRssMb();

    // The logic again with every frame drawn, as a window draws them.
    Series logicDrawn;
    if (target && o.drawnFrames > 0) {
        logicDrawn.reserve(size_t(o.drawnFrames));
        for (int64_t i = 0; i < o.drawnFrames; ++i, ++frame) {
            driver.beforeFrame(frame);
            if (o.callgrind == "drawn") LM_CALLGRIND_TOGGLE();
            const auto start = Clock::now();
            session.frame();
            logicDrawn.add(millisSince(start));
            if (o.callgrind == "drawn") LM_CALLGRIND_TOGGLE();
            play(false);
            target->render(scene);
        }
    }

    // Allocations in steady play: every measured frame except the difficulty stretch, whose
    // frames are driven from outside.
    HeapCounts steady;
    uint64_t steadyFrames = 0, framesWithAllocs = 0, framesWithOthers = 0, maxAllocs = 0;
    int64_t lastFrameWithAllocs = -1;
    for (int64_t i = 0; i < o.frames; ++i) {
        if (i >= hardStart && i < hardStart + o.hardFrames) continue;
        const HeapCounts& f = allocsPerFrame[size_t(i)];
        ++steadyFrames;
        steady += f;
        if (f.any()) {
            ++framesWithAllocs;
            lastFrameWithAllocs = i;
        }
        if (f.otherMalloc) ++framesWithOthers;
        maxAllocs = std::max(maxAllocs, std::max(f.gameNew, f.gameMalloc));
    }
    const PlayerController& player = driver.player();
    const double box2dMean = box2d.mean();

    nlohmann::ordered_json out;
    out["frames"] = o.frames;
    out["seed"] = o.seed;
    out["driver"] = o.autoplay ? "autoplay" : "scripted jumps";
    out["frames_running"] = framesRunning;
    out["runs_started"] = driver.runsStarted();
#if LM_AUTOPLAY_BUILT
    for (const AutoPlayer* a : scene.all<AutoPlayer>()) {
        out["autoplay_deaths"] = a->deaths;
        out["autoplay_revives"] = a->revives;
        out["autoplay_hazard_hits"] = a->hazardHits;
    }
#endif
    out["logic_ms_mean"] = round4(logic.mean());
    out["logic_ms_median"] = round4(logic.percentile(50));
    out["logic_ms_p99"] = round4(logic.percentile(99));
    out["logic_ms_max"] = round4(logic.max());
    out["logic_ms_mean_hard"] = round4(logicHard.mean());
    out["logic_ms_p99_hard"] = round4(logicHard.percentile(99));
    out["move_speed_hard"] = round4(player.moveSpeed);
    out["meters_run"] = round4(player.meterCount);
    if (autoPlayer) {
        out["autoplay_ms_mean"] = round4(autoplayMs.mean());
        out["autoplay_ms_p99"] = round4(autoplayMs.percentile(99));
    }
    // The game's own frames: allocations made on its thread inside them. The renderer's worker
    // threads, preparing art ahead, may allocate while a frame runs; they are counted apart.
    auto perFrame = [](uint64_t n, uint64_t frames) { return round4(frames ? double(n) / double(frames) : 0); };
    out["allocs_per_frame"] = perFrame(steady.gameNew, steadyFrames);
    out["frames_with_allocs"] = framesWithAllocs;
    out["max_allocs_in_a_frame"] = maxAllocs;
    // The last measured frame that allocated: pools grow while the course shows them something
    // new, then stop.
    out["last_frame_with_allocs"] = lastFrameWithAllocs;
    if (mallocCounted()) {
        out["mallocs_per_frame"] = perFrame(steady.gameMalloc, steadyFrames);
        out["other_threads_mallocs_per_frame"] = perFrame(steady.otherMalloc, steadyFrames);
        out["frames_with_other_threads_mallocs"] = framesWithOthers;
    }
    out["box2d_ms_mean"] = round4(box2dMean);
    out["logic_to_box2d_ratio"] = round4(box2dMean > 0 ? logic.mean() / box2dMean : 0);
    out["box2d_bodies"] = mirrorBodies;
    out["box2d_shapes"] = mirrorShapes;
    if (logicDrawn.size()) {
        out["logic_drawn_ms_mean"] = round4(logicDrawn.mean());
        out["logic_drawn_ms_p99"] = round4(logicDrawn.percentile(99));
    }
    out["render_ms_mean"] = round4(render.mean());
    out["render_ms_p99"] = round4(render.percentile(99));
    out["render_ms_max"] = round4(render.max());
    out["render_frames"] = render.size();
    if (worldChange.size()) {
        out["world_change_frame_ms_mean"] = round4(worldChange.mean());
        out["world_change_frame_ms_max"] = round4(worldChange.max());
        out["world_change_frame_ms_max_unprepared"] = round4(worldChangeUnpreparedMs);
        out["world_change_frames_art_left_out"] = framesLeftOut;
        out["world_change_frames_previous_art"] = framesOldArt;
        out["world_change_flash_over_previous_art"] = round4(flashOverOldArt);
    }
    out["render_allocs_per_frame"] = perFrame(renderAllocs.gameNew, render.size());
    if (mallocCounted()) out["render_mallocs_per_frame"] = perFrame(renderAllocs.gameMalloc, render.size());
    out["session_start_s"] = round4(sessionMs / 1000.0);
    out["first_frame_s"] = round4(firstFrameS);
    out["peak_rss_mb"] = round4(peakRssMb());
    out["rss_growth_mb"] = round4(rssAtEnd - rssAtStart);
    out["objects_made"] = end.made;
    out["objects_active"] = end.active;
    out["objects_active_max"] = maxCounts.active;
    out["pooled_copies"] = end.pooled;
    out["pool_scale"] = o.poolScale;
    out["components_active_max"] = activeComponentsMax;
    out["physics_bodies_max"] = bodiesMax;

    if (o.json) {
        std::cout << out.dump() << "\n";
    } else {
        for (auto& [k, v] : out.items()) std::printf("%-26s %s\n", k.c_str(), v.dump().c_str());
    }
    if (o.allocSites) {
        std::cerr << (o.allocSitesOfRender ? "\nallocation sites in the measured renders:\n"
                                           : "\nallocation sites in the measured frames:\n");
        printSites(std::cerr, o.allocSites);
    }
    return 0;
}

// Seconds since this process was started, from the kernel's record of its start (in clock ticks
// since boot), so the launch includes loading the program and its libraries.
double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the program's name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i < 22) continue;
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        const double started = std::stod(field) / double(sysconf(_SC_CLK_TCK));
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
    }
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);  // every thread of the process: SDL's and the GL driver's too
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The real game in a window with its own frame loop, played by the built-in player.
int runWindow(const Options& o) {
    if (o.renderer == "software") SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    TempFolder data;
    SessionConfig config;
    config.headless = false;
    config.dataDir = pastFirstLaunch(data.path() / "data");
    config.seed = o.seed;
    config.autoplay = true;
    config.assetDir = LOLLIMERE_ASSET_DIR;
    config.keepSounds = false;
    Session session(config);
    Scene& scene = session.scene();
    const SceneObject* cover = scene.find("loadingUI");
    SceneObject* playerObject = scene.find("PlayerController");
    const PlayerController* player = playerObject ? playerObject->get<PlayerController>() : nullptr;

    const size_t expected = size_t(o.seconds * 60.0) + 600;
    Series interval, busy, present, showWait;
    interval.reserve(expected);
    busy.reserve(expected);
    present.reserve(expected);
    showWait.reserve(expected);
    // Where the frames are shown on a thread of their own, that thread's allocations are counted
    // under their own key.
    session.presentation().onPresentThread = [] { countThisThreadAsThePresents(); };
    double launchS = -1, titleS = -1, longest = 0, maxAtS = 0, cpuAtFirst = 0;
    int64_t framesOver33 = 0;
    Clock::time_point first{}, previous{};
    // Allocations in steady play: the game's thread, frame by frame (a frame's logic, drawing and
    // presenting), from the first run's warm-up on, as the headless benchmark counts them.
    int64_t frameNumber = 0, firstRunFrame = -1, steadyFrames = 0, framesWithAllocs = 0;
    HeapCounts steady, atFrameEnd;
    session.onFrameTimed = [&](const FrameTiming& t) {
        const HeapCounts now = HeapCounts::now(), made = now - atFrameEnd;
        atFrameEnd = now;
        ++frameNumber;
        if (firstRunFrame < 0 && player && player->runningSG()) firstRunFrame = frameNumber;
        if (firstRunFrame >= 0 && frameNumber > firstRunFrame + o.warmup) {
            if (steadyFrames == 0 && o.allocSites) setRecording(true);
            if (steadyFrames > 0) {  // this frame's allocations, from the end of the one before
                steady += made;
                if (made.any()) ++framesWithAllocs;
            }
            ++steadyFrames;
        }
        // The first frame belongs to the launch: it ends with the title screen shown. The
        // intervals count from its end.
        if (launchS < 0) {
            launchS = secondsSinceProcessStart();
            first = Clock::now();
            cpuAtFirst = cpuSeconds();
            previous = first;
            return;
        } else {
            const double ms = std::chrono::duration<double, std::milli>(t.start - previous).count();
            interval.add(ms);
            if (ms > 33.0) ++framesOver33;
            if (ms > longest) {
                longest = ms;
                maxAtS = std::chrono::duration<double>(t.start - first).count();
            }
        }
        if (titleS < 0 && cover && !cover->active()) titleS = secondsSinceProcessStart();
        previous = t.start;
        busy.add(t.busyMs);
        present.add(t.presentMs);
        showWait.add(t.showWaitMs);
    };
    if (o.allocSites) enableSiteRecording();
    session.run(RunLimits{std::nullopt, o.seconds});
    setRecording(false);
    const double wallS = std::chrono::duration<double>(Clock::now() - first).count();
    const double cores = wallS > 0 ? (cpuSeconds() - cpuAtFirst) / wallS : 0;

    std::string driver = "?";
    if (auto* target = session.scene().service<Renderer>(); target && target->target()) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(target->target(), &info) == 0) driver = info.name;
    }
    const std::string k = o.renderer == "software" ? "window_sw_" : "window_";
    nlohmann::ordered_json out;
    out[k + "renderer"] = driver;
    out[k + "seconds"] = o.seconds;
    out[k + "frames"] = busy.size();
    out[k + "launch_s"] = round4(launchS);
    out[k + "title_s"] = round4(titleS);
    out[k + "interval_p50_ms"] = round4(interval.percentile(50));
    out[k + "interval_p99_ms"] = round4(interval.percentile(99));
    out[k + "interval_max_ms"] = round4(interval.max());
    out[k + "interval_max_at_s"] = round4(maxAtS);
    out[k + "frames_over_33ms"] = framesOver33;
    out[k + "busy_ms_mean"] = round4(busy.mean());
    out[k + "present_ms_mean"] = round4(present.mean());
    out[k + "present_thread"] = session.presentation().presentsOnItsOwnThread();
    out[k + "present_wait_ms_mean"] = round4(showWait.mean());
    out[k + "cpu_cores"] = round4(cores);
    out[k + "rss_mb"] = round4(peakRssMb());
    const uint64_t counted = steadyFrames > 0 ? uint64_t(steadyFrames - 1) : 0;
    auto perFrame = [counted](uint64_t n) { return round4(counted ? double(n) / double(counted) : 0); };
    out[k + "steady_frames"] = counted;
    out[k + "allocs_per_frame"] = perFrame(steady.gameNew);
    out[k + "frames_with_allocs"] = framesWithAllocs;
    if (mallocCounted()) {
        out[k + "mallocs_per_frame"] = perFrame(steady.gameMalloc);
        out[k + "other_threads_mallocs_per_frame"] = perFrame(steady.otherMalloc);
        out[k + "present_thread_mallocs_per_frame"] = perFrame(steady.presentMalloc);
    }
    if (o.json) {
        std::cout << out.dump() << "\n";
    } else {
        for (auto& [key, v] : out.items()) std::printf("%-30s %s\n", key.c_str(), v.dump().c_str());
    }
    if (o.allocSites) {
        std::cerr << "\nallocation sites in steady windowed play:\n";
        printSites(std::cerr, o.allocSites);
    }
    return 0;
}

}  // namespace
}  // namespace lm::bench

int main(int argc, char** argv) {
    const auto programStart = lm::bench::Clock::now();
    lm::bench::countThisThreadAsTheGames();
    const lm::bench::Options options = lm::bench::parse(argc, argv);
    try {
        return options.window ? lm::bench::runWindow(options) : lm::bench::run(options, programStart);
    } catch (const std::exception& e) {
        std::cerr << "lollimere_bench: " << e.what() << "\n";
        return 1;
    }
}
