#include "app/session.h"

#include "platform/audio.h"
#include "platform/crash_reporting.h"
#include "platform/desktop_rewarded_ad.h"
#include "platform/scripted_rewarded_ad.h"
#include "platform/ui_canvas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <random>
#include <thread>

#include "app/scene_data.h"
#include "app/text_parse.h"
#include "core/clock_helpers.h"
#include "platform/click_service.h"
#include "platform/clock.h"
#include "platform/physics.h"
#include "platform/prefs_store.h"
#include "platform/presentation.h"
#include "platform/scene.h"
#include "platform/sound_journal.h"
#include "platform/system.h"

namespace lm {

using nlohmann::ordered_json;

namespace {
constexpr double kTimeEpsilon = 1e-9;

uint64_t freshSeed() {
    std::random_device rd;
    return (uint64_t(rd()) << 32) ^ uint64_t(rd());
}

// "a.b.c" into its parts.
std::vector<std::string_view> splitDots(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == '.') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}
}  // namespace

Session::Session(SessionConfig config) : config_(std::move(config)) {
    seed_ = config_.seed ? *config_.seed : freshSeed();
    if (config_.dataDir.empty()) config_.dataDir = PrefsStore::defaultDataDir();
    if (config_.sceneDataDir.empty()) config_.sceneDataDir = config_.assetDir / "scene";

    if (config_.clock) {
        clock_ = config_.clock;
        settable_ = dynamic_cast<SettableClock*>(clock_);
    } else if (config_.headless || config_.settableClock) {
        // Headless sessions read a clock of their own so that a dump repeats exactly.
        const SessionConfig::SettableClockStart start = config_.settableClock.value_or(SessionConfig::SettableClockStart{});
        auto own = std::make_unique<SettableClock>(start.bootMs.has_value());
        if (start.bootMs) own->setBootMillis(*start.bootMs);
        if (start.wall || config_.headless) {
            const CivilTime t = start.wall.value_or(SessionConfig::kDefaultWallClock);
            own->setLocal(t.year, t.month, t.day, t.hour, t.minute, t.second);
        } else {
            // Windowed: from the machine's local time now, as the wall clock reads it.
            own->setEpochMillis(timeSystemMillis(SystemClock()));
        }
        settable_ = own.get();
        ownClock_ = std::move(own);
        clock_ = ownClock_.get();
    } else {
        ownClock_ = std::make_unique<SystemClock>();
        clock_ = ownClock_.get();
    }
    if (config_.headless)
        system_ = std::make_unique<RecordingSystem>(config_.devEnvironment);
    else
        system_ = std::make_unique<DesktopSystem>(config_.devEnvironment);
    prefs_ = std::make_unique<PrefsStore>(config_.dataDir, config_.log ? *config_.log : std::cerr);
    // A window's frames do not wait for the disk: commits are made on the store's own thread.
    // Headless sessions commit at once, so that what a test or a dump reads is in the file.
    if (!config_.headless) prefs_->backgroundCommits(true);

    scene_ = std::make_unique<Scene>();
    physics_ = std::make_unique<PhysicsWorld>();
    scene_->addSubsystem(physics_.get());
    scene_->provide<PrefsStore>(prefs_.get());
    scene_->provide<Clock>(clock_);
    scene_->provide<System>(system_.get());
    scene_->provide<PhysicsWorld>(physics_.get());
    scene_->random().reseed(seed_);

    PresentationOptions po;
    po.headless = config_.headless;
    po.assetDir = config_.assetDir;
    po.dataDir = config_.dataDir;
    po.fontPath = config_.fontPath;
    po.width = config_.width;
    po.height = config_.height;
    presentation_ = createPresentation(*scene_, po);
    scene_->provide<Presentation>(presentation_.get());
    canvas_ = std::make_unique<UiCanvas>(*scene_);
    if (!config_.fontPath.empty()) canvas_->setFontPath(config_.fontPath);
    audio_ = std::make_unique<AudioSystem>(*scene_, config_.headless ? AudioSystem::Output::Silent
                                                                     : AudioSystem::Output::Device);
    audio_->keepJournal(config_.keepSounds);
    presentation_->addLoadStep("sound", [this] { audio_->loadAll(config_.assetDir / "audio"); }, 3);
    if (config_.scriptedAds) {
        ads_ = std::make_unique<ScriptedRewardedAdSdk>(*scene_);
    } else {
        DesktopAdOptions adOptions;
        adOptions.closeWhenWatched = config_.autoplay;  // the built-in player cannot press the close button
        auto desktop = std::make_unique<DesktopRewardedAdSdk>(*scene_, adOptions, &canvas_->fonts());
        // While a video is up it takes the pointer; otherwise the events go on to the canvas.
        desktop->setNextPointerSink(canvas_.get());
        scene_->provide<PointerSink>(static_cast<PointerSink*>(desktop.get()));
        ads_ = std::move(desktop);
    }
    scene_->provide<RewardedAdSdk>(static_cast<RewardedAdSdk*>(ads_.get()));
    crash_ = createCrashReporting(config_.dataDir, LOLLIMERE_VERSION);
    scene_->provide<CrashReporting>(crash_.get());

    AssemblyContext context;
    context.assetDir = config_.assetDir;
    context.headless = config_.headless;
    context.devEnvironment = config_.devEnvironment;
    context.autoplay = config_.autoplay;
    if (config_.assemble)
        config_.assemble(*scene_, context);
    else
        assembleGameScene(*scene_, context);
    loadSceneData(*scene_, config_.sceneDataDir);
    presentation_->finishLoading();
    scene_->wakePending();

    dump_ = ordered_json::object();
    dump_["snapshots"] = ordered_json::array();
    taps_.reserve(16);
    sounds_.reserve(64);
}

