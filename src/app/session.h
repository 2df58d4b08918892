#pragma once
// One run of the program: the scene with its services, the frame loop, the driver's script and
// the state dump.
//
// The session owns the scene, the physics world, the preference store (in the data folder), the
// clock, the operating-system facade and the presentation, and provides them to the scene as
// services. It seeds the scene's random draws, assembles the game scene, loads the scene data,
// finishes loading (art, sound) and then runs frames:
//
// - headless: every frame is exactly 1/60 s of unscaled time and frames run as fast as they can;
// - windowed: frames follow the wall clock, the window's events are read before each frame and
//   the picture is shown after it, at most at the scene's target frame rate. Where the
//   presentation shows frames on a thread of its own, the next frame first waits until the
//   picture before it is up.
//
// Script lines run at the start of the first frame whose start time is at or after their time,
// before that frame's input step, so a key pressed at T is seen by the frame starting at T.
// Lines that cannot be carried out are refused (with the reason) and the session goes on.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dump.h"
#include "app/game_scene.h"
#include "app/script.h"
#include "app/text_parse.h"
#include "platform/input.h"

namespace lm {

class Scene;
class Clock;
class SettableClock;
class System;
class PrefsStore;
class PhysicsWorld;
class Presentation;
class UiCanvas;
class AudioSystem;
class CrashReporting;
class LocalAdSdk;

struct SessionConfig {
    bool headless = true;
    std::filesystem::path dataDir;
    std::optional<uint64_t> seed;  // none: a fresh seed from the machine
    bool devEnvironment = false;
    bool autoplay = false;
    std::filesystem::path assetDir;
    std::filesystem::path sceneDataDir;  // empty: assetDir / "scene"
    std::string fontPath;
    // The window's size, or the headless picture's (screenshots), in pixels.
    int width = 1280, height = 720;
    // A clock the caller keeps (tests). None: the session's own settable clock when headless or
    // when `settableClock` is given, otherwise the machine's clock.
    Clock* clock = nullptr;
    // The session's own settable clock: where its local wall clock starts (none: the fixed
    // default when headless, the machine's local time when windowed) and where its boot clock
    // starts in milliseconds (none: no boot clock). It moves only through the clock verbs.
    struct SettableClockStart {
        std::optional<CivilTime> wall;
        std::optional<int64_t> bootMs = kDefaultBootMillis;
    };
    static constexpr int64_t kDefaultBootMillis = 3600000;  // a machine started an hour ago
    static constexpr CivilTime kDefaultWallClock{2026, 1, 1, 12, 0, 0};
    std::optional<SettableClockStart> settableClock;
    // Builds the scene; none: assembleGameScene.
    std::function<void(Scene&, const AssemblyContext&)> assemble;
    // Keep the names of the sounds played for the dump; false drops them every frame (nothing
    // dumps, so nothing may pile up).
    bool keepSounds = true;
    // Rewarded videos from a scripted provider (tests) instead of the desktop stand-in.
    bool scriptedAds = false;
    // Where the preference store reports problems.
    std::ostream* log = nullptr;  // none: standard error
};

// Where the time of one frame went, for the windowed benchmark.
struct FrameTiming {
    std::chrono::steady_clock::time_point start;  // when the frame began
    double busyMs = 0;     // the whole frame less the sleep that holds the target frame rate
    double presentMs = 0;  // showing the picture in the window (on the present thread: the latest shown)
    double showWaitMs = 0;  // waiting for the present thread to finish the frame before (part of busyMs)
};

struct RunLimits {
    std::optional<int64_t> frames;
    std::optional<double> seconds;
};

class Session {
public:
    static constexpr double kHeadlessFrameTime = 1.0 / 60.0;
    // The holder id under which the driver presses virtual buttons (fingers count from 0, the
    // mouse is -1).
    static constexpr int64_t kDriverHolder = -2;
    // Headless sessions without a limit and without a `quit` line stop after this long.
    static constexpr double kDefaultHeadlessSeconds = 10;

