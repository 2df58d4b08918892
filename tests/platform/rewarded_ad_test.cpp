// Rewarded videos: the event orders of the desktop and the scripted providers, their timing, the
// desktop video's close button and pointer routing, and that no event arrives inside a call.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/desktop_rewarded_ad.h"
#include "platform/scripted_rewarded_ad.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// Frame counts in the checks come from this step: 1.5 s is 90 frames and 5 s is 300.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kUnit = "unit-rewarded-1";

void run(Scene& scene, int frames) {
    for (int i = 0; i < frames; ++i) scene.frame(kFrame);
}

// Every event an ad sends, as "name@frame"; an event that arrives while the test is inside
// load() or show() is marked, which must never happen.
class EventLog {
public:
    explicit EventLog(Scene& scene) : scene_(scene) {}

    // The handlers capture this log by pointer, so it must stay in place for as long as an
    // attached ad can send events. Assigning a handler again afterwards replaces the logging one,
    // which a test below does with closed.
    void attach(RewardedAd& ad) {
        ad.loaded = [this] { note("loaded"); };
        ad.failedToLoad = [this](const std::string& error) { note("failedToLoad: " + error); };
        ad.userEarnedReward = [this](const std::string& type, double amount) {
            note("earned " + type + " " + std::to_string(int(amount)));
        };
        ad.closed = [this] { note("closed"); };
    }
    void load(RewardedAd& ad) {
        // The flag is raised only around the call itself, so a handler that runs before load()
        // returns leaves its mark in the event's text. Events sent from scene.frame() find it
        // lowered.
        inCall_ = true;
        ad.load(AdRequest{});
        inCall_ = false;
    }
    void show(RewardedAd& ad) {
        inCall_ = true;
        ad.show();
        inCall_ = false;
    }
    std::unique_ptr<RewardedAd> make(RewardedAdSdk& sdk) {
        auto ad = sdk.create(kUnit);
        attach(*ad);
        return ad;
    }
    // A new ad, loaded, given `framesToLoad` frames, then shown.
    std::unique_ptr<RewardedAd> loadAndShow(RewardedAdSdk& sdk, int framesToLoad) {
        auto ad = make(sdk);
        load(*ad);
        run(scene_, framesToLoad);
        show(*ad);
        return ad;
    }
    // The events without their frames.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Cutting at the last '@' turns "earned reward 1@390" into "earned reward 1". The
        // inside-a-call mark stands before the '@', so it survives here and makes comparisons of
        // names fail too.
        for (const std::string& e : events) out.push_back(e.substr(0, e.rfind('@')));
        return out;
    }

    std::vector<std::string> events;

private:
    void note(std::string what) {
        if (inCall_) what += " (inside a call)";
        events.push_back(what + "@" + std::to_string(scene_.time().frameCount));
    }
    Scene& scene_;
    bool inCall_ = false;
};

// ---------------------------------------------------------------- what both providers promise

// How a test makes each provider do what it needs.
class Rig {
public:
    // The fixture owns its rig through a pointer to this base, so deleting it needs a virtual
    // destructor to reach the provider inside.
    virtual ~Rig() = default;
    virtual LocalAdSdk& sdk() = 0;
    // Call this before each load. The desktop rig sets a rate that stays until changed, while the
    // scripted rig queues an answer for one load only.
    virtual void nextLoad(bool filled) = 0;
    virtual int framesToLoad() const = 0;
    virtual void nextShowWatched() = 0;
    // Counted from show() to the frame that sends the reward.
    virtual int framesToWatch() const = 0;
    // The viewer closes a watched video (the desktop waits for it; the script closes by itself).
    virtual void closeWatched() {}
};