Session::~Session() {
    // What goes below may let go of textures or speak to the window: the picture in flight first.
    if (presentation_) presentation_->finishPresenting();
    if (prefs_) prefs_->flush();
    // The ad stand-in draws as an overlay of the presentation's renderer and takes itself off it
    // when it goes, so it goes while the renderer is still there. The presentation goes next: it
    // may still speak to the scene while it shuts down. The scene's components then go while the
    // physics world they hold bodies in is still there.
    ads_.reset();
    presentation_.reset();
    canvas_.reset();
    audio_.reset();
    scene_.reset();
    crash_.reset();
    physics_.reset();
}

bool Session::flush() {
    prefs_->backgroundCommits(false);  // the result of every commit, not only of those queued
    return prefs_->flush();
}

void Session::kill() {
    prefs_->discardStaged();
    quit_ = killed_ = true;
}

void Session::setScript(Script script) {
    script_ = std::move(script);
    nextLine_ = 0;
}

bool Session::finished() const { return quit_ || windowClosed_ || system_->quitRequested(); }

double Session::elapsed() const {
    return config_.headless ? double(framesRun_) * kHeadlessFrameTime : scene_->time().unscaledTime;
}

void Session::frame() { frame(float(kHeadlessFrameTime)); }

void Session::frame(float unscaledDt) {
    if (finished()) return;
    const auto start = std::chrono::steady_clock::now();
    // The previous frame may still be on its way to the window on the present thread: this frame
    // draws into the same pixels, and its script lines and routines may let go of textures.
    presentation_->finishPresenting();
    // A tapped key goes up in the frame after the one that saw it go down.
    auto seen = std::remove_if(taps_.begin(), taps_.end(), [this](const Tap& t) {
        if (t.framesRunBefore >= framesRun_) return false;
        keyUp(t.key);
        return true;
    });
    taps_.erase(seen, taps_.end());
    runDueLines();
    if (finished()) return;
    if (!presentation_->pumpEvents()) {
        windowClosed_ = true;
        return;
    }
    if (crash_) crash_->pump();
    scene_->frame(unscaledDt);
    ++framesRun_;
    if (!config_.headless) presentation_->present();
    collectSounds();
    if (!config_.keepSounds) sounds_.clear();
    if (onFrameTimed) {
        FrameTiming t;
        t.start = start;
        const Presentation::PresentTiming& shown = presentation_->lastPresent();
        t.presentMs = shown.showMs;
        t.showWaitMs = shown.showWaitMs;
        t.busyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - shown.waitMs;
        onFrameTimed(t);
    }
}

