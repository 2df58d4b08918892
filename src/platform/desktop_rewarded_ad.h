#pragma once
// The desktop's rewarded videos. A load answers after a delay of unscaled time; whether a video
// is available is drawn from the provider's own seeded generator against a fill rate (so the
// game's random sequence is left alone). Showing opens a full-screen "video" (AdVideoOverlay)
// with a countdown of unscaled time and a close button: the reward is earned when the countdown
// ends, and closing, allowed at any time, sends closed; closing early earns nothing.
//
// Headless sessions keep the same state without drawing it. The video is drawn when the overlay
// is registered with a Renderer (the scene's Renderer service is used when there is one).
//
// Pointer input while the video is up, two ways to wire it:
// - as the window's PointerSink: provide this object as the scene's PointerSink service and
//   set the user interface's sink with setNextPointerSink(). Events go on to the next sink while
//   no video shows; while one shows they stay here (a pointer that went down on the interface
//   before the video opened gets a Cancel there instead of its release);
// - or the user interface calls handlePointer() first for every event it applies and skips the
//   event when it returns true.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ad_video_overlay.h"
#include "platform/overlay.h"
#include "platform/random.h"
#include "platform/rewarded_ad.h"

namespace lm {

class FontCache;
class Renderer;

struct DesktopAdOptions {
    double loadDelaySeconds = 1.5;  // unscaled time from load() to its answer
    double fillRate = 1.0;          // share of loads that find a video, 0 to 1
    double videoSeconds = 5.0;      // the countdown, unscaled time
    uint64_t seed = 0xAD5EED;       // of the generator behind the fill draws
    bool closeWhenWatched = false;  // close by itself once the reward is earned (unattended play)
};

class DesktopRewardedAdSdk final : public LocalAdSdk, public PointerSink {
public:
    static constexpr const char* kNoFillError = "No fill: no video is available right now";

    // Throws std::invalid_argument naming the option that is out of range.
    explicit DesktopRewardedAdSdk(Scene& scene, DesktopAdOptions options = {}, FontCache* fonts = nullptr);
    ~DesktopRewardedAdSdk() override;

    // Throws std::invalid_argument with a message naming the option when one is out of range.
    static void validate(const DesktopAdOptions& options);
    const DesktopAdOptions& options() const { return options_; }
    // For later loads; throws like validate().
    void setFillRate(double rate);

    // Registers the video overlay with a renderer (nullptr unregisters). Call with nullptr before
    // the renderer goes away if it goes first.
    void attachRenderer(Renderer* renderer);

    bool videoShowing() const override { return video_.up; }
    void closeVideo() override;
    // The video on screen: its length, the seconds left and whether the reward is earned.
    const AdVideoState& video() const { return video_; }

    // Applies a pointer event now. True when the video took it (it takes every event while up:
    // a press and release on the close button closes the video).
    bool handlePointer(const PointerEvent& e);
    // The window's pointer events, applied in the next input step (see the top of this file).
    void queuePointer(const PointerEvent& e) override;
    void setNextPointerSink(PointerSink* next) { next_ = next; }

    // Where to click to close, in window coordinates.
    Vec2 closeButtonCentre() const { return overlay_.closeCentre(); }
    AdVideoOverlay& overlay() { return overlay_; }

protected:
    void startLoad(AdRecord& ad, const AdRequest& request) override;
    void startShow(AdRecord& ad) override;
    void tick(Scene& scene) override;
    void adGone(uint64_t id) override;

private:
    // A small set of pointer ids (the mouse and the fingers that are down).
    struct PointerSet {
        std::array<int64_t, 16> ids{};
        size_t count = 0;
        bool has(int64_t id) const;
        void add(int64_t id);
        void remove(int64_t id);
    };

    DesktopAdOptions options_;
    Random fill_;
    AdVideoState video_;
    uint64_t videoAd_ = 0;
    AdVideoOverlay overlay_;
    Renderer* renderer_ = nullptr;
    PointerSink* next_ = nullptr;
    std::vector<PointerEvent> queued_;
    PointerSet onClose_;  // went down on the close button
    PointerSet passed_;   // went down while no video showed, so the next sink has them
};

}  // namespace lm
