#pragma once
// The fixture for game tests: a headless session with a temporary data folder (removed at the
// end), a fixed seed and a settable clock, driven like a player would drive it.
//
//   GameHarness game;                      // the whole game scene, seed 1
//   game.seconds(1.5);                     // start-up
//   ASSERT_TRUE(game.click("MainMenu.runButton"));
//   game.tap("C");
//   game.frames(10);
//   EXPECT_GT(game.find<PlayerController>("PlayerController").meterCount, 0);
//
// The clock stands still unless the test moves it (clock().advanceMillis(...)). The data folder
// starts past the first launch (HarnessOptions::firstLaunch gives the fresh folder whose launch
// opens the tutorial).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/game_scene.h"
#include "app/session.h"
#include "platform/clock.h"
#include "platform/scene.h"

namespace lm {

class PrefsStore;

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "lollimere-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (creating folders on the way) and returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

struct HarnessOptions {
    uint64_t seed = 1;
    // Builds the scene; none: the game's scene.
    std::function<void(Scene&, const AssemblyContext&)> assemble;
    // Scene data folder; empty: the game's assets/scene, or none for a scene of the test's own.
    std::filesystem::path sceneDataDir;
    bool devEnvironment = false;
    bool hasBootClock = false;
    int utcOffsetMinutes = 0;
    // The session keeps the names of the sounds played, as a session writing a dump does; the
    // game played without a dump drops them every frame.
    bool keepSounds = true;
    // Rewarded videos from the scripted provider (the driver's `ad script` lines say what each
    // load and show does; unscripted loads never finish, so no video is ready) rather than the
    // desktop stand-in.
    bool scriptedAds = true;
    // A fresh data folder opens the tutorial by itself. Unless a test asks for that first launch,
    // the folder starts as a player's does once the tutorial has been left once: at the title
    // screen.
    bool firstLaunch = false;
};

// The game's scene with its built-in player at the controls (--autoplay), on the game's scene data.
HarnessOptions autoplayHarness(uint64_t seed, bool firstLaunch = false);

class GameHarness {
public:
    // What a click or a set came to: true when done, otherwise false with the reason.
    struct Outcome {
        bool ok = false;
        std::string reason;
        explicit operator bool() const { return ok; }
    };

    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();

    // Writes what a player's store holds once the first launch's tutorial has been left: the
    // game then opens at the title screen.
    static void markFirstLaunchDone(PrefsStore& store);

    Session& session() { return *session_; }
    Scene& scene() { return session_->scene(); }
    PrefsStore& prefs() { return session_->prefs(); }
    SettableClock& clock() { return clock_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

    void frames(int n);
    // As many frames as fit in s seconds of unscaled time (at least one for s > 0).
    void seconds(double s);

    // Keys by name ("C", "Escape") and buttons by name ("Jump"); unknown names throw.
    void tap(std::string_view key);
    void keyDown(std::string_view key);
    void keyUp(std::string_view key);
    void press(std::string_view button);
    void release(std::string_view button);
    Outcome click(std::string_view handler);
    Outcome set(std::string_view target, std::string_view value);

    // The component of type T on the named object; throws naming what is missing.
    template <class T>
    T& find(std::string_view objectName) {
        SceneObject& obj = object(objectName);
        T* c = obj.get<T>();
        if (!c) throw std::runtime_error("scene object \"" + std::string(objectName) + "\" has no such component");
        return *c;
    }
    SceneObject& object(std::string_view name);

    // A snapshot of the state as the dump writes it.
    nlohmann::ordered_json dumpJson();

    // Ends the session (flushing the store) and starts a fresh one on the same data folder and
    // clock: the game launched again.
    void relaunch();
    // The game killed now (what it had not committed is lost) and launched again.
    void killAndRelaunch();

private:
    void start();

    HarnessOptions options_;
    TempDir dir_;
    SettableClock clock_;
    std::unique_ptr<Session> session_;
};

}  // namespace lm