void Session::run(const RunLimits& limits) {
    const bool scriptQuits = std::any_of(script_.commands.begin(), script_.commands.end(),
                                         [](const ScriptCommand& c) {
                                             return c.verb == ScriptCommand::Verb::Quit || c.verb == ScriptCommand::Verb::Kill;
                                         });
    auto more = [&] {
        if (finished()) return false;
        if (limits.frames) return framesRun_ < *limits.frames;
        if (limits.seconds) return elapsed() + kTimeEpsilon < *limits.seconds;
        if (config_.headless && !scriptQuits) return elapsed() + kTimeEpsilon < kDefaultHeadlessSeconds;
        return true;
    };
    if (config_.headless) {
        while (more()) frame();
    } else {
        using Steady = std::chrono::steady_clock;
        Steady::time_point last = Steady::now(), next = last;
        while (more()) {
            Steady::time_point now = Steady::now();
            frame(std::chrono::duration<float>(now - last).count());
            last = now;
            // Windows whose present() does not wait for the display are held to the target rate.
            int fps = scene_->time().targetFrameRate;
            if (fps <= 0) continue;
            auto period = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / fps));
            next += period;
            now = Steady::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > period)
                next = now;  // fell behind: do not rush to catch up
        }
    }
    // Lines due exactly at the end (a `dump` at the last second) still run.
    if (!finished()) runDueLines();
    presentation_->finishPresenting();  // the window is the caller's again
}

void Session::runDueLines() {
    while (nextLine_ < script_.commands.size() && !quit_) {
        const ScriptCommand& cmd = script_.commands[nextLine_];
        if (cmd.time > elapsed() + kTimeEpsilon) break;
        ++nextLine_;
        carryOut(cmd);
    }
}

void Session::carryOut(const ScriptCommand& cmd) {
    using V = ScriptCommand::Verb;
    std::string reason;
    switch (cmd.verb) {
        case V::KeyDown: keyDown(cmd.key); break;
        case V::KeyUp: keyUp(cmd.key); break;
        case V::Tap: tap(cmd.key); break;
        case V::Press: press(cmd.button); break;
        case V::Release: release(cmd.button); break;
        case V::Click:
            if (!click(cmd.target, reason)) refuse(cmd, reason);
            break;
        case V::Set:
            if (!set(cmd.target, cmd.value, reason)) refuse(cmd, reason);
            break;
        case V::Dump: dump_["snapshots"].push_back(snapshot()); break;
        case V::Screenshot:
            if (!screenshot(cmd.file, reason)) refuse(cmd, reason);
            break;
        case V::Quit: quit_ = true; break;
        case V::Kill: kill(); break;
        case V::Ad:
            if (!ad(cmd.adAction, cmd.value, reason)) refuse(cmd, reason);
            break;
        case V::ClockAdvance:
            if (!clockAdvance(cmd.seconds, reason)) refuse(cmd, reason);
            break;
        case V::ClockSet:
            if (!clockSet(cmd.clockTime, reason)) refuse(cmd, reason);
            break;
        case V::ClockReboot:
            if (!clockReboot(reason)) refuse(cmd, reason);
            break;
    }
}

bool Session::ad(const std::string& action, const std::string& value, std::string& reason) {
    if (action == "close") {
        if (!ads_->videoShowing()) return reason = "no video is showing", false;
        ads_->closeVideo();
        return true;
    }
    if (action == "fill") {
        auto* desktop = dynamic_cast<DesktopRewardedAdSdk*>(ads_.get());
        if (!desktop) return reason = "the scripted ad provider has no fill rate", false;
        auto rate = parseFiniteDouble(value);
        if (!rate) return reason = "not a number: " + value, false;
        try {
            desktop->setFillRate(float(*rate));
        } catch (const std::exception& e) {
            reason = e.what();
            return false;
        }
        return true;
    }
    auto* scripted = dynamic_cast<ScriptedRewardedAdSdk*>(ads_.get());
    if (!scripted) return reason = "ad script needs the scripted ad provider", false;
    return scripted->script(value, reason);
}

void Session::refuse(const ScriptCommand& cmd, std::string reason) {
    refused_.push_back({cmd.line, cmd.text, std::move(reason)});
}

