/*
 * Keeps two rewarded videos on hand, shows one for a named reward and pays that reward afterwards.
 * ShowRewardAd notes the name and shown() stops game time; the ad's events then lead through
 * EarnedReward and GiveRewards to payOut. The payout's delay counts game time, so it waits until
 * closed() has put the time scale back. showingSlot_ and pendingReward_ keep a second request out
 * while a video or a payout is under way. sceneStart has to come first, since the menu pointers it
 * fills are used without null checks.
 */
#include "ads/ads_manager.h"

#include <cmath>

#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/rewarded_ad.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "progression/cong_reward_menu.h"
#include "progression/free_reward_menu.h"
#include "progression/mission_manager.h"
#include "progression/vip_shop_menu.h"
#include "screens/death_menu.h"
#include "screens/revival_menu.h"

namespace lm {

namespace {

void setUsable(SceneObject* o, bool usable) {
    // A null object or one without a button is passed over, and a button already in the wanted
    // state gets no call.
    UiButton* b = o ? o->get<UiButton>() : nullptr;
    if (b && b->interactable() != usable) b->setInteractable(usable);
}

}  // namespace

void AdsManager::sceneStart() {
    Scene& s = scene();
    revivalMenu = s.require("RevivalMenu").get<RevivalMenu>();
    deathMenu = s.require("DeathMenu").get<DeathMenu>();
    vIPShopMenu = s.require("VIPShopMenu").get<VIPShopMenu>();
    freeRewardMenu = s.require("FreeRewardMenu").get<FreeRewardMenu>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    congRewardMenu = s.require("CongRewardMenu").get<CongRewardMenu>();
    selectedRewardNumber = 1;
    // payOut compares the name in the saved record with these strings. A record written under a
    // name that is changed later would match no branch and be removed unpaid.
    reviveName = "revive";
    doubleCoinName = "doubleCoin";
    taffyCoinName = "taffyCoin";
    taffyGemName = "taffyGem";
    dailyName = "daily";
    getMissionsName = "getMissions";
    getDailyMissionName = "getDailyMission";

    // A reward earned in a game that ended before paying it is paid once this launch is in view.
    if (const PrefsStore* store = s.service<PrefsStore>(); store && store->hasKey(keys::pendingReward))
        invokeLater("payLeftOver", 1.2, [this] { payLeftOver(); });

    // The left-over payout is scheduled before this point, so it still happens where the return
    // below leaves ads off.
    const System* system = s.service<System>();
    sdk_ = s.service<RewardedAdSdk>();
    if (!system || !system->onDevice() || !sdk_) return;  // the development environment: no ads
    adsOn_ = true;
    sdk_->initialize([] {});
    // The requests come last because a loaded event ends in setVideoBtns, which goes through the
    // menu pointers filled above.
    OneRequestReward();
    TwoRequestReward();
}

// ---------------------------------------------------------------- slots

void AdsManager::OneRequestReward() { request(1); }
void AdsManager::TwoRequestReward() { request(2); }

void AdsManager::request(int slot) {
    if (!sdk_) return;
    std::unique_ptr<RewardedAd>& ad = slot == 1 ? oneRewardedAd : TwoRewardedAd;
    // The old object goes first: events it still had on their way are dropped with it.
    ad.reset();
    ad = sdk_->create(rewardAdId);
    if (slot == 1) {
        // The handlers are attached before load(), so an event raised during that call already
        // finds them.
        ad->loaded = [this] { OneRewardedAdLoaded(); };
        ad->failedToLoad = [this](const std::string&) { OneRewardedAdFailedToLoad(); };
        ad->closed = [this] { OneRewardedAdClosed(); };
    } else {
        ad->loaded = [this] { TwoRewardedAdLoaded(); };
        ad->failedToLoad = [this](const std::string&) { TwoRewardedAdFailedToLoad(); };
        ad->closed = [this] { TwoRewardedAdClosed(); };
    }
    // Both slots share this handler: the reward follows selectedRewardName, not the slot that
    // played.
    ad->userEarnedReward = [this](const std::string&, double) { EarnedReward(); };
    ad->load(sdk_->defaultRequest());
}

void AdsManager::OneRewardedAdLoaded() { EnableVideoBtns(); }
void AdsManager::TwoRewardedAdLoaded() { EnableVideoBtns(); }

void AdsManager::OneRewardedAdFailedToLoad() {
    // Stopping the routine of the same name first keeps one wait per slot: a second failure starts
    // the delay over and does not add another request.
    stopRoutine("RefreshOneAdCo");
    startRoutine("RefreshOneAdCo", RefreshOneAdCo());
}

void AdsManager::TwoRewardedAdFailedToLoad() {
    stopRoutine("RefreshTwoAdCo");
    startRoutine("RefreshTwoAdCo", RefreshTwoAdCo());
}

Routine AdsManager::RefreshOneAdCo() {
    co_await waitUnscaledSeconds(kRetrySeconds);
    OneRequestReward();
}

Routine AdsManager::RefreshTwoAdCo() {
    co_await waitUnscaledSeconds(kRetrySeconds);
    TwoRequestReward();
}

void AdsManager::OneRewardedAdClosed() { closed(1); }
void AdsManager::TwoRewardedAdClosed() { closed(2); }

void AdsManager::shown(int slot) {
    showingSlot_ = slot;
    earnedThisVideo_ = false;
    Time& t = scene().time();
    // The scale is remembered, not assumed to be 1: a video opened while the game stood at 0 hands
    // back 0 when it closes.
    timeScaleBefore_ = t.timeScale;
    t.timeScale = 0;
}

void AdsManager::closed(int slot) {
    // A close reported for a slot that is not up must not touch the time scale, as
    // timeScaleBefore_ belongs to the video on screen.
    if (showingSlot_ == slot) {
        showingSlot_ = 0;
        scene().time().timeScale = timeScaleBefore_;
    }
    // A new object at once: each one shows a single video.
    request(slot);
}

// ---------------------------------------------------------------- showing

void AdsManager::ShowRewardAd(const std::string& name) {
    // One video at a time, and one reward on its way at a time: the name of the video up or of
    // the reward on its way decides where the reward goes and whether the panel shows.
    if (videoShowing() || rewardPending()) return;
    selectedRewardName = name;
    if (!adsOn_) return;
    const bool one = oneRewardedAd && oneRewardedAd->isLoaded();
    const bool two = TwoRewardedAd && TwoRewardedAd->isLoaded();
    // The preferred slot plays if it is loaded, else the other one. With preference 2 and both
    // loaded, this test fails and slot 2 plays below; with preference 2 and only slot 1 loaded,
    // slot 1 plays here. With neither loaded, nothing happens.
    if (one && (selectedRewardNumber == 1 || !two)) {
        shown(1);
        oneRewardedAd->show();
        // The video just shown is used up and the other slot has none, so the buttons stay off
        // until the next loaded event.
        if (!two) DisableVideoBtns();
        selectedRewardNumber = 2;
    } else if (two && (selectedRewardNumber == 2 || !one)) {
        shown(2);
        TwoRewardedAd->show();
        if (!one) DisableVideoBtns();
        selectedRewardNumber = 1;
    }
}

void AdsManager::setVideoBtns(bool usable) {
    setUsable(revivalMenu->videoAdRevive, usable);
    setUsable(deathMenu->doubleCoinBtn, usable);
    setUsable(vIPShopMenu->taffyCoinBtn, usable);
    setUsable(vIPShopMenu->taffyGemBtn, usable);
    for (SceneObject* b : freeRewardMenu->watchVideoBtns) setUsable(b, usable);
    setUsable(missionManager->getVideoRewardBtn, usable);
    setUsable(missionManager->getVideoDailyRewardBtn, usable);
}

void AdsManager::EnableVideoBtns() { setVideoBtns(true); }
void AdsManager::DisableVideoBtns() { setVideoBtns(false); }

// ---------------------------------------------------------------- rewards

void AdsManager::EarnedReward() {
    // One reward per video shown, however often the provider reports it.
    if (earnedThisVideo_) return;
    // Stays set until shown() clears it for the next video.
    earnedThisVideo_ = true;
    GiveRewards();
}

void AdsManager::GiveRewards() {
    // Saved at once, so that a game that ends before the payout still pays it next time.
    const std::string name = selectedRewardName;
    float coins = 0;
    if (name == doubleCoinName) coins = deathMenu->runCoins();
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setString(keys::pendingReward, name);
        // Without this key payLeftOver reads 0 coins, which is what the other rewards carry.
        if (coins > 0) store->setFloat(keys::pendingRewardCoins, coins);
        store->flush();
    }
    pendingReward_ = name;
    invokeLater("GiveRewards", kRewardDelaySeconds, [this, name, coins] { payOut(name, coins); });
    // The panel shows congLine_, which payOut writes. Both calls have the same delay, so the
    // payout has to stay queued ahead of this one.
    invokeLater("showCongRewardUI", kRewardDelaySeconds, [this] { showCongRewardUI(); });
}