class DesktopRig final : public Rig {
public:
    explicit DesktopRig(Scene& scene) : sdk_(scene) {}
    LocalAdSdk& sdk() override { return sdk_; }
    // Rates of exactly 1 and 0 take chance out of the desktop provider, so a test can ask for
    // either answer.
    void nextLoad(bool filled) override { sdk_.setFillRate(filled ? 1 : 0); }
    int framesToLoad() const override { return 90; }  // 1.5 s
    // Nothing to prepare: a desktop video earns its reward by counting down to its end.
    void nextShowWatched() override {}
    int framesToWatch() const override { return 300; }  // 5 s
    void closeWatched() override { sdk_.closeVideo(); }

private:
    DesktopRewardedAdSdk sdk_;
};

class ScriptedRig final : public Rig {
public:
    explicit ScriptedRig(Scene& scene) : sdk_(scene) {}
    LocalAdSdk& sdk() override { return sdk_; }
    void nextLoad(bool filled) override {
        // The 4 frames given here are what framesToLoad() reports, so the two must change
        // together. The same holds for the 7 in nextShowWatched() and framesToWatch().
        sdk_.scriptLoad(filled ? ScriptedRewardedAdSdk::LoadOutcome::Loaded : ScriptedRewardedAdSdk::LoadOutcome::Failed,
                        4);
    }
    int framesToLoad() const override { return 4; }
    void nextShowWatched() override { sdk_.scriptShow(ScriptedRewardedAdSdk::ShowOutcome::Earned, 7); }
    int framesToWatch() const override { return 7; }

private:
    ScriptedRewardedAdSdk sdk_;
};

enum class ProviderKind { Desktop, Scripted };

// Runs each contract test once per provider. The tests speak only to Rig and LocalAdSdk, so
// whatever they check must hold for the desktop and the scripted provider alike.
class AdContractTest : public ::testing::TestWithParam<ProviderKind> {
protected:
    // Declared first because the rig and the log are both built from it, and so destroyed last,
    // after the provider that refers to it.
    Scene scene;
    // Both branches are written as a pointer to Rig because the two rig types are unrelated to
    // each other and the conditional needs one common type.
    std::unique_ptr<Rig> rig = GetParam() == ProviderKind::Desktop ? std::unique_ptr<Rig>(new DesktopRig(scene))
                                                                   : std::unique_ptr<Rig>(new ScriptedRig(scene));
    EventLog log{scene};

    // Returns an ad ready to show. On the way it advances the scene by framesToLoad() and leaves a
    // "loaded" entry in the log, which is why later checks start with that name.
    std::unique_ptr<RewardedAd> loadedAd() {
        auto ad = log.make(rig->sdk());
        rig->nextLoad(true);
        log.load(*ad);
        run(scene, rig->framesToLoad());
        return ad;
    }
};

TEST_P(AdContractTest, ALoadThatFindsAVideoSendsLoadedWhenItAnswers) {
    auto ad = log.make(rig->sdk());
    rig->nextLoad(true);
    log.load(*ad);
    EXPECT_FALSE(ad->isLoaded());
    // Stopping one frame short pins the answer to an exact frame: for the desktop nothing after 89
    // frames and "loaded@90" after one more, for the script nothing after 3 and "loaded@4".
    run(scene, rig->framesToLoad() - 1);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(ad->isLoaded());
    run(scene, 1);
    EXPECT_EQ(log.events, std::vector<std::string>{"loaded@" + std::to_string(rig->framesToLoad())});
    EXPECT_TRUE(ad->isLoaded());
}

