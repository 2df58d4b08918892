// The session: when script lines run, what set and click do and refuse, and what the dump holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dump.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/click_service.h"
#include "platform/clock.h"
#include "platform/present_thread.h"
#include "platform/presentation.h"
#include "platform/sdl_presentation.h"
#include "platform/scene.h"
#include "platform/sound_journal.h"
#include "platform/system.h"
#include "support/game_harness.h"
#include "support/held_present.h"

namespace lm {
namespace {

using nlohmann::ordered_json;

// Stands in for the sound system in dumps. A test or a component puts names into played, and
// whoever takes them leaves the list empty, which is why a sound appears in one snapshot and not
// in the next.
class FakeJournal final : public SoundJournal {
public:
    std::vector<std::string> played;
    void takePlayed(std::vector<std::string>& out) override {
        // Appends to what the caller already has instead of replacing it.
        out.insert(out.end(), played.begin(), played.end());
        played.clear();
    }
};

// Answers clicks without any menus: one fixed handler is refused with a reason, the others are
// accepted and noted in order.
class FakeClicks final : public ClickService {
public:
    std::vector<std::string> clicked;
    bool click(std::string_view handler, std::string& reason) override {
        if (handler == "PauseMenu.resumeButton") {
            reason = "PauseMenu is hidden";
            return false;
        }
        // Reached only by accepted clicks, so clicked never lists the refused one.
        clicked.emplace_back(handler);
        return true;
    }
};

// Records on which frame keys and buttons change, and holds a field of every settable kind.
struct Probe : Component {
    const char* typeName() const override { return "Probe"; }
    // Frame numbers, with -1 for "not seen yet". The first frame is number 1, so -1 cannot be
    // mistaken for a real one.
    int64_t cDown = -1, cUp = -1, jumpDown = -1, jumpUp = -1;
    // Not exactly representable: widened to double it would print as 0.10000000149011612, so this
    // value shows whether the dump prints the float's own digits.
    float speed = 0.1f;
    int count = 0;
    bool flag = false;
    std::string label = "start";
    Vec3 target;
    std::vector<float> trail;
    std::vector<int> perLane{0, 0, 0};  // one entry per lane: its length is the component's own
    SceneObject* panel = nullptr;
    // Stays null, for the dump of a reference that points at nothing.
    SceneObject* nothing = nullptr;
    Component* peer = nullptr;
    FakeJournal* journal = nullptr;

    void fields(Fields& f) override {
        f("speed", speed);
        f("count", count);
        f("flag", flag);
        f("label", label);
        f("target", target);
        // AnyLength lifts the rule that a list keeps the length it has. The trail starts empty, so
        // without it a script could not put any entries in; perLane below has no such mark and
        // keeps its three.
        f("trail", trail, AnyLength);
        f("perLane", perLane);
        f("panel", panel);
        f("nothing", nothing);
        f("peer", peer);
    }
    // Each edge overwrites the frame noted before it, so a field holds the latest one. As the
    // session has carried out a frame's script lines by the time this runs, the number noted is
    // the frame in which the line took effect.
    void update(float) override {
        const Input& in = scene().input();
        const int64_t frame = scene().time().frameCount;
        const int32_t c = *keyCodeFromName("C");
        if (in.getKeyDown(c)) cDown = frame;
        if (in.getKeyUp(c)) cUp = frame;
        if (in.getButtonDown(VirtualButton::Jump)) jumpDown = frame;
        if (in.getButtonUp(VirtualButton::Jump)) jumpUp = frame;
        // A single sound on one frame, so a run has to reach frame 3 before a snapshot can contain
        // it.
        if (journal && frame == 3) journal->played.push_back("coin");
    }
};

// What a player sees of a widget.
struct Widget : Component {
    const char* typeName() const override { return "Widget"; }
    std::string text = "Paused";
    std::string sprite = "ui/panel";
    void fields(Fields& f) override { f("text", text); }
    // Hands out pointers to its own strings and not copies, so the info may be used only while the
    // widget exists and its strings stay in place.
    void widgetInfo(WidgetInfo& info) const override {
        info.text = &text;
        info.sprite = &sprite;
        info.fill = 0.5f;
        // A number here, which the dump turns into true.
        info.interactable = 1;
    }
};

// Takes its type name from the constructor, so that one object can carry two components with the
// same field under different names, A and B. That is the case in which Twins.value is ambiguous.
struct Twin : Component {
    // The pointer is kept, not the text, so the name must outlive the component; the string
    // literals used here do.
    const char* name;
    explicit Twin(const char* n) : name(n) {}
    const char* typeName() const override { return name; }
    float value = 0;
    void fields(Fields& f) override { f("value", value); }
};

// Gives no type name of its own. An object with nothing but such a component is left out of the
// dump.
struct EngineOnly : Component {};

class SessionTest : public ::testing::Test {
protected:
    // The scene gets bare pointers to the journal and, in one test, to clicks. Both are declared
    // before game, so they are destroyed after it and the scene never holds a pointer to something
    // already gone.
    FakeJournal journal;
    FakeClicks clicks;
    Probe* probe = nullptr;
    std::unique_ptr<GameHarness> game;