bool AdsManager::payOut(const std::string& name, float savedCoins) {
    pendingReward_.clear();
    PrefsStore* store = scene().service<PrefsStore>();
    if (store) {
        // The record goes whether or not the reward can still be paid. A revival left over from an
        // ended game, for instance, finds its screen closed and is dropped instead of being tried
        // at every launch.
        store->deleteKey(keys::pendingReward);
        store->deleteKey(keys::pendingRewardCoins);
    }
    // The screen beneath is usable again from the video's close on, and a left-over reward is paid
    // at a launch: a reward whose screen has moved on is paid as far as it still can be, never
    // twice.
    congLine_ = kThanksLine;
    bool paid = false;
    if (name == reviveName) {
        paid = revivalMenu->revivalUI && revivalMenu->revivalUI->active();
        if (paid) revivalMenu->ReviveEarnedReward();
    } else if (name == doubleCoinName) {
        if (deathMenu->deathUI && deathMenu->deathUI->active()) {
            // With the death screen up, its live count replaces the saved one, and it is read
            // before the doubling so that the panel names the amount added. With the screen gone,
            // a saved 37 is credited directly and the line reads "+37 coins more for your run".
            savedCoins = deathMenu->runCoins();
            deathMenu->DoubleCoinEarnedReward();
        } else if (savedCoins > 0) {
            deathMenu->creditRunCoins(savedCoins);
        }
        paid = savedCoins > 0;
        congLine_ = coinsLine(savedCoins, "more for your run");
    } else if (name == taffyCoinName || name == taffyGemName) {
        const bool coins = name == taffyCoinName;
        paid = vIPShopMenu->exchangeTaffy(VIPShopMenu::kTaffyForVideo, coins ? VIPShopMenu::kCoinsForTaffy : 0,
                                          coins ? 0 : VIPShopMenu::kGemsForTaffy);
        // The figures in these texts are written out by hand and have to change together with the
        // VIPShopMenu constants passed above.
        congLine_ = !paid ? "The exchange needs 10 taffy" : coins ? "10 taffy became 100 coins" : "10 taffy became 10 gems";
    } else if (name == dailyName) {
        // Read before the payout call, so that the check and the table lookup below use the step
        // that was current when the reward was paid.
        const int step = freeRewardMenu->dailyRewardNumber;
        freeRewardMenu->DailyEarnedReward();
        paid = step >= 0 && step < FreeRewardMenu::kRewards;
        if (paid) {
            const FreeRewardMenu::Reward& r = FreeRewardMenu::kRewardTable[size_t(step)];
            congLine_ = "+" + std::to_string(int(r.coins)) + " coins and +" + std::to_string(int(r.gems)) + " gems";
        }
    } else if (name == getMissionsName) {
        // Asked before collecting: if the missions can no longer be collected, nothing is paid and
        // the line stays at the plain thanks.
        paid = missionManager->slotsCollectable();
        if (paid) {
            missionManager->GetMissionsEarnedReward();
            congLine_ = coinsLine(200, "for your missions");
        }
    } else if (name == getDailyMissionName) {
        paid = missionManager->dailyCollectable();
        if (paid) {
            missionManager->GetDailyMissionEarnedReward();
            congLine_ = coinsLine(300, "for the daily mission");
        }
    }
    // The reward's own writes and the record's removal go in one commit.
    if (store) store->flush();
    return paid;
}