void Session::keyDown(int32_t keyCode) { scene_->input().queueKey(keyCode, true); }
void Session::keyUp(int32_t keyCode) { scene_->input().queueKey(keyCode, false); }

void Session::tap(int32_t keyCode) {
    keyDown(keyCode);
    taps_.push_back({keyCode, framesRun_});
}

void Session::press(VirtualButton b) { scene_->input().queueButton(b, kDriverHolder, true); }
void Session::release(VirtualButton b) { scene_->input().queueButton(b, kDriverHolder, false); }

bool Session::click(std::string_view handler, std::string& reason) {
    if (ads_ && ads_->videoShowing()) {
        reason = "a video covers the screen";
        return false;
    }
    auto* clicks = scene_->service<ClickService>();
    if (!clicks) {
        reason = "the scene has no user interface to click";
        return false;
    }
    return clicks->click(handler, reason);
}

bool Session::set(std::string_view target, std::string_view value, std::string& reason) {
    std::vector<std::string_view> parts = splitDots(target);
    if (parts.size() < 2 || parts.size() > 3) {
        reason = "expected Object.field or Object.Class.field";
        return false;
    }
    const std::string objectName(parts.front());
    const std::string_view field = parts.back();
    SceneObject* obj = scene_->find(objectName);
    if (!obj) {
        reason = "no object " + quoteWord(objectName);
        return false;
    }
    std::vector<Component*> holders;
    bool classFound = false;
    for (const auto& c : obj->components()) {
        if (!c->typeName()) continue;
        if (parts.size() == 3 && parts[1] != c->typeName()) continue;
        classFound = true;
        if (componentHasField(*c, field)) holders.push_back(c.get());
    }
    if (parts.size() == 3 && !classFound) {
        reason = objectName + " has no component " + quoteWord(parts[1]);
        return false;
    }
    if (holders.empty()) {
        reason = objectName + " has no field " + quoteWord(field);
        return false;
    }
    if (holders.size() > 1) {
        reason = objectName + "." + std::string(field) + " is ambiguous; name the component (" + objectName + "." +
                 holders[0]->typeName() + "." + std::string(field) + ")";
        return false;
    }
    // The value is JSON where it reads as JSON (numbers, true/false, "text", [1, 2]) and plain text
    // otherwise; a text field also takes a value that happens to read as a number.
    ordered_json parsed = ordered_json::parse(value, nullptr, false);
    if (parsed.is_discarded()) parsed = std::string(value);
    if (setComponentField(*holders[0], field, parsed, reason)) return true;
    std::string asText;
    return !parsed.is_string() && setComponentField(*holders[0], field, ordered_json(std::string(value)), asText);
}

namespace {
constexpr const char* kNoSettableClock = "the session runs on the machine's clock; give --clock to set it";
}

bool Session::clockAdvance(double seconds, std::string& reason) {
    if (!settable_) return reason = kNoSettableClock, false;
    if (!(seconds >= 0) || seconds > kMaxClockAdvanceSeconds)
        return reason = "the clock moves forward by 0 to " + std::to_string(int64_t(kMaxClockAdvanceSeconds)) + " seconds", false;
    settable_->advanceMillis(std::llround(seconds * 1000));
    return true;
}

bool Session::clockSet(const CivilTime& t, std::string& reason) {
    if (!settable_) return reason = kNoSettableClock, false;
    settable_->setLocal(t.year, t.month, t.day, t.hour, t.minute, t.second);
    return true;
}

bool Session::clockReboot(std::string& reason) {
    if (!settable_) return reason = kNoSettableClock, false;
    settable_->reboot(0);
    return true;
}

bool Session::screenshot(const std::filesystem::path& file, std::string& error) {
    return presentation_->saveScreenshot(file, error);
}

void Session::collectSounds() {
    if (auto* journal = scene_->service<SoundJournal>()) journal->takePlayed(sounds_);
}

ordered_json Session::snapshot() {
    collectSounds();
    ordered_json snap = makeSnapshot(*scene_, elapsed(), sounds_, refused_);
    sounds_.clear();
    refused_.clear();
    return snap;
}

ordered_json Session::finishDump() {
    dump_["snapshots"].push_back(snapshot());
    return dump_;
}

}  // namespace lm
