/*
 * Answers ad loads and shows from two queues, so a test decides each result and its delay in
 * frames. Outcomes are added by direct calls or parsed from text, and both ways end in the same
 * two functions. Each load or show takes the oldest entry of its queue and posts events for a
 * later frame, so outcomes must be queued before the request they answer.
 */
#include "platform/scripted_rewarded_ad.h"

#include <charconv>
#include <stdexcept>

namespace lm {

namespace {

int checkedFrames(int frames) {
    // Throws before the callers push anything, so a bad count leaves the queues as they were.
    if (frames < 1)
        throw std::invalid_argument("scripted ads: an answer comes at least 1 frame later, not " +
                                    std::to_string(frames));
    return frames;
}

// The next word of `line` from `at`, skipping spaces.
std::string_view word(std::string_view line, size_t& at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    // At the end of the line this is an empty view, which the parser reads as a missing word.
    return line.substr(start, at - start);
}

}  // namespace

void ScriptedRewardedAdSdk::scriptLoad(LoadOutcome outcome, int frames, std::string error) {
    loads_.push_back({outcome, checkedFrames(frames), std::move(error)});
}

void ScriptedRewardedAdSdk::scriptShow(ShowOutcome outcome, int frames) {
    shows_.push_back({outcome, checkedFrames(frames)});
}

bool ScriptedRewardedAdSdk::script(std::string_view line, std::string& error) {
    size_t at = 0;
    std::string_view what = word(line, at), how = word(line, at), count = word(line, at);
    int frames = 1;
    if (!count.empty()) {
        auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), frames);
        // Parsing stops at the first non-digit, so "3x" yields 3 with `end` short of the word's
        // end and is refused; a number too large for int sets `ec`.
        if (ec != std::errc() || end != count.data() + count.size() || frames < 1) {
            error = "scripted ads: \"" + std::string(count) + "\" is not a number of frames (1 or more)";
            return false;
        }
    }
    if (!word(line, at).empty()) {
        error = "scripted ads: too many words in \"" + std::string(line) + "\"";
        return false;
    }
    if (what == "load" && (how == "ok" || how == "fail")) {
        scriptLoad(how == "ok" ? LoadOutcome::Loaded : LoadOutcome::Failed, frames);
        return true;
    }
    if (what == "show" && (how == "earn" || how == "close")) {
        scriptShow(how == "earn" ? ShowOutcome::Earned : ShowOutcome::Closed, frames);
        return true;
    }
    error = "scripted ads: \"" + std::string(line) +
            "\" is none of: load ok|fail [frames], show earn|close [frames]";
    return false;
}

void ScriptedRewardedAdSdk::initialize(std::function<void()> done) {
    calls_.push_back("initialize");
    // The field is public and can hold any value, so it is checked at each call, after the call
    // has been recorded.
    initializeAfter(checkedFrames(initializeFrames), std::move(done));
}

void ScriptedRewardedAdSdk::noteCall(const char* verb, const AdRecord& ad) {
    std::string call = std::string(verb) + " ad" + std::to_string(ad.id);
    if (std::string_view(verb) == "create") call += " " + ad.adUnitId;
    calls_.push_back(std::move(call));
}

void ScriptedRewardedAdSdk::startLoad(AdRecord& ad, const AdRequest&) {
    if (loads_.empty()) return;  // stays under way
    Load next = std::move(loads_.front());
    loads_.pop_front();
    if (next.outcome == LoadOutcome::Loaded)
        post(ad.id, Event::Loaded, frame() + next.frames);
    else
        post(ad.id, Event::FailedToLoad, frame() + next.frames, 0, std::move(next.error));
}

void ScriptedRewardedAdSdk::startShow(AdRecord& ad) {
    if (shows_.empty()) return;  // up until closeVideo()
    Show next = shows_.front();
    shows_.pop_front();
    // Both events get the same frame, the reward posted first: shown in frame 100 with 3 frames,
    // both are due in 103.
    if (next.outcome == ShowOutcome::Earned) post(ad.id, Event::EarnedReward, frame() + next.frames);
    post(ad.id, Event::Closed, frame() + next.frames);
}

void ScriptedRewardedAdSdk::closeVideo() {
    uint64_t id = showingAd();
    // With no video up, nothing is dropped or posted.
    if (id == 0) return;
    // Whatever the script had planned for this video is replaced by a close now.
    dropEvents(id);
    post(id, Event::Closed, frame());
}

}  // namespace lm