std::string AdsManager::coinsLine(float coins, std::string_view what) {
    // The cast cuts off any fraction, so 12.9 is shown as "+12 coins".
    return "+" + std::to_string(int64_t(coins)) + " coins " + std::string(what);
}

void AdsManager::showCongRewardUI() {
    // This does not look at whether payOut paid: a refused exchange still opens the panel, with
    // the line that says how much taffy it needs.
    if (selectedRewardName != reviveName) congRewardMenu->show(congLine_);
}

void AdsManager::payLeftOver() {
    PrefsStore* store = scene().service<PrefsStore>();
    if (!store || !store->hasKey(keys::pendingReward)) return;
    const std::string name = store->getString(keys::pendingReward);
    const float coins = saved::clampAmount(store->getFloat(keys::pendingRewardCoins, 0));
    // A left-over reward opens the panel only when something was paid, so a dropped one passes
    // without a message at launch.
    if (payOut(name, coins)) congRewardMenu->show(congLine_);
}

void AdsManager::fields(Fields& f) {
    f("rewardAdId", rewardAdId, Data);
    f("selectedRewardNumber", selectedRewardNumber);
    f("selectedRewardName", selectedRewardName);
    f("reviveName", reviveName);
    f("doubleCoinName", doubleCoinName);
    f("taffyCoinName", taffyCoinName);
    f("taffyGemName", taffyGemName);
    f("dailyName", dailyName);
    f("getMissionsName", getMissionsName);
    f("getDailyMissionName", getDailyMissionName);
    f("revivalMenu", revivalMenu);
    f("deathMenu", deathMenu);
    f("vIPShopMenu", vIPShopMenu);
    f("freeRewardMenu", freeRewardMenu);
    f("missionManager", missionManager);
    f("congRewardMenu", congRewardMenu);
}

}  // namespace lm
