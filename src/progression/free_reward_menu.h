#pragma once
// The daily free reward: three rewards a day in a fixed order, each earned by watching a video,
// growing from the first to the third. The day's run starts with the first reward earned and is
// cleared by the first check after the next local midnight, timed by a day-rollover wait of its
// own; the checks run at scene start and on leaving the end-of-run screen for the title.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene.h"

namespace lm {

class AdsManager;
class AudioManager;
class GameManager;
class MainMenu;
class MissionManager;
class ScoreManager;
class UiText;

class FreeRewardMenu : public Component {
public:
    static constexpr int kRewards = 3;
    // What each step pays.
    struct Reward {
        float coins, gems;
    };
    static constexpr std::array<Reward, kRewards> kRewardTable = {{{50, 5}, {100, 10}, {150, 15}}};

    // ---- state
    // The step of today's rewards: 0, 1 or 2 that reward is next; 3 all three earned.
    int dailyRewardNumber = 0;
    // The day-rollover wait: the milliseconds still to wait from the anchor, the boot clock and
    // the wall clock at the anchor.
    int64_t timeTillNextDayReward = 0;
    int64_t timeSavedBootReward = 0;
    int64_t timeSavedSystemReward = 0;

    // ---- wired by scene assembly
    SceneObject* freeRewardUI = nullptr;
    // Per reward: its watch-video control, its locked look and its earned mark.
    std::vector<SceneObject*> watchVideoBtns;
    std::vector<SceneObject*> lockVideoBtns;
    std::vector<SceneObject*> finishIcons;
    // The panel with the three rewards; the panel once all three are earned.
    SceneObject* rewardDialog = nullptr;
    SceneObject* comeTomDialog = nullptr;
    // On the door: how many of today's gifts are still to be had (hidden once none is).
    SceneObject* giftsLeftBadge = nullptr;
    UiText* giftsLeftText = nullptr;

    // ---- collaborators
    MainMenu* mainMenu = nullptr;
    MissionManager* missionManager = nullptr;
    AdsManager* adsManager = nullptr;
    AudioManager* audioManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    GameManager* gameManager = nullptr;

    // The watch-video controls: a video for the reward "daily".
    void watchVideoClick();
    // The video has paid out: today's next reward.
    void DailyEarnedReward();
    // The new-day check: once the wait is over, the day's rewards start again from the first.
    void rewardIfNextDay();
    // Shows the screen's state for the current step.
    void UnlockDailyDialogs();
    // Closes the screen.
    void exitBtn();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "FreeRewardMenu"; }
    void fields(Fields& f) override;
};

}  // namespace lm
