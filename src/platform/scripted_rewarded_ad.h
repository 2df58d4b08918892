#pragma once
// Rewarded videos for tests: every load and every show takes the next outcome from a script the
// test sets, and its events come a given number of frames later. It records the calls it
// receives, in order, so a test can check what the game asked for.
//
// With no load outcome scripted a load stays under way for good (a slot that is still loading);
// with no show outcome scripted a video stays up until closeVideo(). A video counts as showing
// until its closed event has been delivered.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rewarded_ad.h"

namespace lm {

class ScriptedRewardedAdSdk final : public LocalAdSdk {
public:
    enum class LoadOutcome { Loaded, Failed };
    enum class ShowOutcome { Earned, Closed };  // Earned: the reward, then closed

    explicit ScriptedRewardedAdSdk(Scene& scene) : LocalAdSdk(scene) {}

    // The next load's outcome, answered in the input step `frames` frames after the load
    // (at least 1; std::invalid_argument otherwise).
    void scriptLoad(LoadOutcome outcome, int frames = 1, std::string error = "No fill");
    void scriptShow(ShowOutcome outcome, int frames = 1);
    // The same from a line of text: "load ok [frames]", "load fail [frames]", "show earn
    // [frames]", "show close [frames]". False with the reason when the line is not one of these.
    bool script(std::string_view line, std::string& error);
    size_t loadsScripted() const { return loads_.size(); }
    size_t showsScripted() const { return shows_.size(); }

    // Frames from initialize() to its completion (at least 1).
    int initializeFrames = 1;
    void initialize(std::function<void()> done) override;

    bool videoShowing() const override { return showingAd() != 0; }
    void closeVideo() override;

    // "initialize", "create ad<n> <unit>", "load ad<n>", "show ad<n>": ads are numbered from 1
    // in the order they were made. Calls the ad's state ignores are recorded too.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

protected:
    void startLoad(AdRecord& ad, const AdRequest& request) override;
    void startShow(AdRecord& ad) override;
    void noteCall(const char* verb, const AdRecord& ad) override;

private:
    struct Load {
        LoadOutcome outcome;
        int frames;
        std::string error;
    };
    struct Show {
        ShowOutcome outcome;
        int frames;
    };
    std::deque<Load> loads_;
    std::deque<Show> shows_;
    std::vector<std::string> calls_;
};

}  // namespace lm
