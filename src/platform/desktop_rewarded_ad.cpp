/*
 * Plays a simulated rewarded ad: loads are filled or refused by a seeded draw, and a shown ad runs
 * a countdown drawn by an overlay. Pointer events arrive through queuePointer(), which holds them
 * for tick() while the video is up and otherwise passes them to next_. tick() handles the held
 * events, then advances the countdown. Outcomes are posted as events carrying the ad's id. video_
 * is shared with the overlay, which is given it at construction.
 */
#include "platform/desktop_rewarded_ad.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/renderer.h"

namespace lm {

namespace {

// Infinity and NaN are refused even when high is infinite; an infinite high only means there is no
// upper limit.
void requireRange(const char* what, double value, double low, double high) {
    if (std::isfinite(value) && value >= low && value <= high) return;
    std::string range = std::isinf(high) ? "at least " + std::to_string(low)
                                         : "between " + std::to_string(low) + " and " + std::to_string(high);
    throw std::invalid_argument(std::string("rewarded ads: ") + what + " must be " + range + ", not " +
                                std::to_string(value));
}

}  // namespace

bool DesktopRewardedAdSdk::PointerSet::has(int64_t id) const {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

void DesktopRewardedAdSdk::PointerSet::add(int64_t id) {
    // Ids are kept unique, and a new one is dropped when the array is full.
    if (has(id) || count == ids.size()) return;
    ids[count++] = id;
}

void DesktopRewardedAdSdk::PointerSet::remove(int64_t id) {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id) {
            // The last id fills the gap, so removal does not keep the order.
            ids[i] = ids[--count];
            return;
        }
}

void DesktopRewardedAdSdk::validate(const DesktopAdOptions& o) {
    requireRange("the load delay (seconds)", o.loadDelaySeconds, 0, INFINITY);
    requireRange("the fill rate", o.fillRate, 0, 1);
    requireRange("the video length (seconds)", o.videoSeconds, 0, INFINITY);
}

DesktopRewardedAdSdk::DesktopRewardedAdSdk(Scene& scene, DesktopAdOptions options, FontCache* fonts)
    : LocalAdSdk(scene), options_(options), fill_(options.seed), overlay_(video_, fonts) {
    // Throws before the overlay is registered, so a failed construction leaves no pointer to it in
    // the renderer.
    validate(options_);
    queued_.reserve(32);
    if (Renderer* r = scene.service<Renderer>()) attachRenderer(r);
}

// The renderer was given a pointer to overlay_, so that must be withdrawn before the member is
// destroyed.
DesktopRewardedAdSdk::~DesktopRewardedAdSdk() { attachRenderer(nullptr); }

void DesktopRewardedAdSdk::setFillRate(double rate) {
    DesktopAdOptions o = options_;
    // Checked on a copy, so a refused rate leaves the current options untouched.
    o.fillRate = rate;
    validate(o);
    options_.fillRate = rate;
}

void DesktopRewardedAdSdk::attachRenderer(Renderer* renderer) {
    if (renderer == renderer_) return;
    if (renderer_) renderer_->removeOverlay(&overlay_);
    renderer_ = renderer;
    if (renderer_) renderer_->addOverlay(&overlay_);
}

void DesktopRewardedAdSdk::startLoad(AdRecord& ad, const AdRequest&) {
    // One draw per load, in [0, 1): a rate of 1 always fills, 0 never does.
    const bool filled = double(fill_.nextU32()) / 4294967296.0 < options_.fillRate;
    // Both outcomes wait for the same delay. As the draw must be strictly below the rate, a draw
    // of 0.25 fills at rate 0.5 but not at 0.25.
    const double due = scene().time().unscaledTime + options_.loadDelaySeconds;
    if (filled)
        post(ad.id, Event::Loaded, frame() + 1, due);
    else
        post(ad.id, Event::FailedToLoad, frame() + 1, due, kNoFillError);
}

void DesktopRewardedAdSdk::startShow(AdRecord& ad) {
    videoAd_ = ad.id;
    video_.up = true;
    video_.seconds = options_.videoSeconds;
    video_.secondsLeft = options_.videoSeconds;
    video_.earned = false;
    onClose_.count = 0;
}

void DesktopRewardedAdSdk::closeVideo() {
    // A second call does nothing, so one showing posts Closed at most once.
    if (!video_.up) return;
    video_.up = false;
    onClose_.count = 0;
    post(videoAd_, Event::Closed, frame());
}

void DesktopRewardedAdSdk::adGone(uint64_t id) {
    // The ad object was dropped while its video played: the video goes with it, unreported.
    if (video_.up && videoAd_ == id) {
        video_.up = false;
        onClose_.count = 0;
    }
}

void DesktopRewardedAdSdk::tick(Scene& scene) {
    // Input goes before the countdown: a close handled in this frame ends the video without a
    // reward, even if its time would have run out now.
    for (const PointerEvent& e : queued_) handlePointer(e);
    queued_.clear();
    // Once earned, the video may stay up until closed, but the reward is not posted again.
    if (!video_.up || video_.earned) return;
    video_.secondsLeft -= scene.time().unscaledDeltaTime;
    // The small tolerance absorbs rounding left by summing frame times; a remainder of 0.0000005
    // counts as finished.
    if (video_.secondsLeft > 1e-6) return;
    video_.secondsLeft = 0;
    video_.earned = true;
    // Posted ahead of the Closed event that closeVideo() may add.
    post(videoAd_, Event::EarnedReward, frame());
    if (options_.closeWhenWatched) closeVideo();
}

bool DesktopRewardedAdSdk::handlePointer(const PointerEvent& e) {
    if (!video_.up) return false;
    using Kind = PointerEvent::Kind;
    switch (e.kind) {
        case Kind::Down:
            if (overlay_.hitsClose(e.x, e.y)) onClose_.add(e.id);
            break;
        case Kind::Move:
            break;
        case Kind::Up:
            // Like a button: pressed on it and released on it.
            if (onClose_.has(e.id) && overlay_.hitsClose(e.x, e.y)) {
                closeVideo();
                return true;
            }
            onClose_.remove(e.id);
            break;
        case Kind::Cancel:
            onClose_.remove(e.id);
            break;
    }
    // While the video is up it consumes every pointer event, on the button or not.
    return true;
}

void DesktopRewardedAdSdk::queuePointer(const PointerEvent& e) {
    using Kind = PointerEvent::Kind;
    if (video_.up) {
        if (passed_.has(e.id)) {
            // The interface saw this pointer go down; it must not see it click through the video.
            passed_.remove(e.id);
            if (next_) next_->queuePointer({Kind::Cancel, e.id, e.x, e.y});
        }
        queued_.push_back(e);
        return;
    }
    // Remembers which pointers the interface saw pressed, so that a video opening mid-press can
    // cancel them.
    if (e.kind == Kind::Down) passed_.add(e.id);
    if (e.kind == Kind::Up || e.kind == Kind::Cancel) passed_.remove(e.id);
    if (next_) next_->queuePointer(e);
}

}  // namespace lm