    void SetUp() override {
        HarnessOptions o;
        // Builds the scene in place of the game's own assembly. It stores the new Probe in the
        // fixture each time it runs, so probe refers to the scene built last.
        o.assemble = [this](Scene& scene, const AssemblyContext&) {
            scene.provide<SoundJournal>(&journal);
            SceneObject& panel = scene.create("Panel");
            panel.add<Widget>();
            // Hidden so that the dump has an object with "active": false, both on its own and
            // where Probe refers to it.
            panel.hide();
            SceneObject& p = scene.create("Probe");
            p.setPosition({1.5f, -2, 0});
            probe = p.add<Probe>();
            probe->panel = &panel;
            // A reference to a component, beside the reference to the object above; the dump shows
            // the two differently.
            probe->peer = panel.get<Widget>();
            probe->journal = &journal;
            SceneObject& twins = scene.create("Twins");
            twins.add<Twin>("A");
            twins.add<Twin>("B");
            scene.create("Engine").add<EngineOnly>();
            SceneObject& copy = scene.create("Probe 1");
            // Neither this object nor Inside below it may appear in a dump, although both have
            // components with names.
            copy.pooledCopy = true;
            copy.add<Probe>();
            scene.create("Inside", &copy).add<Widget>();
        };
        game = std::make_unique<GameHarness>(o);
    }