TEST_P(AdContractTest, ALoadThatFindsNoVideoSendsFailedToLoadAndMayBeRetried) {
    auto ad = log.make(rig->sdk());
    rig->nextLoad(false);
    log.load(*ad);
    run(scene, rig->framesToLoad());
    ASSERT_EQ(log.names().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for the prefix. The next
    // check asks that some text follows it.
    EXPECT_EQ(log.names()[0].rfind("failedToLoad: ", 0), 0u) << log.names()[0];
    EXPECT_GT(log.names()[0].size(), std::string("failedToLoad: ").size()) << "the error says why";
    EXPECT_FALSE(ad->isLoaded());

    rig->nextLoad(true);
    // The same object is loaded again, so a failure must leave it able to take a new request.
    log.load(*ad);
    run(scene, rig->framesToLoad());
    EXPECT_EQ(log.names().back(), "loaded");
    EXPECT_TRUE(ad->isLoaded());
}

TEST_P(AdContractTest, AWatchedVideoSendsTheRewardThenClosed) {
    auto ad = loadedAd();
    rig->nextShowWatched();
    log.show(*ad);
    EXPECT_FALSE(ad->isLoaded()) << "a shown video is spent";
    EXPECT_TRUE(rig->sdk().videoShowing());
    EXPECT_EQ(log.names(), std::vector<std::string>{"loaded"});
    run(scene, rig->framesToWatch());
    rig->closeWatched();
    // closeVideo() does not send closed itself, so the desktop needs one more frame to deliver it.
    // The scripted video has already closed by then and the extra frame changes nothing.
    run(scene, 1);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"loaded", "earned reward 1", "closed"}));
    EXPECT_FALSE(rig->sdk().videoShowing());
    // 400 frames outlast the desktop's 300-frame video, so a countdown still running after the
    // close would show up as a fourth event.
    run(scene, 400);
    EXPECT_EQ(log.names().size(), 3u);
}

TEST_P(AdContractTest, AVideoClosedEarlySendsClosedWithoutTheReward) {
    auto ad = loadedAd();
    // No watched show is prepared here, so the scripted video stays up until closed, and the
    // desktop one is only 0.5 s into its 5 s when the test closes it.
    log.show(*ad);
    run(scene, 30);
    rig->sdk().closeVideo();
    EXPECT_EQ(log.names(), std::vector<std::string>{"loaded"}) << "closed comes in a later input step";
    run(scene, 1);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"loaded", "closed"}));
    run(scene, 400);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"loaded", "closed"}));
    EXPECT_FALSE(rig->sdk().videoShowing());
}

