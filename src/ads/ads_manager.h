#pragma once
// The rewarded-video controller. It keeps two videos loaded side by side, shows one when a screen
// asks for it by a reward name, and once the viewer has earned the reward routes it, a tenth of a
// second later, to the screen that asked, then shows the congratulation panel. The video buttons
// of every screen are usable while a video is ready and unusable once none is left.
//
// Each slot cycles: requesting, loaded, shown, closed, requesting again with a new ad object; a
// failed load is asked again 5 seconds later, for as long as loading fails. In the development
// environment nothing is loaded and the buttons keep the state their screens gave them.
//
// An earned reward is written to the saved state at once, and taken off in the same commit that
// pays it. A game ended between the two (killed, crashed, the battery gone) pays that reward at
// its next launch, once, where the reward still makes sense there: the daily free reward, the
// taffy exchanges, doubled run coins and the collects of missions that are still complete. A
// revival belongs to a run that the end of the game has ended, so it goes with it.
//
// While a video is up it covers the game, and the game's time stands still beneath it, as it
// does on a phone whose app the video has sent to the background: nothing runs on unseen, and a
// reward is paid once the game is back in view.
#include <memory>
#include <string>
#include <string_view>

#include "platform/rewarded_ad.h"
#include "platform/scene.h"

namespace lm {

class CongRewardMenu;
class DeathMenu;
class FreeRewardMenu;
class MissionManager;
class RevivalMenu;
class VIPShopMenu;

class AdsManager : public Component {
public:
    // A failed load is asked again after this long (real time: the pause screen stops no retry).
    static constexpr double kRetrySeconds = 5.0;
    // From the earned reward to its payout, in game time.
    static constexpr double kRewardDelaySeconds = 0.1;

    // The two slots; each request replaces its slot's object.
    std::unique_ptr<RewardedAd> oneRewardedAd, TwoRewardedAd;
    // The slot to prefer on the next show: 1 or 2.
    int selectedRewardNumber = 1;
    // The reward name of the latest show request.
    std::string selectedRewardName;
    std::string reviveName, doubleCoinName, taffyCoinName, taffyGemName, dailyName, getMissionsName,
        getDailyMissionName;
    // The rewarded-ad unit both slots load from (configuration, in the scene data).
    std::string rewardAdId;

    RevivalMenu* revivalMenu = nullptr;
    DeathMenu* deathMenu = nullptr;
    VIPShopMenu* vIPShopMenu = nullptr;
    FreeRewardMenu* freeRewardMenu = nullptr;
    MissionManager* missionManager = nullptr;
    CongRewardMenu* congRewardMenu = nullptr;

    // The one entry point of the screens: shows a video that pays the named reward, or does
    // nothing when none is loaded (the buttons are unusable then), while another video is up or
    // while the previous reward is still on its way.
    void ShowRewardAd(const std::string& name);

    // Every video button usable, or none.
    void EnableVideoBtns();
    void DisableVideoBtns();
    // The viewer earned the reward of the video on screen: routes it by selectedRewardName.
    void GiveRewards();
    // The congratulation panel, for every reward but a revival.
    void showCongRewardUI();
    // Replace the slot's ad object with a new one and load it.
    void OneRequestReward();
    void TwoRequestReward();

    // The ad objects' events.
    void OneRewardedAdLoaded();
    void OneRewardedAdFailedToLoad();
    void OneRewardedAdClosed();
    void TwoRewardedAdLoaded();
    void TwoRewardedAdFailedToLoad();
    void TwoRewardedAdClosed();
    void EarnedReward();

    Routine RefreshOneAdCo();
    Routine RefreshTwoAdCo();

    // A video this controller showed is up now.
    bool videoShowing() const { return showingSlot_ != 0; }
    // An earned reward waits for its payout.
    bool rewardPending() const { return !pendingReward_.empty(); }

    void sceneStart() override;
    const char* typeName() const override { return "AdsManager"; }
    void fields(Fields& f) override;

private:
    void request(int slot);
    void shown(int slot);
    void closed(int slot);
    void setVideoBtns(bool usable);
    // Takes the saved record off (staged: the payout's own commit carries it) and pays, true when
    // something was paid; doubled coins come with the run's coins as they were when the video
    // earned them.
    bool payOut(const std::string& name, float savedCoins);
    // Pays what a game that ended before its payout left in the saved state.
    void payLeftOver();
    // "+200 coins for your missions", for the congratulation panel.
    static std::string coinsLine(float coins, std::string_view what);
    static constexpr const char* kThanksLine = "Thanks for watching!";

    RewardedAdSdk* sdk_ = nullptr;
    bool adsOn_ = false;
    // The slot whose video is up (0: none), and the game's time scale before it came up.
    int showingSlot_ = 0;
    float timeScaleBefore_ = 1;
    // The video shown last has reported its reward.
    bool earnedThisVideo_ = false;
    // The earned reward on its way to the payout, and what the panel says of the last payout.
    std::string pendingReward_;
    std::string congLine_;
};

}  // namespace lm