    // Replaces the script and runs on from wherever the session stands. Time is not set back, so a
    // second call counts its limits and its lines' times from the session's start.
    void runScript(const std::string& text, RunLimits limits = {}) {
        game->session().setScript(parseScript(text, "s.txt"));
        game->session().run(limits);
    }
};

TEST_F(SessionTest, ALineRunsAtTheStartOfTheFirstFrameAtOrAfterItsTime) {
    // Frame n starts at (n - 1) / 60 s.
    runScript(
        "0.5 key down C\n"
        "0.51 key up C\n"
        "0.25 press Jump\n"
        "0.3 release Jump\n",
        {.frames = 40, .seconds = {}});
    // The line for 0.5 s falls exactly on the start of frame 31, at 30 / 60. For 0.51 s that frame
    // starts too early and the next, at 31 / 60 or about 0.517, is the first that is late enough,
    // hence 32. By the same count 0.25 s gives frame 16 and 0.3 s frame 19.
    EXPECT_EQ(probe->cDown, 31);
    EXPECT_EQ(probe->cUp, 32);
    EXPECT_EQ(probe->jumpDown, 16);
    EXPECT_EQ(probe->jumpUp, 19);
}

TEST_F(SessionTest, ATapIsDownForOneFrame) {
    runScript("1 tap C\n", {.frames = 70, .seconds = {}});
    EXPECT_EQ(probe->cDown, 61);
    EXPECT_EQ(probe->cUp, 62);

    // The same from a test between frames.
    game->tap("C");
    game->frames(1);
    EXPECT_EQ(probe->cDown, 71);
    EXPECT_TRUE(game->scene().input().getKey(*keyCodeFromName("C")));
    game->frames(1);
    EXPECT_EQ(probe->cUp, 72);
}

TEST_F(SessionTest, SessionsEndAtTheLimitAQuitLineOrAfterTenSecondsHeadless) {
    runScript("", {.frames = {}, .seconds = 0.5});
    EXPECT_EQ(game->scene().time().frameCount, 30);
    runScript("", {.frames = 45, .seconds = {}});
    // The limit is the session's total and not an addition: 30 frames had run already, so this
    // call adds 15.
    EXPECT_EQ(game->scene().time().frameCount, 45);
    runScript("", {});
    // With neither limit nor quit line a headless run stops at 10 s, which is 600 frames at 60 a
    // second.
    EXPECT_EQ(game->scene().time().frameCount, 600);
    EXPECT_DOUBLE_EQ(game->session().elapsed(), 10);

    game->relaunch();
    runScript("1 quit\n", {});
    EXPECT_TRUE(game->session().finished());
    // The quit line is due at 1 s, the start of frame 61, and ends the session before that frame
    // is counted.
    EXPECT_EQ(game->scene().time().frameCount, 60);
    game->frames(5);  // a finished session runs no more frames
    EXPECT_EQ(game->scene().time().frameCount, 60);

    game->relaunch();
    // Asked to quit before the run begins, the session runs no frame at all.
    game->session().system().quit();
    runScript("", {});
    EXPECT_EQ(game->scene().time().frameCount, 0);
}

TEST_F(SessionTest, SetWritesFieldsByNameAndRefusesWhatItCannotDo) {
    runScript(
        "0 set Probe.speed 2.5\n"
        "0 set Probe.flag true\n"
        "0 set Probe.label 100\n"
        "0 set Probe.Probe.count 7\n"
        "0 set Probe.target [1, 2, 3]\n"
        "0 set Probe.trail [0.5, 1]\n"
        "0 set Twins.B.value 4\n"
        "0.1 set Probe.label \"sweet # candy\"\n"
        "0.1 set Nobody.speed 1\n"
        "0.1 set Probe.nothingHere 1\n"
        "0.1 set Probe.speed fast\n"
        "0.1 set Probe.flag 1\n"
        "0.1 set Probe.panel Engine\n"
        "0.1 set Probe.Widget.speed 1\n"
        "0.1 set Twins.value 1\n"
        "0.1 set Probe.perLane [1, 2]\n"
        "0.1 set Probe.perLane [4, 5, 6]\n",
        {.frames = 10, .seconds = {}});
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->label, "sweet # candy");
    EXPECT_EQ(probe->count, 7);
    EXPECT_EQ(probe->target, Vec3(1, 2, 3));
    EXPECT_EQ(probe->trail, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(probe->perLane, (std::vector<int>{4, 5, 6}));

    ordered_json snap = game->dumpJson();
    EXPECT_FLOAT_EQ(snap["objects"]["Twins"]["B"]["value"].get<float>(), 4);
    const ordered_json expected = ordered_json::parse(R"J([
        {"line": 9, "command": "0.1 set Nobody.speed 1", "reason": "no object \"Nobody\""},
        {"line": 10, "command": "0.1 set Probe.nothingHere 1", "reason": "Probe has no field \"nothingHere\""},
        {"line": 11, "command": "0.1 set Probe.speed fast", "reason": "speed: expected a number, got \"fast\""},
        {"line": 12, "command": "0.1 set Probe.flag 1", "reason": "flag: expected true or false, got 1"},
        {"line": 13, "command": "0.1 set Probe.panel Engine",
         "reason": "panel: is a reference to a scene object, set by the scene's assembly"},
        {"line": 14, "command": "0.1 set Probe.Widget.speed 1", "reason": "Probe has no component \"Widget\""},
        {"line": 15, "command": "0.1 set Twins.value 1",
         "reason": "Twins.value is ambiguous; name the component (Twins.A.value)"},
        {"line": 16, "command": "0.1 set Probe.perLane [1, 2]",
         "reason": "perLane: expected a list of exactly 3 entries, the length it has, got [1,2]"}
    ])J");
    EXPECT_EQ(snap["refused"], expected) << snap["refused"].dump(1);
    // Refusals are reported once.
    EXPECT_EQ(game->dumpJson()["refused"], ordered_json::array());
}

TEST_F(SessionTest, ClicksGoThroughTheUserInterface) {
    // Provided after the scene was assembled, which is enough because the service is looked up
    // when a click happens.
    game->scene().provide<ClickService>(&clicks);
    runScript("0 click MainMenu.runButton\n0 click PauseMenu.resumeButton\n", {.frames = 1, .seconds = {}});
    EXPECT_EQ(clicks.clicked, (std::vector<std::string>{"MainMenu.runButton"}));
    ordered_json refused = game->dumpJson()["refused"];
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["line"], 2);
    EXPECT_EQ(refused[0]["reason"], "PauseMenu is hidden");