TEST_P(AdContractTest, ShowingAnAdThatIsNotLoadedDoesNothing) {
    // Neither show() may be remembered for later. The first ad has no request at all, and the
    // second is still waiting for its answer.
    auto never = log.make(rig->sdk());
    log.show(*never);  // never loaded
    auto loading = log.make(rig->sdk());
    rig->nextLoad(true);
    log.load(*loading);
    log.show(*loading);  // still loading
    EXPECT_FALSE(rig->sdk().videoShowing());
    // Long enough for the load to answer and then for a whole video to play, had the early show
    // been kept and carried out when the load finished.
    run(scene, rig->framesToLoad() + 400);
    EXPECT_EQ(log.names(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(loading->isLoaded()) << "the ignored show did not spend it";
}

TEST_P(AdContractTest, ASecondVideoWaitsWhileOneShows) {
    auto one = loadedAd();
    auto two = log.make(rig->sdk());
    rig->nextLoad(true);
    log.load(*two);
    run(scene, rig->framesToLoad());
    // Both ads are loaded at this point, so the only thing that can stop the second show is the
    // first video. An ignored show must not spend the ad, which stays loaded for a later try.
    log.show(*one);
    log.show(*two);
    EXPECT_TRUE(two->isLoaded()) << "the show while a video is up was ignored";
}

TEST_P(AdContractTest, AHandlerMayDropItsAdAndRequestANewOneInsideTheEvent) {
    // The ad controller replaces a slot's object from its closed handler.
    std::unique_ptr<RewardedAd> slot = loadedAd();
    int closedCount = 0;
    // This replaces the log's closed handler, so the close is counted here and not logged.
    slot->closed = [&] {
        ++closedCount;
        // The assignment destroys the ad whose handler is running. The lines after it still use
        // the captured references, so the provider has to keep the running handler alive beyond
        // its ad.
        slot = log.make(rig->sdk());
        rig->nextLoad(true);
        slot->load(rig->sdk().defaultRequest());
    };
    log.show(*slot);
    run(scene, 10);
    rig->sdk().closeVideo();
    run(scene, 1);
    EXPECT_EQ(closedCount, 1);
    EXPECT_EQ(rig->sdk().adCount(), 1u) << "the old object is gone";
    // The new request was made during the frame that sent closed, so its answer is due
    // framesToLoad() frames after that one.
    run(scene, rig->framesToLoad());
    EXPECT_TRUE(slot->isLoaded());
    EXPECT_EQ(log.names().back(), "loaded");
}

TEST_P(AdContractTest, ADestroyedAdSendsNothingMore) {
    auto ad = log.make(rig->sdk());
    rig->nextLoad(true);
    log.load(*ad);
    // Dropping the ad with its load under way must also drop the answer. The pendingEvents() check
    // below confirms that nothing stays queued for an object that no longer exists.
    ad.reset();
    run(scene, rig->framesToLoad() + 5);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(rig->sdk().pendingEvents(), 0u);

    // The second half covers an ad dropped while its video is up. The single "loaded" expected at
    // the end is this ad's, since the first one sent nothing.
    auto shown = loadedAd();
    log.show(*shown);
    shown.reset();
    EXPECT_FALSE(rig->sdk().videoShowing()) << "the video goes with its object";
    run(scene, 400);
    EXPECT_EQ(log.names(), std::vector<std::string>{"loaded"});
}

TEST_P(AdContractTest, InitializeCompletesOnALaterFrame) {
    // A counter instead of a flag, so that a callback run twice would be noticed. The five further
    // frames at the end give it the chance.
    int done = 0;
    rig->sdk().initialize([&] { ++done; });
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(rig->sdk().initialized());
    run(scene, 1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(rig->sdk().initialized());
    run(scene, 5);
    EXPECT_EQ(done, 1);
}

TEST_P(AdContractTest, AdsOutlivingTheirSdkDoNothing) {
    auto ad = rig->sdk().create(kUnit);
    // Destroys the provider while the ad and the scene live on. The ad's calls must notice that it
    // is gone, and the frames run afterwards must not reach into it through the scene either.
    rig.reset();
    ad->load(AdRequest{});
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    run(scene, 5);
}

// The lambda names each instance, so a failing test is reported with Desktop or Scripted at its
// end instead of an index.
INSTANTIATE_TEST_SUITE_P(Providers, AdContractTest, ::testing::Values(ProviderKind::Desktop, ProviderKind::Scripted),
                         [](const auto& p) { return p.param == ProviderKind::Desktop ? "Desktop" : "Scripted"; });

// ---------------------------------------------------------------- the scripted provider

class ScriptedAdTest : public ::testing::Test {
protected:
    Scene scene;
    ScriptedRewardedAdSdk sdk{scene};
    EventLog log{scene};
};

// Each case plays its script in a fresh scene, so frame numbers start from 0. With "show earn 5"
// the load answers at frame 1, the show is called at frame 10, and the reward and the close both
// come at 10 + 5 = 15.
TEST_F(ScriptedAdTest, EachOutcomeComesFromTheScriptAfterItsFrames) {
    struct Case {
        std::vector<std::string> script;
        std::vector<std::string> events;  // load at frame 0, show at frame 10 if loaded by then
    };
    const Case cases[] = {
        {{"load ok 3"}, {"loaded@3"}},
        {{"load fail 2"}, {"failedToLoad: No fill@2"}},
        {{"load ok", "show earn 5"}, {"loaded@1", "earned reward 1@15", "closed@15"}},
        {{"load ok", "show close 2"}, {"loaded@1", "closed@12"}},
        {{"load ok"}, {"loaded@1"}},  // no show scripted: the video stays up
        {{}, {}},                     // no load scripted: it stays under way
    };
    for (const Case& c : cases) {
        Scene s;
        ScriptedRewardedAdSdk scripted(s);
        EventLog events(s);
        std::string error;
        for (const std::string& line : c.script) ASSERT_TRUE(scripted.script(line, error)) << error;
        auto ad = scripted.create(kUnit);
        events.attach(*ad);
        events.load(*ad);
        run(s, 10);
        // Failed and unanswered loads skip the show, so those cases check the load alone.
        if (ad->isLoaded()) events.show(*ad);
        run(s, 10);
        EXPECT_EQ(events.events, c.events) << ::testing::PrintToString(c.script);
        // Both counts are of entries still waiting, so zero means that the calls used up the whole
        // script.
        EXPECT_EQ(scripted.loadsScripted() + scripted.showsScripted(), 0u);
    }
}

TEST_F(ScriptedAdTest, InitializeTakesTheFramesItIsGiven) {
    sdk.initializeFrames = 3;
    int done = 0;
    sdk.initialize([&] { ++done; });
    run(scene, 2);
    EXPECT_EQ(done, 0);
    run(scene, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(ScriptedAdTest, ClosingDuringAScriptedWatchEarnsNothing) {
    sdk.scriptLoad(ScriptedRewardedAdSdk::LoadOutcome::Loaded);
    sdk.scriptShow(ScriptedRewardedAdSdk::ShowOutcome::Earned, 20);
    // One frame is enough here because a load scripted without a count answers on the next frame.
    auto ad = log.loadAndShow(sdk, 1);
    run(scene, 5);
    sdk.closeVideo();
    // Five frames were watched before the close, and these 30 carry on past the 20 at which the
    // reward was due, so a reward left pending would be logged.
    run(scene, 30);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"loaded", "closed"}));
}

// Ads are numbered in the order they are created, so ad1 is the first and ad2 the second. The list
// keeps calls that changed nothing, such as the early show and the repeated load.
TEST_F(ScriptedAdTest, RecordsEveryCallInOrderIncludingIgnoredOnes) {
    sdk.scriptLoad(ScriptedRewardedAdSdk::LoadOutcome::Loaded);
    sdk.initialize([] {});
    auto one = sdk.create(kUnit);
    auto two = sdk.create("other-unit");
    one->show();  // not loaded: ignored, still recorded
    one->load(sdk.defaultRequest());
    two->load(sdk.defaultRequest());  // nothing scripted: stays under way
    run(scene, 1);
    one->load(sdk.defaultRequest());  // already loaded: ignored
    one->show();
    EXPECT_EQ(sdk.calls(), (std::vector<std::string>{"initialize", "create ad1 unit-rewarded-1", "create ad2 other-unit",
                                                     "show ad1", "load ad1", "load ad2", "load ad1", "show ad1"}));
    EXPECT_FALSE(two->isLoaded());
}

TEST_F(ScriptedAdTest, BadScriptLinesAreRefusedWithAReason) {
    const char* bad[] = {"", "load", "load maybe", "show earn zero", "show earn 0", "show close -1",
                         "load ok 2 3", "dance ok", "show earn 2x"};
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(sdk.script(line, error)) << line;
        EXPECT_NE(error.find("scripted ads"), std::string::npos) << line << ": " << error;
    }
    // A refused line must leave nothing behind, not even the part that could be read, such as the
    // "load ok 2" in "load ok 2 3".
    EXPECT_EQ(sdk.loadsScripted() + sdk.showsScripted(), 0u);
    // The direct call has no error text to fill in, so it refuses zero frames by throwing. An
    // answer on frame zero would have to come inside load() itself.
    EXPECT_THROW(sdk.scriptLoad(ScriptedRewardedAdSdk::LoadOutcome::Loaded, 0), std::invalid_argument);
}

// ---------------------------------------------------------------- the desktop provider

class DesktopAdTest : public ::testing::Test {
protected:
    Scene scene;
    EventLog log{scene};

    // Sends a down and an up, each at its own place, so a drag is a press with two different
    // points. Handled events act at once, while queued ones wait for the next frame's input step.
    static void press(DesktopRewardedAdSdk& sdk, Vec2 down, Vec2 up, bool queued = false) {
        PointerEvent d{PointerEvent::Kind::Down, -1, down.x, down.y};
        PointerEvent u{PointerEvent::Kind::Up, -1, up.x, up.y};
        if (queued) {
            sdk.queuePointer(d);
            sdk.queuePointer(u);
        } else {
            sdk.handlePointer(d);
            sdk.handlePointer(u);
        }
    }
    // 90 frames match the default load delay of 1.5 s, so the ad is loaded by the time it is
    // shown.
    std::unique_ptr<RewardedAd> showLoaded(DesktopRewardedAdSdk& sdk) { return log.loadAndShow(sdk, 90); }
};

TEST_F(DesktopAdTest, LoadingAndTheCountdownRunOnUnscaledTime) {
    scene.time().timeScale = 0;  // a paused game
    DesktopRewardedAdSdk sdk(scene);
    auto ad = showLoaded(sdk);
    EXPECT_EQ(log.events, std::vector<std::string>{"loaded@90"});
    run(scene, 150);
    // 150 frames are 2.5 s of the 5 s video. The tolerance allows for rounding in the summed frame
    // times.
    EXPECT_NEAR(sdk.video().secondsLeft, 2.5, 1e-3);
    run(scene, 150);
    // Shown at frame 90 and watched for 300 frames, which gives 390 even though game time has
    // stood still throughout.
    EXPECT_EQ(log.events.back(), "earned reward 1@390");
    EXPECT_TRUE(sdk.video().earned);
    EXPECT_TRUE(sdk.videoShowing()) << "the viewer closes it";
}

TEST_F(DesktopAdTest, TheDelayAndLengthAreOptions) {
    DesktopAdOptions o;
    o.loadDelaySeconds = 0.5;
    o.videoSeconds = 1;
    // With this set the video closes itself in the frame that earns the reward. The load takes 30
    // frames and the video 60, so both events carry frame 90.
    o.closeWhenWatched = true;
    DesktopRewardedAdSdk sdk(scene, o);
    auto ad = log.loadAndShow(sdk, 30);
    run(scene, 60);
    EXPECT_EQ(log.events, (std::vector<std::string>{"loaded@30", "earned reward 1@90", "closed@90"}));
}

TEST_F(DesktopAdTest, FillDrawsComeFromItsOwnSeededGenerator) {
    struct Case {
        double fillRate;
        int low, high;  // of 200 loads that fill
    };
    // At a rate of 0.5, 100 of 200 loads are expected to fill, with a standard deviation of about
    // 7. The range 70 to 130 is therefore wide enough for nearly any seed yet still catches a
    // wrong rate.
    const Case cases[] = {{0.0, 0, 0}, {1.0, 200, 200}, {0.5, 70, 130}};
    for (const Case& c : cases) {
        // The same run is made twice with a new scene and a new provider each time, so that the
        // two lists of fills can be compared.
        std::vector<bool> outcomes[2];
        for (auto& outcome : outcomes) {
            Scene s;
            // Copied before the provider exists, so a draw made in its constructor would be caught
            // as well as one made by a load.
            const Random before = s.random();
            DesktopAdOptions o;
            o.fillRate = c.fillRate;
            o.loadDelaySeconds = 0;
            DesktopRewardedAdSdk sdk(s, o);
            std::vector<std::unique_ptr<RewardedAd>> ads;
            for (int i = 0; i < 200; ++i) {
                ads.push_back(sdk.create(kUnit));
                ads.back()->load(sdk.defaultRequest());
            }
            // Even with no delay the answers do not come inside load(), so one frame has to pass
            // before the ads are asked.
            run(s, 1);
            for (auto& ad : ads) outcome.push_back(ad->isLoaded());
            Random untouched = before;
            EXPECT_EQ(s.random().nextU32(), untouched.nextU32()) << "the game's draws are left alone";
        }
        int filled = int(std::count(outcomes[0].begin(), outcomes[0].end(), true));
        EXPECT_GE(filled, c.low) << c.fillRate;
        EXPECT_LE(filled, c.high) << c.fillRate;
        EXPECT_EQ(outcomes[0], outcomes[1]) << "the same seed gives the same fills";
    }
}

TEST_F(DesktopAdTest, OptionsOutOfRangeAreRefusedByName) {
    struct Case {
        DesktopAdOptions options;
        const char* named;
    };
    // Builds a full set of default options and changes one field, so each refusal can only come
    // from the field that the case names.
    auto with = [](auto change) {
        DesktopAdOptions o;
        change(o);
        return o;
    };
    const Case cases[] = {
        {with([](DesktopAdOptions& o) { o.fillRate = 1.5; }), "fill rate"},
        {with([](DesktopAdOptions& o) { o.fillRate = -0.1; }), "fill rate"},
        {with([](DesktopAdOptions& o) { o.fillRate = NAN; }), "fill rate"},
        {with([](DesktopAdOptions& o) { o.loadDelaySeconds = -1; }), "load delay"},
        {with([](DesktopAdOptions& o) { o.videoSeconds = INFINITY; }), "video length"},
    };
    for (const Case& c : cases) {
        // A try block instead of EXPECT_THROW because the message is checked too. Reaching
        // ADD_FAILURE means that the constructor accepted the options.
        try {
            DesktopRewardedAdSdk sdk(scene, c.options);
            ADD_FAILURE() << "accepted options naming " << c.named;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    DesktopRewardedAdSdk sdk(scene);
    EXPECT_THROW(sdk.setFillRate(2), std::invalid_argument);
    // A refused change must leave the previous rate in force, here the default of 1.
    EXPECT_EQ(sdk.options().fillRate, 1.0);
}

TEST_F(DesktopAdTest, TheCloseButtonClosesOnAPressAndReleaseOnIt) {
    DesktopRewardedAdSdk sdk(scene);
    EXPECT_FALSE(sdk.handlePointer({PointerEvent::Kind::Down, -1, 0.5f, 0.5f})) << "no video: not taken";
    auto ad = showLoaded(sdk);
    const Vec2 close = sdk.closeButtonCentre();
    // Pointer places are fractions of the window with y growing downwards, so these two checks put
    // the button in the top right corner.
    EXPECT_GT(close.x, 0.8f);
    EXPECT_LT(close.y, 0.2f);
    const Vec2 middle{0.5f, 0.5f};

    // Only a down and an up that both land on the button count. The two drags each have one end on
    // it, and the frames run afterwards would deliver a close that either had caused.
    press(sdk, middle, close);  // dragged onto it
    press(sdk, close, middle);  // dragged off it
    EXPECT_TRUE(sdk.handlePointer({PointerEvent::Kind::Move, -1, 0.3f, 0.3f})) << "the video takes everything";
    run(scene, 2);
    EXPECT_TRUE(sdk.videoShowing());

    press(sdk, close, close);
    // The video is gone as soon as the release is handled, but the closed event still waits for
    // the next frame.
    EXPECT_FALSE(sdk.videoShowing());
    run(scene, 1);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"loaded", "closed"}));
}