    // Throws SceneDataError when the scene data is wrong and std::runtime_error when something
    // else keeps the session from starting.
    explicit Session(SessionConfig config);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Scene& scene() { return *scene_; }
    PrefsStore& prefs() { return *prefs_; }
    PhysicsWorld& physics() { return *physics_; }
    System& system() { return *system_; }
    Clock& clock() { return *clock_; }
    Presentation& presentation() { return *presentation_; }
    // The rewarded-video stand-in the scene's ads come from.
    LocalAdSdk& ads() { return *ads_; }
    uint64_t seed() const { return seed_; }
    bool headless() const { return config_.headless; }

    // Script lines to carry out; replaces any earlier script.
    void setScript(Script script);

    // One frame: due script lines, the window's events, the scene's frame, the picture. Headless
    // frames are 1/60 s; `frame(dt)` runs one of the given unscaled length.
    void frame();
    void frame(float unscaledDt);
    // Until a limit, a `quit` line, the game's quit or the window's closing. Without limits a
    // headless session stops after kDefaultHeadlessSeconds unless its script has a `quit` line.
    void run(const RunLimits& limits);
    // A `quit` line ran, the game asked to quit, or the window was closed.
    bool finished() const;
    // Unscaled seconds since the start: the start time of the next frame.
    double elapsed() const;

    // What script lines do, also for tests. Keys and buttons are seen by the next frame.
    void keyDown(int32_t keyCode);
    void keyUp(int32_t keyCode);
    void tap(int32_t keyCode);  // down for the next frame, up the frame after
    void press(VirtualButton b);
    void release(VirtualButton b);
    bool click(std::string_view handler, std::string& reason);
    // "Object.field" or "Object.Class.field"; the value as a script writes it.
    bool set(std::string_view target, std::string_view value, std::string& reason);
    bool screenshot(const std::filesystem::path& file, std::string& error);
    // The clock verbs, on a settable clock: time passes (wall and boot clock move together), the
    // user sets the wall clock, the machine restarts (the boot clock starts again from zero).
    bool clockAdvance(double seconds, std::string& reason);
    bool clockSet(const CivilTime& t, std::string& reason);
    bool clockReboot(std::string& reason);

    // The dump: a snapshot of the state now, holding the sounds and refusals since the previous
    // snapshot.
    nlohmann::ordered_json snapshot();
    // Snapshots collected so far (one per `dump` line); `finishDump` adds the final one.
    const nlohmann::ordered_json& dump() const { return dump_; }
    nlohmann::ordered_json finishDump();
    const std::vector<RefusedLine>& refusedSinceSnapshot() const { return refused_; }

    // Commits the preference store (also done when the session ends), after the commits a window's
    // frames handed to the store's thread; false when what was written cannot be saved.
    bool flush();
    // Ends the session as a killed process ends: nothing staged since the last commit reaches the
    // saved state. Frames run no more.
    void kill();
    bool killed() const { return killed_; }

    // Called at the end of every frame with its timing, when set (the benchmark).
    std::function<void(const FrameTiming&)> onFrameTimed;

private:
    void runDueLines();
    void carryOut(const ScriptCommand& cmd);
    bool ad(const std::string& action, const std::string& value, std::string& reason);
    void refuse(const ScriptCommand& cmd, std::string reason);
    void collectSounds();

    SessionConfig config_;
    uint64_t seed_ = 0;
    std::unique_ptr<Clock> ownClock_;
    Clock* clock_ = nullptr;
    SettableClock* settable_ = nullptr;  // the clock when the verbs can move it
    std::unique_ptr<System> system_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Presentation> presentation_;
    std::unique_ptr<UiCanvas> canvas_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<CrashReporting> crash_;
    std::unique_ptr<LocalAdSdk> ads_;

    Script script_;
    size_t nextLine_ = 0;
    bool quit_ = false;
    bool killed_ = false;
    bool windowClosed_ = false;
    int64_t framesRun_ = 0;
    struct Tap {
        int32_t key;
        int64_t framesRunBefore;  // frames run when it was tapped
    };
    std::vector<Tap> taps_;

    nlohmann::ordered_json dump_;
    std::vector<std::string> sounds_;
    std::vector<RefusedLine> refused_;
};

}  // namespace lm
