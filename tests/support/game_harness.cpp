/*
 * Runs a whole game session headless for tests, on a temporary data folder and a clock the test
 * moves by hand. The constructor sets the clock, marks the first launch as done unless the options
 * ask for it, then builds the session from the stored options. Input calls turn names into codes
 * and pass them to the session, while time passes only through the frame calls. A relaunch
 * replaces the session alone, so the folder, clock and options carry over.
 */
#include "support/game_harness.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <system_error>

#include "core/saved_keys.h"
#include "platform/input.h"
#include "platform/prefs_store.h"

namespace lm {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place and creates the folder, so the pattern must be a writable
    // string; afterwards it holds the real path.
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do; a
    // folder that cannot be removed is left behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& relative, std::string_view text) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

namespace {
int32_t keyCode(std::string_view name) {
    // A misspelt name throws here, so a test cannot go on with a key press that never happened.
    auto code = keyCodeFromName(name);
    if (!code) throw std::invalid_argument("unknown key \"" + std::string(name) + "\"");
    return *code;
}

VirtualButton button(std::string_view name) {
    auto b = virtualButtonFromName(name);
    if (!b) throw std::invalid_argument("unknown button \"" + std::string(name) + "\"");
    return *b;
}
}  // namespace

HarnessOptions autoplayHarness(uint64_t seed, bool firstLaunch) {
    HarnessOptions o;
    o.seed = seed;
    o.firstLaunch = firstLaunch;
    // Has to be set here: start() gives a harness with its own assemble function and no folder a
    // path without the game's scene data.
    o.sceneDataDir = fs::path(LOLLIMERE_ASSET_DIR) / "scene";
    o.assemble = [](Scene& scene, const AssemblyContext& context) {
        AssemblyContext withPlayer = context;
        withPlayer.autoplay = true;
        assembleGameScene(scene, withPlayer);
    };
    return o;
}

GameHarness::GameHarness(HarnessOptions options)
    : options_(std::move(options)), clock_(options_.hasBootClock, options_.utcOffsetMinutes) {
    clock_.setLocal(2025, 3, 14, 10, 0, 0);
    clock_.setBootMillis(3600000);
    if (!options_.firstLaunch) {
        // This store is flushed and closed before start(), so the session finds the flag already
        // on disk when it opens the same folder.
        PrefsStore store(dir_.path() / "data");
        markFirstLaunchDone(store);
        store.flush();
    }
    start();
}

void GameHarness::markFirstLaunchDone(PrefsStore& store) { saved::setFlag(store, keys::firstTimeAppOpen, false); }

GameHarness::~GameHarness() { session_.reset(); }

void GameHarness::start() {
    SessionConfig config;
    config.headless = true;
    config.dataDir = dir_.path() / "data";
    config.seed = options_.seed;
    config.devEnvironment = options_.devEnvironment;
    config.keepSounds = options_.keepSounds;
    config.assetDir = LOLLIMERE_ASSET_DIR;
    // A scene of the test's own takes no data from the game's files unless the test says so.
    config.sceneDataDir = options_.sceneDataDir.empty() && options_.assemble ? dir_.path() / "no-scene-data"
                                                                             : options_.sceneDataDir;
    // The session gets a pointer to the harness's clock, so time continues across relaunches
    // instead of starting over.
    config.clock = &clock_;
    config.assemble = options_.assemble;
    config.scriptedAds = options_.scriptedAds;
    session_ = std::make_unique<Session>(std::move(config));
}

void GameHarness::relaunch() {
    // The old session must be gone first; start() alone would build the new one while the old
    // still had the data folder open.
    session_.reset();
    start();
}

void GameHarness::killAndRelaunch() {
    session_->kill();
    relaunch();
}

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) session_->frame();
}

void GameHarness::seconds(double s) {
    // Rounds up to whole frames. The small subtraction absorbs floating-point error: a quotient of
    // 90.0000000001 gives 90 frames, not 91, while 90.2 gives 91.
    frames(int(std::ceil(s / Session::kHeadlessFrameTime - 1e-9)));
}

void GameHarness::tap(std::string_view key) { session_->tap(keyCode(key)); }
void GameHarness::keyDown(std::string_view key) { session_->keyDown(keyCode(key)); }
void GameHarness::keyUp(std::string_view key) { session_->keyUp(keyCode(key)); }
void GameHarness::press(std::string_view name) { session_->press(button(name)); }
void GameHarness::release(std::string_view name) { session_->release(button(name)); }

GameHarness::Outcome GameHarness::click(std::string_view handler) {
    Outcome out;
    out.ok = session_->click(handler, out.reason);
    return out;
}

GameHarness::Outcome GameHarness::set(std::string_view target, std::string_view value) {
    Outcome out;
    out.ok = session_->set(target, value, out.reason);
    return out;
}

SceneObject& GameHarness::object(std::string_view name) {
    SceneObject* obj = scene().find(name);
    if (!obj) throw std::runtime_error("no scene object named \"" + std::string(name) + "\"");
    return *obj;
}

nlohmann::ordered_json GameHarness::dumpJson() { return session_->snapshot(); }

}  // namespace lm
