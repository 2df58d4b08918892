/*
 * Plays the game without a window for the soak tests and reports the first rule that breaks. A
 * PlaySession owns a session with its own data directory and a clock that moves only with its
 * frames, so a seed can be played again. RunPlayer and RandomPlayer act once before a frame and
 * send their input through a ScriptRecorder, which writes it down as a script with times. After
 * the frame, FrameRules looks over the scene and the saved balances. An empty string means that
 * all is well; otherwise failureReport saves the script and gives the command that replays it.
 */
#include "soak/play_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "course/object_pooler.h"
#include "platform/body2d.h"
#include "platform/prefs_store.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

#if __has_include("app/autoplay.h")
// Set by whether the header can be found, so the soak code also builds where the built-in player
// is left out. Code that names AutoPlayer has to stay inside this condition.
#define LM_AUTOPLAY_BUILT 1
#include "app/autoplay.h"
#else
#define LM_AUTOPLAY_BUILT 0
#endif

namespace lm::soak {

namespace fs = std::filesystem;

bool autoplayBuilt() { return LM_AUTOPLAY_BUILT != 0; }

namespace {
// Null when the scene has no such object; callers test for it before reading the player.
PlayerController* findPlayer(Session& s) {
    SceneObject* o = s.scene().find("PlayerController");
    return o ? o->get<PlayerController>() : nullptr;
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

// ---------------------------------------------------------------- PlaySession

PlaySession::PlaySession(uint64_t seed, bool autoplay, bool firstLaunch)
    : seed_(seed), autoplay_(autoplay && autoplayBuilt()), dir_("lollimere-soak"), clock_(true, 60) {
    // Written and flushed before the session is made, since the session reads the same data
    // directory. The block closes this store before the other one opens.
    if (!firstLaunch) {
        PrefsStore store(dir_.path() / "data");
        GameHarness::markFirstLaunchDone(store);
        store.flush();
    }
    // A fixed date and boot time keep the real day out of the run, so the same seed meets the same
    // clock.
    clock_.setLocal(2025, 6, 1, 9, 30, 0);
    clock_.setBootMillis(7200000);
    SessionConfig config;
    config.headless = true;
    config.dataDir = dir_.path() / "data";
    config.seed = seed;
    config.autoplay = autoplay_;
    config.assetDir = LOLLIMERE_ASSET_DIR;
    // The session keeps using this clock through the pointer, so the clock has to outlive it.
    config.clock = &clock_;
    config.keepSounds = false;
    session_ = std::make_unique<Session>(std::move(config));
}

// Ends the session first, while the clock and the data directory it works with still exist.
PlaySession::~PlaySession() { session_.reset(); }

void PlaySession::frame() {
    session_->frame();
    ++frames_;
    // The clock takes whole milliseconds, so the fraction is carried to the next frame. With
    // frames of 16.6 ms the first moves the clock by 16 and leaves 0.6; the second has 17.2, moves
    // it by 17 and leaves 0.2. Without the carry the clock would fall behind the game's time.
    clockDebtMs_ += Session::kHeadlessFrameTime * 1000.0;
    const auto whole = int64_t(clockDebtMs_);
    clock_.advanceMillis(whole);
    clockDebtMs_ -= double(whole);
}

// ---------------------------------------------------------------- ScriptRecorder

void ScriptRecorder::line(std::string_view verb, std::string_view arg) {
    // One line is the session's time, the verb and its argument, such as "1.5000 key down C". Four
    // decimals are fine enough to tell neighbouring frames apart.
    char time[32];
    std::snprintf(time, sizeof time, "%.4f", session_.elapsed());
    script_ += time;
    script_ += ' ';
    script_ += verb;
    script_ += ' ';
    script_ += arg;
    script_ += '\n';
}

namespace {
int32_t keyCode(std::string_view name) {
    auto code = keyCodeFromName(name);
    // A misspelt name stops the run here instead of passing as input that does nothing;
    // playRandomly turns the exception into a failure report.
    if (!code) throw std::invalid_argument("unknown key " + std::string(name));
    return *code;
}
VirtualButton button(std::string_view name) {
    auto b = virtualButtonFromName(name);
    if (!b) throw std::invalid_argument("unknown button " + std::string(name));
    return *b;
}
}  // namespace

void ScriptRecorder::keyDown(std::string_view key) {
    // The name is resolved before the line is written, so an unknown key leaves no trace in the
    // script. No frame passes between the two calls, so the line carries the time of the press.
    session_.keyDown(keyCode(key));
    line("key down", key);
}

void ScriptRecorder::keyUp(std::string_view key) {
    session_.keyUp(keyCode(key));
    line("key up", key);
}

void ScriptRecorder::press(std::string_view button) {
    // Qualified because the parameter of the same name hides the function.
    session_.press(soak::button(button));
    line("press", button);
}

void ScriptRecorder::release(std::string_view button) {
    session_.release(soak::button(button));
    line("release", button);
}

bool ScriptRecorder::click(std::string_view handler) {
    std::string reason;
    // A refused click is left out of the script, and the caller learns of it from the result,
    // which lets RunPlayer try its next door.
    if (!session_.click(handler, reason)) return false;
    line("click", handler);
    return true;
}

void ScriptRecorder::set(std::string_view target, std::string_view value) {
    std::string reason;
    session_.set(target, value, reason);
    line("set", std::string(target) + " " + std::string(value));
}

fs::path ScriptRecorder::save(std::string_view name) const {
    // Kept in the system's temporary directory, apart from the session's own. A later failure
    // under the same name replaces the file.
    fs::path dir = fs::temp_directory_path() / "lollimere-soak-failures";
    fs::create_directories(dir);
    fs::path file = dir / (std::string(name) + ".txt");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << script_;
    return file;
}

// ---------------------------------------------------------------- RunPlayer

namespace {
// Tried in this order: the title's run button first, then the one in the shop before a run.
constexpr const char* kDoors[] = {"MainMenu.runButton", "ShopRunManager.runBtn"};
constexpr int64_t kDoorEvery = 20;
constexpr int64_t kJumpEvery = 54;
// Frames a run goes on before the built-in player lets go: the first run long enough for the
// course to reach its hardest, the others short, for many ends of runs.
constexpr int64_t kFirstRunFrames = 25 * 60 * 60, kLaterRunFrames = 3 * 60 * 60;
constexpr int64_t kHold = 4;

// Click targets of the usable buttons on screen now (virtual buttons left out: they are held, not
// clicked), with the argument of a button that has one.
void clickableHandlers(Scene& scene, std::vector<std::string>& out) {
    // Emptied first, so a caller can pass the same vector again and again. The order is the
    // scene's, so the same scene and the same draw give the same button.
    out.clear();
    for (UiButton* b : scene.all<UiButton>())
        if (b->active() && b->interactable() && !b->virtualButton && !b->onClick.handler.empty())
            out.push_back(b->onClick.target());
}
}  // namespace

RunPlayer::RunPlayer(PlaySession& game, ScriptRecorder& recorder)
    : session_(game.session()),
      rec_(recorder),
      jumps_(!game.autoplay()),
      player_(findPlayer(game.session())),
      rng_(game.seed()) {}

// To be called once before each frame: beats, holds and idle time are all counted in calls.
void RunPlayer::act() {
    const int64_t f = frame_++;
    const bool running = player_ && player_->runningSG();
    // Counts a run on the frame it begins, when running turns from false to true.
    if (running && !wasRunning_) ++runs_;
    wasRunning_ = running;
    if (running) {
        idleFrames_ = 0;
        // The built-in player rarely dies: after a while of a run it lets go of the controls for
        // 40 s, so that an hour holds deaths, revivals, ends of runs and new runs.
        if (++runFrames_ == (runs_ == 1 ? kFirstRunFrames : kLaterRunFrames) && !jumps_)
            rec_.set("AutoPlayer.handsOffSeconds", "40");
        if (!jumps_) return;
        // A jump at every beat, and a double jump after every other one.
        const int64_t t = f % kJumpEvery;
        // Beats count from the player's first frame, not from the start of a run. With 54 frames
        // to a beat, presses fall at 0, 54, 72, 108, 162 and 180: the odd beats get a second one
        // 18 frames later. The hold of 4 frames is over by then, so the second is a press of its
        // own.
        if ((t == 0 || ((f / kJumpEvery) % 2 == 1 && t == 18)) && !holding_) {
            rec_.keyDown("C");
            holding_ = true;
            releaseAt_ = f + kHold;
        }
        // At or after the due frame, not exactly on it: a run may end with the key down, and the
        // due frame may pass while no run is on.
        if (holding_ && f >= releaseAt_) {
            rec_.keyUp("C");
            holding_ = false;
        }
        return;
    }
    runFrames_ = 0;
    // The longest stretch without a run, kept over the whole session, shows whether the player got
    // stuck between runs.
    longestIdle_ = std::max(longestIdle_, ++idleFrames_);
    // The game's own player takes the screens between runs.
    if (!jumps_ || idleFrames_ % kDoorEvery != 0) return;
    for (const char* door : kDoors)
        if (rec_.click(door)) return;
    // Somewhere else (the end of a run, a side screen): a usable button drawn at random, every
    // few tries, until the doors into a run come back.
    if ((idleFrames_ / kDoorEvery) % 3 != 0) return;
    // Reached at every third try only: with a try every 20 idle frames, the doors are tried at 20,
    // 40 and 60, and a random button at 60 if both refused.
    std::vector<std::string> handlers;
    clickableHandlers(session_.scene(), handlers);
    if (handlers.empty()) return;
    // The upper bound is the last index, so the list must not be empty here. The draw comes from
    // the session's seed and repeats with it.
    rec_.click(handlers[std::uniform_int_distribution<size_t>(0, handlers.size() - 1)(rng_)]);
}

// ---------------------------------------------------------------- RandomPlayer

namespace {
// Names must be ones the session knows, or the press throws. The draw picks by position, so adding
// or reordering entries changes what a seed plays.
constexpr const char* kKeys[] = {"C", "X", "D", "F", "V", "Escape", "Space", "Return", "Left", "Right"};
constexpr const char* kButtons[] = {"Jump", "Drop", "Dash", "Parachute"};
}  // namespace

RandomPlayer::RandomPlayer(Session& session, ScriptRecorder& recorder, uint64_t seed)
    : session_(session), rec_(recorder), rng_(seed * 0x9E3779B97F4A7C15ull + 1) {}

void RandomPlayer::act() {
    // Releases come before new presses, so a key that is due now can be drawn again in the same
    // call.
    const int64_t f = frame_++;
    // Let go of what is due.
    for (size_t i = 0; i < held_.size();) {
        if (held_[i].until > f) {
            ++i;
            continue;
        }
        if (held_[i].button)
            rec_.release(held_[i].name);
        else
            rec_.keyUp(held_[i].name);
        // The next entry moves into this place, so the index stays where it is.
        held_.erase(held_.begin() + std::ptrdiff_t(i));
    }
    std::uniform_real_distribution<double> chance(0, 1);
    // At least one frame, so that the game sees the key down before it is let go.
    std::uniform_int_distribution<int64_t> holdFor(1, 40);
    // Keeps a held name from being pressed twice, which would leave two releases for one press.
    // Keys and buttons share the list and have no name in common.
    auto isHeld = [&](std::string_view name) {
        for (const Held& h : held_)
            if (h.name == name) return true;
        return false;
    };
    // At 60 frames a second this tries a key about 3.6 times a second; the buttons and the clicks
    // below come to about 3 each.
    if (chance(rng_) < 0.06) {
        const char* key = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng_)];
        if (!isHeld(key)) {
            rec_.keyDown(key);
            held_.push_back({key, false, f + holdFor(rng_)});
        }
    }
    if (chance(rng_) < 0.05) {
        const char* b = kButtons[std::uniform_int_distribution<size_t>(0, std::size(kButtons) - 1)(rng_)];
        if (!isHeld(b)) {
            rec_.press(b);
            held_.push_back({b, true, f + holdFor(rng_)});
        }
    }
    if (chance(rng_) < 0.05) {
        // Collected anew for each click, since the screen may have changed since the last one.
        clickableHandlers(session_.scene(), handlers_);
        if (!handlers_.empty() &&
            rec_.click(handlers_[std::uniform_int_distribution<size_t>(0, handlers_.size() - 1)(rng_)]))
            ++clicks_;
    }
}

// ---------------------------------------------------------------- FrameRules

namespace {
// Visits every field of a component and keeps the first broken rule: numbers finite, balances
// (fields named total...) never negative.
class FieldRules final : public Fields {
public:
    std::string broken;
    // Must be set before the component's fields are visited, because the message takes the type
    // and object names from it.
    const Component* component = nullptr;