    // A click made directly by a test gives its refusal as the return value, which reads as false
    // and carries the same reason a script line would get.
    GameHarness::Outcome out = game->click("PauseMenu.resumeButton");
    EXPECT_FALSE(out);
    EXPECT_EQ(out.reason, "PauseMenu is hidden");
    EXPECT_TRUE(game->click("ShopMenu.exitButton"));

    // Takes the service away again; a click is then refused with a reason and does not crash.
    game->scene().provide<ClickService>(nullptr);
    out = game->click("MainMenu.runButton");
    EXPECT_FALSE(out);
    EXPECT_EQ(out.reason, "the scene has no user interface to click");
}

TEST_F(SessionTest, ClockVerbsMoveTheSettableClock) {
    // The harness clock: 2025-03-14 10:00 local, boot clock at one hour.
    SettableClock& clock = game->clock();
    clock.setHasBootClock(true);
    const int64_t wall0 = clock.now().epochMillis;
    // The steps build on one another, while both columns are totals: wallMs counts from the
    // harness's start time, bootMs from the machine's boot. From 10:00 to 07:00 the next day is 21
    // hours, and 09:00:30 on the first day is one hour less 30 seconds before the start.
    struct Step {
        const char* line;
        int64_t wallMs;  // since the start
        int64_t bootMs;
    } steps[] = {
        {"clock advance 90.5", 90500, 3600000 + 90500},  // time passes: both move
        {"clock set 2025-03-15T07:00", 21 * 3600000, 3600000 + 90500},  // the user sets the date: the wall only
        {"clock reboot", 21 * 3600000, 0},  // the machine restarts: the boot clock from zero
        {"clock advance 60", 21 * 3600000 + 60000, 60000},
        {"clock set 2025-03-14T09:00:30", -3600000 + 30000, 60000},  // back before the start
    };
    for (const Step& st : steps) {
        // Each script's line is for time 0, which is already past from the second step on; such a
        // line is still carried out. The frames run here add nothing to either clock, so the
        // expected values contain no sixtieths of a second.
        runScript(std::string("0 ") + st.line + "\n", {.frames = 0, .seconds = {}});
        game->frames(1);
        EXPECT_EQ(clock.now().epochMillis - wall0, st.wallMs) << st.line;
        EXPECT_EQ(clock.bootMillis(), st.bootMs) << st.line;
    }
    EXPECT_TRUE(game->dumpJson()["refused"].empty());
}

TEST(SessionClock, AHeadlessSessionHasAFixedClockAndTheCommandLinesStart) {
    TempDir dir;
    // Builds a whole session for each start value and returns the wall time and the boot time it
    // begins with. The empty assembly needs no scene data, so a data folder that does not exist
    // will do.
    auto clockOf = [&](std::optional<SessionConfig::SettableClockStart> start) {
        SessionConfig config;
        config.headless = true;
        config.dataDir = dir.path() / "data";
        config.seed = 1;
        config.assetDir = LOLLIMERE_ASSET_DIR;
        config.sceneDataDir = dir.path() / "no-scene-data";
        config.assemble = [](Scene&, const AssemblyContext&) {};
        config.settableClock = start;
        Session session(std::move(config));
        const LocalDateTime t = session.clock().now();
        return std::make_pair(std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second},
                              session.clock().bootMillis());
    };
    // With no start given the session still has a fixed time, noon on 1 January 2026, and a boot
    // clock of one hour, 3600000 ms, so that runs do not depend on the day they are made.
    EXPECT_EQ(clockOf(std::nullopt), std::make_pair(std::vector<int>{2026, 1, 1, 12, 0, 0}, std::optional<int64_t>(3600000)));
    SessionConfig::SettableClockStart start;
    start.wall = CivilTime{2026, 3, 14, 23, 0, 0};
    start.bootMs = 5000;
    EXPECT_EQ(clockOf(start), std::make_pair(std::vector<int>{2026, 3, 14, 23, 0, 0}, std::optional<int64_t>(5000)));
    // A start without a boot time means that there is no boot clock. It does not fall back to the
    // hour used when no start is given.
    start.bootMs.reset();
    EXPECT_EQ(clockOf(start), std::make_pair(std::vector<int>{2026, 3, 14, 23, 0, 0}, std::optional<int64_t>()));
}

