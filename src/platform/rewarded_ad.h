#pragma once
// Rewarded videos: the interface the ad controller talks to, and the machinery shared by the two
// stand-ins that live on this machine (the desktop provider with its on-screen "video", and the
// scripted provider of the tests).
//
// Events reach the game on the main thread, in the input step of a frame (the SDK is a Subsystem
// of the scene), never from inside a call to the SDK or an ad: a handler may freely load, show,
// create or destroy ads, including the one that sent the event. Events a handler causes come in
// a later frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

// What a load asks the ad network for. The stand-ins serve every request alike.
struct AdRequest {
    std::vector<std::string> keywords;
};

// One rewarded video for one ad unit. An object loads once and shows once: after it was shown,
// the caller makes a new one for the next video.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;

    // The events; each is a function the caller sets. Unset ones are skipped.
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failedToLoad;
    std::function<void(const std::string& rewardType, double amount)> userEarnedReward;
    std::function<void()> closed;

    // Asks for a video. Ignored while a load is under way, once loaded, and once shown; after a
    // failure it may be called again.
    virtual void load(const AdRequest& request) = 0;
    // A video has loaded and has not been shown yet.
    virtual bool isLoaded() const = 0;
    // Shows the loaded video. Does nothing when none is loaded or another video is showing.
    virtual void show() = 0;
};

class RewardedAdSdk {
public:
    virtual ~RewardedAdSdk() = default;
    // Starts the SDK; `done` runs on a later frame. Ads may be made and loaded at once.
    virtual void initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<RewardedAd> create(const std::string& adUnitId) = 0;
    virtual AdRequest defaultRequest() const = 0;
};

// The part both stand-ins share: ad objects as handles onto records kept here, their state, and
// an event queue drained in the scene's input step. It registers itself with the scene as a
// Subsystem for its lifetime, so it must go before the scene. Ad objects may outlive it (they then
// do nothing).
class LocalAdSdk : public RewardedAdSdk, public Subsystem {
public:
    explicit LocalAdSdk(Scene& scene);
    ~LocalAdSdk() override;
    LocalAdSdk(const LocalAdSdk&) = delete;
    LocalAdSdk& operator=(const LocalAdSdk&) = delete;

    void initialize(std::function<void()> done) override;
    std::unique_ptr<RewardedAd> create(const std::string& adUnitId) override;
    AdRequest defaultRequest() const override { return {}; }

    // Runs the provider's clock, then delivers the events that are due.
    void onInput(Scene& scene) override;

    // The keys a video up takes from the game: the device's back key and its desktop twin.
    static constexpr int32_t kEscapeKey = 27, kVKey = 118;

    // What the earned-reward event carries.
    std::string rewardType = "reward";
    double rewardAmount = 1;

    bool initialized() const { return initialized_; }
    // Ad objects alive now.
    size_t adCount() const { return ads_.size(); }
    // Events waiting to be delivered.
    size_t pendingEvents() const;
    // A video is on screen (or, scripted, has not reported closing yet).
    virtual bool videoShowing() const = 0;
    // The viewer closes the video now; closed follows on the next delivery, the reward only if
    // it was already earned. Nothing happens when no video shows.
    virtual void closeVideo() = 0;

protected:
    class Handle;
    enum class AdState : uint8_t { Idle, Loading, Loaded, Failed, Showing, Shown };
    struct AdRecord {
        uint64_t id = 0;
        std::string adUnitId;
        AdState state = AdState::Idle;
        Handle* handle = nullptr;  // the ad object handed out
    };
    enum class Event : uint8_t { Initialized, Loaded, FailedToLoad, EarnedReward, Closed };

    // A load or show the record's state allows has begun; the provider decides what follows and
    // posts it. The record has already moved to Loading or Showing.
    virtual void startLoad(AdRecord& ad, const AdRequest& request) = 0;
    virtual void startShow(AdRecord& ad) = 0;
    // Every call an ad object receives, also the ones its state ignores (for recording).
    virtual void noteCall(const char* verb, const AdRecord& ad) {}
    // Advances the provider's own clock; runs at the start of onInput, before delivery.
    virtual void tick(Scene& scene) {}
    // The ad object was destroyed; its pending events are already dropped.
    virtual void adGone(uint64_t id) {}

    // Queues an event for the ad, delivered in the input step of frame `dueFrame` or later, once
    // the unscaled time has reached `dueTime`. Events come out in the order they were posted.
    void post(uint64_t adId, Event event, int64_t dueFrame, double dueTime = 0, std::string error = {});
    // Completes initialize() in the input step `frames` frames from now.
    void initializeAfter(int frames, std::function<void()> done);
    // Drops the ad's events that have not been delivered yet.
    void dropEvents(uint64_t adId);
    AdRecord* record(uint64_t id);
    // The ad that has been shown and has not delivered its closed event yet; 0 when none.
    uint64_t showingAd() const;
    Scene& scene() const { return scene_; }
    int64_t frame() const { return scene_.time().frameCount; }

private:
    friend class Handle;
    struct Pending {
        uint64_t adId = 0;
        Event event = Event::Loaded;
        int64_t dueFrame = 0;
        double dueTime = 0;
        std::string error;
        std::function<void()> done;  // for Initialized
        bool dead = false;
    };

    void load(uint64_t id, const AdRequest& request);
    bool isLoaded(uint64_t id) const;
    void show(uint64_t id);
    void forget(uint64_t id);
    void deliver(Pending& p);

    Scene& scene_;
    std::vector<AdRecord> ads_;
    std::vector<Pending> pending_;
    uint64_t nextId_ = 1;
    bool initialized_ = false;
};

}  // namespace lm