    void visit(const char* name, bool&, int) override { (void)name; }
    // Whole numbers are finite by nature, so only the sign of a balance is looked at.
    void visit(const char* name, int& v, int) override { balance(name, double(v)); }
    void visit(const char* name, int64_t& v, int) override { balance(name, double(v)); }
    void visit(const char* name, float& v, int) override { real(name, double(v)); }
    void visit(const char* name, double& v, int) override { real(name, v); }
    void visit(const char*, std::string&, int) override {}
    void visit(const char* name, Vec3& v, int) override {
        real(name, double(v.x));
        real(name, double(v.y));
        real(name, double(v.z));
    }
    void visit(const char* name, Color& v, int) override {
        real(name, double(v.r));
        real(name, double(v.g));
        real(name, double(v.b));
        real(name, double(v.a));
    }
    void visit(const char*, std::vector<bool>&, int) override {}
    void visit(const char* name, std::vector<int>& v, int) override {
        for (int x : v) balance(name, double(x));
    }
    void visit(const char* name, std::vector<float>& v, int) override {
        for (float x : v) real(name, double(x));
    }
    void visit(const char*, std::vector<std::string>&, int) override {}
    void visitFixed(const char*, bool*, size_t, int) override {}
    void visitFixed(const char* name, int* v, size_t n, int) override {
        for (size_t i = 0; i < n; ++i) balance(name, double(v[i]));
    }
    void visitFixed(const char* name, float* v, size_t n, int) override {
        for (size_t i = 0; i < n; ++i) real(name, double(v[i]));
    }
    void visitRef(const char*, const SceneObject*) override {}
    void visitRefs(const char*, const SceneObject* const*, size_t) override {}
    void visitComponentRef(const char*, const Component*) override {}
    void visitComponentRefs(const char*, const Component* const*, size_t) override {}

private:
    void fail(const char* name, std::string what) {
        // The first finding stays; later ones in the same visit do not replace it. A total of
        // minus infinity is thus reported as not finite, not as negative.
        if (!broken.empty()) return;
        broken = std::string(component->typeName()) + "." + name + " on " + component->object().name() + " " + what;
    }
    void real(const char* name, double v) {
        if (!std::isfinite(v)) fail(name, "is not a finite number");
        balance(name, v);
    }
    void balance(const char* name, double v) {
        // Goes by the first five letters of the name, in lower case: totalCoinCountSG at -5 is
        // reported, while another field may be negative. A new balance is covered if its name
        // starts the same way.
        if (v < 0 && std::string_view(name).substr(0, 5) == "total") fail(name, "is negative: " + number(v));
    }
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr const char* kSavedBalances[] = {keys::totalCoinCount, keys::totalGemCount, keys::totalTaffyCount};
}  // namespace

// The player is looked up once, so the scene must already hold it when the rules are made; without
// one the checks of health and energy are skipped.
FrameRules::FrameRules(Session& session) : session_(session), player_(findPlayer(session)) {}

size_t FrameRules::objectsMade() const { return session_.scene().objects().size(); }

size_t FrameRules::pooledCopies() const {
    size_t n = 0;
    for (const auto& o : session_.scene().objects())
        if (o->pooledCopy) ++n;
    return n;
}

// Returns at the first broken rule. The bars come first because their messages say more than a
// field's name would.
std::string FrameRules::check() {
    Scene& scene = session_.scene();
    if (player_) {
        const PlayerController& p = *player_;
        // Written as a negated range because a comparison with NaN is false: a health that is not
        // a number fails here too, which "below 0 or above full" would let through.
        if (!(p.currentHealth >= 0 && p.currentHealth <= p.playerFullHealth))
            return "health " + number(p.currentHealth) + " is outside 0.." + number(p.playerFullHealth);
        if (!(p.currentEnergy >= 0 && p.currentEnergy <= p.playerFullEnergy))
            return "energy " + number(p.currentEnergy) + " is outside 0.." + number(p.playerFullEnergy);
    }
    FieldRules rules;
    for (const auto& o : scene.objects()) {
        // Positions matter for active objects only, but the fields of inactive ones are still
        // visited below.
        if (o->active() && !finite(o->position())) return "object " + o->name() + " is at a non-finite position";
        for (const auto& c : o->components()) {
            // A component without a type name is passed over; the message could not name it.
            if (!c->typeName()) continue;
            rules.component = c.get();
            c->fields(rules);
            if (!rules.broken.empty()) return rules.broken;
        }
    }
    for (const Body2D* b : scene.all<Body2D>())
        if (b->active() && !(std::isfinite(b->velocity().x) && std::isfinite(b->velocity().y)))
            return "the body of " + b->object().name() + " has a non-finite velocity";
    for (const char* key : kSavedBalances) {
        auto e = session_.prefs().entry(key);
        // A balance not saved yet, or stored as text, is not judged.
        if (!e || e->kind == PrefsStore::Kind::Text) continue;
        const double v = std::strtod(e->value.c_str(), nullptr);
        // The negated form also catches a stored value that reads as NaN.
        if (!(v >= 0)) return std::string("saved balance ") + key + " is " + e->value;
    }
    for (const ObjectPooler* p : scene.all<ObjectPooler>())
        if (p->pooledObjects.size() > kMaxPoolSize)
            return "pool " + p->object().name() + " holds " + std::to_string(p->pooledObjects.size()) + " copies";
    for (const ObjectsPooler* p : scene.all<ObjectsPooler>())
        if (size_t(p->totalSize()) > kMaxPoolSize)
            return "pool " + p->object().name() + " holds " + std::to_string(p->totalSize()) + " copies";
    // Also catches objects piling up outside the pools during a long session, which the pool
    // limits above would miss.
    if (scene.objects().size() > kMaxObjects)
        return "the scene has made " + std::to_string(scene.objects().size()) + " objects";
    return {};
}

std::string playRandomly(uint64_t seed, double seconds, int* clicks) {
    PlaySession game(seed);
    ScriptRecorder rec(game.session());
    RandomPlayer monkey(game.session(), rec, seed);
    FrameRules rules(game.session());
    // Seconds become frames at 60 a second: 30 seconds are 1800 frames.
    const auto frames = int64_t(seconds * 60);
    try {
        while (game.frames() < frames && !game.session().finished()) {
            // Input, frame, check: a broken rule is found right after the frame that caused it,
            // and the script ends with the input that led there.
            monkey.act();
            game.frame();
            if (std::string broken = rules.check(); !broken.empty()) return failureReport(game, rec, broken);
        }
    } catch (const std::exception& e) {
        // An exception from the player, the game or the rules becomes a report with its replay,
        // like a broken rule.
        return failureReport(game, rec, std::string("exception: ") + e.what());
    }
    // Filled in only when the run ends without a finding; pass null if the count is not wanted.
    if (clicks) *clicks = monkey.clicks();
    return {};
}

std::string autoplaySummary(Session& session) {
#if LM_AUTOPLAY_BUILT
    for (const AutoPlayer* a : session.scene().all<AutoPlayer>()) {
        std::ostringstream out;
        out << "autoplay: " << a->runsStarted << " runs started, " << a->runsEnded << " ended, " << a->deaths
            << " deaths, " << a->revives << " revives, " << a->hazardHits << " hazard hits, " << a->courseFalls
            << " falls out of the course, " << a->boostsBought << " boosts bought, longest run "
            << a->longestRunSeconds << " s";
        // Returns from the first pass, so one built-in player is described; with none in the scene
        // the loop falls through to the last line.
        return out.str();
    }
#else
    (void)session;
#endif
    return "autoplay: not in control";
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    // The first two numbers of statm are total and resident size in pages. With pages of 4096
    // bytes, 25600 resident pages make 100 MB. If the file cannot be read the result is 0.
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string failureReport(const PlaySession& game, const ScriptRecorder& rec, std::string_view what) {
    // Named by the seed, so a repeated failure of one seed keeps a single script.
    const std::string name = "seed-" + std::to_string(game.seed());
    const fs::path script = rec.save(name);
    std::ostringstream out;
    out << "seed " << game.seed() << ", frame " << game.frames() << " (" << double(game.frames()) / 60.0
        << " s): " << what << "\n"
        << "replay: lollimere --headless --data-dir $(mktemp -d) --seed " << game.seed() << " --frames "
        << game.frames() << (game.autoplay() ? " --autoplay" : "") << " --script " << script.string() << " --dump -\n";
    // A script of up to 200 lines is printed in the report as well; a longer one is left to the
    // saved file, so that it does not bury the message.
    if (std::count(rec.script().begin(), rec.script().end(), '\n') <= 200)
        out << "script:\n" << rec.script();
    return out.str();
}

}  // namespace lm::soak
