#include "platform/rewarded_ad.h"

#include <algorithm>

#include "platform/input.h"

namespace lm {

// The object the caller holds: a thin handle onto the SDK's record of it. When the SDK goes
// first, the handle is cut loose and does nothing from then on.
class LocalAdSdk::Handle final : public RewardedAd {
public:
    Handle(LocalAdSdk* sdk, uint64_t id) : sdk_(sdk), id_(id) {}
    ~Handle() override {
        if (sdk_) sdk_->forget(id_);
    }
    void load(const AdRequest& request) override {
        if (sdk_) sdk_->load(id_, request);
    }
    bool isLoaded() const override { return sdk_ && sdk_->isLoaded(id_); }
    void show() override {
        if (sdk_) sdk_->show(id_);
    }

    LocalAdSdk* sdk_;
    uint64_t id_;
};

LocalAdSdk::LocalAdSdk(Scene& scene) : scene_(scene) {
    ads_.reserve(8);
    pending_.reserve(16);
    scene_.addSubsystem(this);
}

LocalAdSdk::~LocalAdSdk() {
    scene_.removeSubsystem(this);
    for (AdRecord& ad : ads_)
        if (ad.handle) ad.handle->sdk_ = nullptr;
}

void LocalAdSdk::initialize(std::function<void()> done) { initializeAfter(1, std::move(done)); }

void LocalAdSdk::initializeAfter(int frames, std::function<void()> done) {
    Pending p;
    p.event = Event::Initialized;
    p.dueFrame = frame() + std::max(1, frames);
    p.done = std::move(done);
    pending_.push_back(std::move(p));
}

std::unique_ptr<RewardedAd> LocalAdSdk::create(const std::string& adUnitId) {
    auto handle = std::make_unique<Handle>(this, nextId_++);
    ads_.push_back({handle->id_, adUnitId, AdState::Idle, handle.get()});
    noteCall("create", ads_.back());
    return handle;
}

size_t LocalAdSdk::pendingEvents() const {
    return size_t(std::count_if(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.dead; }));
}

LocalAdSdk::AdRecord* LocalAdSdk::record(uint64_t id) {
    for (AdRecord& ad : ads_)
        if (ad.id == id) return &ad;
    return nullptr;
}

void LocalAdSdk::post(uint64_t adId, Event event, int64_t dueFrame, double dueTime, std::string error) {
    Pending p;
    p.adId = adId;
    p.event = event;
    p.dueFrame = dueFrame;
    p.dueTime = dueTime;
    p.error = std::move(error);
    pending_.push_back(std::move(p));
}

void LocalAdSdk::load(uint64_t id, const AdRequest& request) {
    AdRecord* ad = record(id);
    if (!ad) return;
    noteCall("load", *ad);
    if (ad->state != AdState::Idle && ad->state != AdState::Failed) return;
    ad->state = AdState::Loading;
    startLoad(*ad, request);
}

bool LocalAdSdk::isLoaded(uint64_t id) const {
    for (const AdRecord& ad : ads_)
        if (ad.id == id) return ad.state == AdState::Loaded;
    return false;
}

void LocalAdSdk::show(uint64_t id) {
    AdRecord* ad = record(id);
    if (!ad) return;
    noteCall("show", *ad);
    if (ad->state != AdState::Loaded || videoShowing()) return;
    ad->state = AdState::Showing;
    startShow(*ad);
}

void LocalAdSdk::dropEvents(uint64_t adId) {
    for (Pending& p : pending_)
        if (p.adId == adId) p.dead = true;
}

uint64_t LocalAdSdk::showingAd() const {
    for (const AdRecord& ad : ads_)
        if (ad.state == AdState::Showing) return ad.id;
    return 0;
}

void LocalAdSdk::forget(uint64_t id) {
    dropEvents(id);
    ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [id](const AdRecord& ad) { return ad.id == id; }),
               ads_.end());
    adGone(id);
}

void LocalAdSdk::onInput(Scene& scene) {
    // A video up takes the device's back key (Escape, and V that the game treats alike): the
    // screen beneath must not answer its press or its release.
    if (videoShowing()) {
        Input& in = scene.input();
        for (int32_t key : {kEscapeKey, kVKey})
            if (in.getKeyDown(key)) in.claimKeyPress(key, this);
    }
    tick(scene);
    if (pending_.empty()) return;
    constexpr double kEps = 1e-9;
    const int64_t now = frame();
    const double time = scene.time().unscaledTime;
    // Only what was queued before this pass: events posted by the handlers wait for a later frame.
    const size_t count = pending_.size();
    for (size_t i = 0; i < count; ++i) {
        Pending& p = pending_[i];
        if (p.dead || p.dueFrame > now || p.dueTime > time + kEps) continue;
        p.dead = true;
        // Moved out first: a handler may post more events and reallocate the queue.
        Pending due = std::move(p);
        deliver(due);
    }
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.dead; }),
                   pending_.end());
}

void LocalAdSdk::deliver(Pending& p) {
    if (p.event == Event::Initialized) {
        initialized_ = true;
        if (p.done) p.done();
        return;
    }
    AdRecord* ad = record(p.adId);
    if (!ad || !ad->handle) return;
    RewardedAd& handle = *ad->handle;
    // The state changes before the handler runs, so it sees isLoaded() as the event says. The
    // handler is copied out because it may destroy the ad object that holds it.
    switch (p.event) {
        case Event::Loaded:
            if (ad->state != AdState::Loading) return;
            ad->state = AdState::Loaded;
            if (auto fn = handle.loaded) fn();
            break;
        case Event::FailedToLoad:
            if (ad->state != AdState::Loading) return;
            ad->state = AdState::Failed;
            if (auto fn = handle.failedToLoad) fn(p.error);
            break;
        case Event::EarnedReward:
            if (ad->state != AdState::Showing) return;
            if (auto fn = handle.userEarnedReward) fn(rewardType, rewardAmount);
            break;
        case Event::Closed:
            if (ad->state != AdState::Showing) return;
            ad->state = AdState::Shown;
            if (auto fn = handle.closed) fn();
            break;
        case Event::Initialized:
            break;
    }
}

}  // namespace lm