TEST(SessionClock, TheMachinesClockRefusesTheClockVerbs) {
    // Declared before the session, which gets only a pointer to it and so must be destroyed first.
    SystemClock machine;
    TempDir dir;
    SessionConfig config;
    config.headless = true;
    config.dataDir = dir.path() / "data";
    config.assetDir = LOLLIMERE_ASSET_DIR;
    config.sceneDataDir = dir.path() / "no-scene-data";
    config.assemble = [](Scene&, const AssemblyContext&) {};
    config.clock = &machine;
    Session session(std::move(config));
    std::string reason;
    // Only a settable clock can be moved. All three verbs are refused here, with the reason
    // telling the user which option to give.
    EXPECT_FALSE(session.clockAdvance(1, reason));
    EXPECT_EQ(reason, "the session runs on the machine's clock; give --clock to set it");
    EXPECT_FALSE(session.clockReboot(reason));
    EXPECT_FALSE(session.clockSet(CivilTime{}, reason));
}

TEST_F(SessionTest, ASnapshotHoldsTheNamedGameObjectsAndTheirFields) {
    // Four frames, so that the sound Probe plays on frame 3 is waiting to be reported.
    game->frames(4);
    ordered_json snap = game->dumpJson();
    std::vector<std::string> keys;
    for (auto& [k, v] : snap.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "frame", "timeScale", "objects", "sounds", "refused"}));
    EXPECT_EQ(snap["frame"], 4);
    // The time at the end of the four frames, 4 / 60 s, and not the 3 / 60 s at which the fourth
    // began.
    EXPECT_EQ(snap["time"].dump(), "0.06666666666666667");
    EXPECT_EQ(snap["timeScale"], 1.0);
    // Creation order; the engine-only object and the pooled copy with its child are left out.
    std::vector<std::string> names;
    for (auto& [k, v] : snap["objects"].items()) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Probe", "Twins"}));

    const ordered_json& p = snap["objects"]["Probe"];
    EXPECT_EQ(p["active"], true);
    EXPECT_EQ(p["position"].dump(), "[1.5,-2.0,0.0]");
    const ordered_json& f = p["Probe"];
    // The text is compared, since comparing numbers would not show how many digits were printed.
    EXPECT_EQ(f["speed"].dump(), "0.1");  // the float's own digits
    EXPECT_EQ(f["label"], "start");
    EXPECT_EQ(f["trail"], ordered_json::array());
    // A reference to an object with a widget is written out with what the player sees, so a reader
    // of Probe need not look up Panel. The reference to a component, peer, gives just its object's
    // name.
    EXPECT_EQ(f["panel"], ordered_json::parse(R"({"object": "Panel", "active": false, "text": "Paused",
                                                  "fill": 0.5, "interactable": true, "sprite": "ui/panel"})"));
    EXPECT_TRUE(f["nothing"].is_null());
    EXPECT_EQ(f["peer"], "Panel");
    EXPECT_EQ(snap["objects"]["Panel"]["active"], false);
    // Played sounds are reported once.
    EXPECT_EQ(snap["sounds"], ordered_json::parse(R"(["coin"])"));
    EXPECT_EQ(game->dumpJson()["sounds"], ordered_json::array());
}

