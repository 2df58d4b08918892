#pragma once
// Long and random play for robustness tests: a headless game that plays run after run, a
// random-play monkey, and the rules every frame must keep.
//
//   PlaySession game(seed);            // the whole game, headless, fresh data folder, settable clock
//   FrameRules rules(game.session());
//   RandomPlayer monkey(game.session(), seed);
//   for (...) { monkey.act(); game.frame(); if (auto broken = rules.check(); !broken.empty()) ... }
//
// Everything a player does goes through the driver's own paths (keys, on-screen buttons, clicks
// by handler through the click service) and is written down as a driver script, so a failure
// can be replayed with `lollimere --headless --seed N --script FILE`.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"
#include "platform/clock.h"
#include "support/game_harness.h"

namespace lm {

class PlayerController;
class Component;

namespace soak {

// Whether the game's built-in player (`--autoplay`) is part of this build.
bool autoplayBuilt();

// The game headless with a fresh data folder, a fixed seed and a clock that moves with the frames;
// with `autoplay` the game's built-in player has the controls (where it is built). A fresh folder
// opens the tutorial by itself; `firstLaunch` false starts where the first launch's tutorial has
// been left, at the title screen.
class PlaySession {
public:
    explicit PlaySession(uint64_t seed, bool autoplay = false, bool firstLaunch = true);
    ~PlaySession();
    Session& session() { return *session_; }
    uint64_t seed() const { return seed_; }
    bool autoplay() const { return autoplay_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }
    // One frame; the clock moves on by the frame's length.
    void frame();
    int64_t frames() const { return frames_; }

private:
    uint64_t seed_;
    bool autoplay_;
    TempDir dir_;
    SettableClock clock_;
    std::unique_ptr<Session> session_;
    int64_t frames_ = 0;
    double clockDebtMs_ = 0;
};

// Writes down what a driver does, as the lines of a driver script.
class ScriptRecorder {
public:
    explicit ScriptRecorder(Session& session) : session_(session) {}
    void keyDown(std::string_view key);
    void keyUp(std::string_view key);
    void press(std::string_view button);
    void release(std::string_view button);
    // Clicks through the click service; only clicks a player could make are written down.
    bool click(std::string_view handler);
    void set(std::string_view target, std::string_view value);
    const std::string& script() const { return script_; }
    // The script in a file of its own that outlives the test, for replaying.
    std::filesystem::path save(std::string_view name) const;

private:
    void line(std::string_view verb, std::string_view arg);
    Session& session_;
    std::string script_;
};

// Plays run after run. With the game's autoplay in control it only keeps count; otherwise it
// takes the doors into a run whenever none is going (the title screen's run button, the boost
// screen's run button, else any usable button on screen, drawn at random) and jumps on a rhythm.
class RunPlayer {
public:
    RunPlayer(PlaySession& game, ScriptRecorder& recorder);
    void act();
    int runsStarted() const { return runs_; }
    // The longest stretch without a run going, in frames.
    int64_t longestIdle() const { return longestIdle_; }

private:
    Session& session_;
    ScriptRecorder& rec_;
    bool jumps_;
    PlayerController* player_ = nullptr;
    std::mt19937_64 rng_;
    int64_t frame_ = 0;
    bool wasRunning_ = false;
    bool holding_ = false;
    int64_t releaseAt_ = 0;
    int64_t idleFrames_ = 0, longestIdle_ = 0;
    int64_t runFrames_ = 0;  // frames of the run going on
    int runs_ = 0;
};

// Presses keys, holds on-screen buttons and clicks every button it can reach, at random.
class RandomPlayer {
public:
    RandomPlayer(Session& session, ScriptRecorder& recorder, uint64_t seed);
    void act();
    int clicks() const { return clicks_; }

private:
    struct Held {
        std::string name;
        bool button;
        int64_t until;
    };
    Session& session_;
    ScriptRecorder& rec_;
    std::mt19937_64 rng_;
    int64_t frame_ = 0;
    std::vector<Held> held_;
    std::vector<std::string> handlers_;
    int clicks_ = 0;
};

// The rules every frame keeps: health and energy within 0 and their maxima, balances never
// negative (in the wallet and in the saved state), every number of every game component finite,
// every active object's position and every body's velocity finite, pools and the scene bounded.
class FrameRules {
public:
    static constexpr size_t kMaxPoolSize = 400;
    static constexpr size_t kMaxObjects = 20000;

    explicit FrameRules(Session& session);
    // Empty when every rule holds; otherwise what is broken.
    std::string check();
    size_t objectsMade() const;
    size_t pooledCopies() const;

private:
    Session& session_;
    PlayerController* player_ = nullptr;
};

// `seconds` of random play from the launch on, keeping the rules after every frame; empty when
// they held, else the failure report. `clicks` receives how many buttons the player clicked.
std::string playRandomly(uint64_t seed, double seconds, int* clicks = nullptr);

// What the game's autoplay has done so far, one line.
std::string autoplaySummary(Session& session);

// Resident memory of this process in megabytes.
double residentMegabytes();

// What to print when a seed breaks a rule: the seed, the frame, the rule and how to replay it.
std::string failureReport(const PlaySession& game, const ScriptRecorder& rec, std::string_view what);

}  // namespace soak
}  // namespace lm