TEST_F(DesktopAdTest, TheCloseButtonFollowsTheWindowDrawnLast) {
    DesktopRewardedAdSdk sdk(scene);
    auto ad = showLoaded(sdk);
    const Vec2 wide = sdk.closeButtonCentre();
    // Hit testing uses the size given to the last draw. A null renderer is enough to update that
    // size, so no window is needed here.
    sdk.overlay().draw(nullptr, 720, 1280);  // a tall window: only the layout changes
    const Vec2 tall = sdk.closeButtonCentre();
    EXPECT_NE(wide, tall);
    EXPECT_GT(tall.x, 0.8f);
    press(sdk, wide, wide);
    EXPECT_TRUE(sdk.videoShowing()) << "where the button was in the wide window";
    press(sdk, tall, tall);
    EXPECT_FALSE(sdk.videoShowing());
}

// Remembers what reaches the interface.
struct RecordingSink final : PointerSink {
    std::vector<PointerEvent> events;
    void queuePointer(const PointerEvent& e) override { events.push_back(e); }
};

TEST_F(DesktopAdTest, AsTheWindowsSinkItPassesPointersOnUnlessTheVideoIsUp) {
    DesktopRewardedAdSdk sdk(scene);
    RecordingSink ui;
    sdk.setNextPointerSink(&ui);
    press(sdk, {0.2f, 0.2f}, {0.2f, 0.2f}, true);
    EXPECT_EQ(ui.events.size(), 2u);

    // A finger rests on the interface while the video opens.
    sdk.queuePointer({PointerEvent::Kind::Down, 7, 0.4f, 0.6f});
    auto ad = showLoaded(sdk);
    // Forgets the first two events and the finger's down, so that only what arrives with the video
    // up is counted.
    ui.events.clear();
    const Vec2 close = sdk.closeButtonCentre();
    // The interface saw this finger go down, so it must learn that the touch is over. It gets a
    // Cancel in place of the Up, so that the lift is not taken for a tap.
    sdk.queuePointer({PointerEvent::Kind::Up, 7, 0.4f, 0.6f});
    press(sdk, close, close, true);
    ASSERT_EQ(ui.events.size(), 1u) << "only the resting finger's cancel gets through";
    EXPECT_EQ(ui.events[0].kind, PointerEvent::Kind::Cancel);
    EXPECT_EQ(ui.events[0].id, 7);
    EXPECT_TRUE(sdk.videoShowing()) << "queued presses wait for the input step";
    run(scene, 1);
    EXPECT_FALSE(sdk.videoShowing());
    EXPECT_EQ(log.names(), (std::vector<std::string>{"loaded", "closed"}));
}

