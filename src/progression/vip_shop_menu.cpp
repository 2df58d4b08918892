/*
 * Trades one currency for another: taffy for coins or gems, and gems for packs of coins. An
 * exchange with a video takes two steps: the click checks the taffy and asks AdsManager for the
 * video, and the matching EarnedReward method makes the trade later through exchangeTaffy. The
 * exchange without a video calls exchangeTaffy directly. The balances live in ScoreManager, and
 * the new values set here are also written to the prefs store when there is one.
 */
#include "progression/vip_shop_menu.h"

#include "ads/ads_manager.h"
#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "progression/score_manager.h"
#include "progression/shop_kit.h"
#include "screens/audio_manager.h"

namespace lm {

void VIPShopMenu::sceneStart() {
    Scene& s = scene();
    audio_ = s.require("AudioManager").get<AudioManager>();
    score_ = s.require("ScoreManager").get<ScoreManager>();
    ads_ = s.require("AdsManager").get<AdsManager>();
    // Price and amount share the pack's index, so a pack with cost 50 and value 1000 gets the
    // label "50" and the line "1000 Coins". Controls or lines the scene lacks are skipped.
    for (size_t i = 0; i < size_t(kCoinPacks); ++i) {
        if (i < coinPackBtns.size()) ShopKit::setLabel(coinPackBtns[i], std::to_string(coinCosts[i]));
        if (i < coinPackTexts.size() && coinPackTexts[i]) coinPackTexts[i]->setText(std::to_string(coinValue[i]) + " Coins");
    }
}

// Hides both pages and leaves both tab buttons usable, so either page can be opened next.
void VIPShopMenu::deactiveUI() {
    ShopKit::setShown(taffyScroll, false);
    ShopKit::setShown(coinScroll, false);
    ShopKit::setUsable(taffyBtn, true);
    ShopKit::setUsable(coinBtn, true);
}

void VIPShopMenu::taffyBtnClick() { ShopKit::switchTab(taffyScroll, coinScroll, taffyBtn, coinBtn); }
void VIPShopMenu::coinBtnClick() { ShopKit::switchTab(coinScroll, taffyScroll, coinBtn, taffyBtn); }

bool VIPShopMenu::taffyForVideo() const { return score_->totalTaffyCountSG() >= kTaffyForVideo; }

void VIPShopMenu::taffyCoinClick() {
    // No taffy is taken here; that waits for TaffyCoinEarnedReward.
    if (taffyForVideo()) ads_->ShowRewardAd(ads_->taffyCoinName);
}

void VIPShopMenu::taffyGemClick() {
    if (taffyForVideo()) ads_->ShowRewardAd(ads_->taffyGemName);
}

// The taffy is checked again when the video pays out: it may have been spent meanwhile, and a
// balance never goes below 0.
bool VIPShopMenu::exchangeTaffy(float taffy, float coins, float gems) {
    // Written as a negated >= so that a balance that is not a number is refused too. Exactly
    // enough passes: 10 taffy at a cost of 10 leaves 0.
    if (!(score_->totalTaffyCountSG() >= taffy)) return false;
    audio_->playSound("reward");
    score_->totalTaffyCountSG(score_->totalTaffyCountSG() - taffy);
    PrefsStore* store = scene().service<PrefsStore>();
    if (store) store->setFloat(keys::totalTaffyCount, score_->totalTaffyCountSG());
    // A reward of 0 leaves that currency alone. Trading 10 taffy for 100 coins turns 25 taffy and
    // 40 coins into 15 and 140, with the gems unchanged.
    if (coins > 0) {
        score_->totalCoinCountSG(score_->totalCoinCountSG() + coins);
        if (store) store->setFloat(keys::totalCoinCount, score_->totalCoinCountSG());
    }
    if (gems > 0) {
        score_->totalGemCountSG(score_->totalGemCountSG() + gems);
        if (store) store->setFloat(keys::totalGemCount, score_->totalGemCountSG());
    }
    // One flush after all the writes, so what was paid and what was received are saved together.
    if (store) store->flush();
    return true;
}

void VIPShopMenu::TaffyCoinEarnedReward() { exchangeTaffy(kTaffyForVideo, kCoinsForTaffy, 0); }
// Costs 20 taffy instead of 10 for the same 100 coins, in place of the video.
void VIPShopMenu::taffyCoin20Click() { exchangeTaffy(kTaffyWithoutVideo, kCoinsForTaffy, 0); }
void VIPShopMenu::TaffyGemEarnedReward() { exchangeTaffy(kTaffyForVideo, 0, kGemsForTaffy); }

void VIPShopMenu::buyCoin(int i) {
    if (i < 0 || i >= kCoinPacks) return;
    // Gems turned into coins are no coin spend, so nothing is reported to the missions.
    if (!score_->payGems(float(coinCosts[size_t(i)]))) {
        // When payGems refuses, the player is led to BuyGemBtn and no coins are added.
        score_->BuyGemBtn();
        return;
    }
    audio_->playSound("reward");
    score_->totalCoinCountSG(score_->totalCoinCountSG() + float(coinValue[size_t(i)]));
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setFloat(keys::totalCoinCount, score_->totalCoinCountSG());
        store->flush();
    }
}

void VIPShopMenu::fields(Fields& f) {
    f("coinCosts", coinCosts, Data);
    f("coinValue", coinValue, Data);
    f("vipShopUI", vipShopUI);
    f("taffyBtn", taffyBtn);
    f("coinBtn", coinBtn);
    f("taffyScroll", taffyScroll);
    f("coinScroll", coinScroll);
    f("taffyCoinBtn", taffyCoinBtn);
    f("taffyGemBtn", taffyGemBtn);
    f("coinPackBtns", coinPackBtns);
    f("coinPackTexts", coinPackTexts);
}

}  // namespace lm
