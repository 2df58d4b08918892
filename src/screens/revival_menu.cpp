/*
 * Offers a way to continue after a crash: free, for gems, or for a rewarded video, with an exit
 * that closes the run. Each accepted offer calls revivalPlayer() and hides the panel. The gem
 * price and the video button change during a run, and resetOnRun() puts them back for the next
 * one.
 */
#include "screens/revival_menu.h"

#include "ads/ads_manager.h"
#include "core/counter_text.h"
#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "progression/score_manager.h"
#include "screens/death_menu.h"
#include "screens/screen_kit.h"

namespace lm {

void RevivalMenu::sceneStart() {
    Scene& s = scene();
    scoreManager = s.require("ScoreManager").get<ScoreManager>();
    playerController = s.require("PlayerController").get<PlayerController>();
    deathMenu = s.require("DeathMenu").get<DeathMenu>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    adsManager = s.require("AdsManager").get<AdsManager>();
    // The scene's price is kept before any doubling, since resetOnRun() returns to it.
    gemToReviveStart = gemToRevive;
    showPrice();
}

void RevivalMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, revivalUI, *audioManager, "exitBtn", [this] { exitBtn(); });
}

void RevivalMenu::showPrice() {
    if (gemToReviveText) gemToReviveText->setText(CounterText::shownText(gemToRevive));
}

void RevivalMenu::freeReviveBtn() {
    playerController->revivalPlayer();
    ScreenKit::setShown(revivalUI, false);
    // The free offer gives way to the two paid ones for the next time the panel opens.
    ScreenKit::setShown(payGemRevive, true);
    ScreenKit::setShown(videoAdRevive, true);
    ScreenKit::setShown(freeRevive, false);
}

void RevivalMenu::payGemReviveBtn() {
    const float gems = scoreManager->totalGemCountSG();
    // Too few gems leaves everything as it was, panel included; an exact match is enough.
    if (gems < float(gemToRevive)) return;
    scoreManager->totalGemCountSG(gems - float(gemToRevive));
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        // The new balance is flushed at once, before the revival, so the payment does not wait for
        // a later save.
        store->setFloat(keys::totalGemCount, scoreManager->totalGemCountSG());
        store->flush();
    }
    // The next revival costs twice as much: a price of 2 becomes 4, then 8, until resetOnRun().
    gemToRevive *= 2;
    showPrice();
    playerController->revivalPlayer();
    ScreenKit::setShown(revivalUI, false);
}

// This only requests the video; the revival itself is in ReviveEarnedReward().
void RevivalMenu::videoAdReviveBtn() { adsManager->ShowRewardAd(adsManager->reviveName); }

void RevivalMenu::ReviveEarnedReward() {
    playerController->revivalPlayer();
    ScreenKit::setShown(revivalUI, false);
    // The video offer stays hidden until resetOnRun() or a free revival shows it again. The gem
    // price is not raised.
    ScreenKit::setShown(videoAdRevive, false);
}

void RevivalMenu::exitBtn() {
    // The player is stopped before closeRun() banks the results and resets the course.
    playerController->runningSG(false);
    ScreenKit::setShown(inGameScoreManager->pauseBtn, false);
    deathMenu->closeRun();
    ScreenKit::setShown(revivalUI, false);
}

void RevivalMenu::resetOnRun() {
    // Routines still pending on this screen are dropped so that they cannot act on the new run.
    stopAllRoutines();
    gemToRevive = gemToReviveStart;
    showPrice();
    ScreenKit::setShown(videoAdRevive, true);
    ScreenKit::setShown(payGemRevive, true);
}

void RevivalMenu::fields(Fields& f) {
    f("revivalUI", revivalUI);
    f("freeRevive", freeRevive);
    f("payGemRevive", payGemRevive);
    f("videoAdRevive", videoAdRevive);
    f("gemToReviveText", gemToReviveText);
    f("gemToRevive", gemToRevive, Data);
    f("gemToReviveStart", gemToReviveStart);
}

}  // namespace lm