TEST_F(SessionTest, DumpLinesAddSnapshotsAndLinesDueAtTheEndStillRun) {
    runScript("0.5 dump\n1 dump\n", {.frames = {}, .seconds = 1});
    ordered_json dump = game->session().finishDump();
    // Two from the script and one that finishDump adds. The line for 0.5 s runs before frame 31,
    // so it sees 30 finished frames. The line for 1 s is due at the start of frame 61, which the
    // limit rules out; it is carried out at the end all the same, so the last two snapshots show
    // the same frame.
    ASSERT_EQ(dump["snapshots"].size(), 3u);
    EXPECT_EQ(dump["snapshots"][0]["frame"], 30);
    EXPECT_EQ(dump["snapshots"][0]["time"], 0.5);
    EXPECT_EQ(dump["snapshots"][1]["frame"], 60);
    EXPECT_EQ(dump["snapshots"][2]["frame"], 60);
    std::ostringstream text;
    writeDump(dump, text);
    // Reading the written text back must give an equal document, so nothing is lost or rounded on
    // the way out.
    EXPECT_EQ(ordered_json::parse(text.str()), dump);
}

TEST_F(SessionTest, AFailedScreenshotIsRefused) {
    // The folders do not exist and are not created, so the file cannot be written. The test asks
    // only that some reason is given, not for its wording.
    runScript("0 screenshot " + (game->dataDir() / "no" / "such" / "folder" / "s.png").string() + "\n",
              {.frames = 1, .seconds = {}});
    ordered_json refused = game->dumpJson()["refused"];
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0]["reason"].get<std::string>().empty());
}


// In a window whose frames are shown on the present thread, a frame begins by waiting for the
// picture before it: its script lines (which may change a world and let go of textures) never
// run while the window is being updated.
TEST(WindowedSession, AFrameBeginsOnlyOnceThePictureBeforeItIsShown) {
    // Needs a window that no one sees: with another video driver the test would open a real one or
    // fail where there is no display, so it is skipped.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); !driver || std::string(driver) != "dummy")
        GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    struct InFlightClicks final : ClickService {
        // Null until the session and its window exist; click tests for that before asking whether
        // a picture is in flight.
        const PresentThread* thread = nullptr;
        std::vector<bool> inFlight;  // at each click
        bool click(std::string_view, std::string&) override {
            inFlight.push_back(thread && thread->inFlight());
            return true;
        }
    } clicks;
    TempDir dir;
    SessionConfig config;
    config.headless = false;
    config.dataDir = dir.path() / "data";
    config.seed = 1;
    config.assetDir = LOLLIMERE_ASSET_DIR;
    config.sceneDataDir = dir.path() / "no-scene-data";
    config.assemble = [&](Scene& scene, const AssemblyContext&) { scene.provide<ClickService>(&clicks); };
    auto session = std::make_unique<Session>(std::move(config));
    // The cast gives null unless the session really shows its pictures in a window, and the rest
    // of the test depends on that.
    auto* window = dynamic_cast<SdlPresentation*>(&session->presentation());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->presentsOnItsOwnThread());
    const PresentThread* thread = window->presentThread();
    clicks.thread = thread;
    test::HeldPresent held;
    window->onPresentThread = [&] { held.show(); };
    // Due at 0.01 s, which is after the start of the first frame and before that of the second, at
    // about 0.017 s. So the click falls in the second frame, when the first frame's picture is
    // there to be waited for.
    session->setScript(parseScript("0.01 click Shop.open\n", "test"));

    held.hold();
    session->frame(1.0f / 60.0f);  // hands its picture over, held in flight
    // The second frame is started while the first picture is held back, and the condition is that
    // someone is waiting on the present thread. If frames did not wait, the script line would run
    // with the picture in flight and the click would record true.
    const int shown = held.shownWhen([thread] { return thread->waiting(); }, [&] { session->frame(1.0f / 60.0f); });
    EXPECT_EQ(clicks.inFlight, (std::vector<bool>{false})) << "the script line ran while the picture was being shown";
    EXPECT_GE(shown, 1);

    // The session's end waits for the last picture too.
    window->finishPresenting();
    held.hold();
    session->frame(1.0f / 60.0f);
    // Destroying the session has to wait for that picture as well. It also ends the window while
    // held, which its callback refers to, still exists. Three frames were run, so three pictures
    // must have been shown by then.
    const int atEnd = held.shownWhen([thread] { return thread->waiting(); }, [&] { session.reset(); });
    EXPECT_EQ(atEnd, 3);
}

}  // namespace
}  // namespace lm