TEST_F(DesktopAdTest, SteadyFramesAllocateNothing) {
    DesktopRewardedAdSdk sdk(scene);
    auto loading = sdk.create(kUnit);
    auto shown = showLoaded(sdk);
    loading->load(sdk.defaultRequest());
    // Counting starts once the ads are created and their requests made. 60 frames end neither the
    // 90-frame load nor the 300-frame video, so no event is logged and the log's own strings do
    // not disturb the count.
    test::AllocCounter allocs;
    run(scene, 60);  // a load under way and a video counting down
    EXPECT_EQ(allocs.count(), 0u);
}

// The video drawn into a software surface: the close button is where the hit test looks for it.
TEST_F(DesktopAdTest, TheVideoDrawsItsCloseButtonWhereClicksFindIt) {
    // This format stores the bytes of a pixel as red, green, blue, alpha on any machine, which is
    // what the pixel reader below relies on.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(r, nullptr);
    auto pixel = [&](Vec2 at) {
        // SDL may hold drawing commands back in a batch, so they are flushed before the surface's
        // memory is read.
        SDL_RenderFlush(r);
        // Rows are stepped by pitch, in bytes, because a surface row may be longer than its width
        // times four.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + int(at.y * 720) * surface->pitch;
        const uint8_t* p = row + int(at.x * 1280) * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    DesktopRewardedAdSdk sdk(scene);
    // Pure green marks what has not been painted over. The first check finds it untouched, and the
    // later ones find it replaced in the button and in the corner.
    SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
    SDL_RenderClear(r);
    sdk.overlay().draw(r, 1280, 720);
    EXPECT_EQ(pixel({0.5f, 0.5f}).g, 255) << "nothing drawn without a video";

    auto ad = showLoaded(sdk);
    sdk.overlay().draw(r, 1280, 720);
    const AdVideoOverlay::Circle button = AdVideoOverlay::closeButton(1280, 720);
    // Inside the button, off the arms of its X: the cherry fill.
    const SDL_Color onButton = pixel({button.x / 1280, (button.y + 0.6f * button.radius) / 720});
    EXPECT_GT(onButton.r, 200);
    EXPECT_LT(onButton.g, 120);
    EXPECT_TRUE(sdk.overlay().hitsClose(button.x / 1280, (button.y + 0.6f * button.radius) / 720));
    const SDL_Color corner = pixel({0.02f, 0.02f});
    EXPECT_LT(corner.g, 100) << "the video covers the whole window";
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace lm
