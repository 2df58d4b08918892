/*
 * Closes a finished run and leads on to the next one or to the main menu. closeRun shows the
 * distance and pickups, records a new best, saves the score, resets the run's systems and only
 * then opens the screen. While it is open, doubleCoinAd can ask for a video, and
 * DoubleCoinEarnedReward pays when that video has been earned. restartGame and exitGame are the
 * two ways out. Figures of the run come from the PlayerController and InGameScoreManager, lasting
 * balances from ScoreManager.
 */
#include "screens/death_menu.h"

#include <cmath>

#include "ads/ads_manager.h"
#include "core/energy_manager.h"
#include "core/game_manager.h"
#include "core/health_manager.h"
#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "progression/free_reward_menu.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_kit.h"

namespace lm {

void DeathMenu::sceneStart() {
    Scene& s = scene();
    gameManager = s.require("GameManager").get<GameManager>();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    scoreManager = s.require("ScoreManager").get<ScoreManager>();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    playerController = s.require("PlayerController").get<PlayerController>();
    energyManager = s.require("EnergyManager").get<EnergyManager>();
    healthManager = s.require("HealthManager").get<HealthManager>();
    adsManager = s.require("AdsManager").get<AdsManager>();
    freeRewardMenu = s.require("FreeRewardMenu").get<FreeRewardMenu>();
    // The counters are tied to their texts here, before closeRun shows values through them.
    meterShown_.bind(meterText);
    coinShown_.bind(coinText);
    candyShown_.bind(candyText);
    taffyShown_.bind(taffyText);
}

void DeathMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, deathUI, *audioManager, "exitGame", [this] { exitGame(); });
}

float DeathMenu::bestDistance() const {
    const PrefsStore* store = scene().service<PrefsStore>();
    const float best = store ? store->getFloat(keys::bestDistance, 0) : 0;
    // A missing, negative or non-finite value counts as 0. Without this a saved NaN or infinity
    // could never be beaten, as no distance compares greater than it.
    return std::isfinite(best) && best > 0 ? best : 0;
}

void DeathMenu::closeRun() {
    meterShown_.show(playerController->meterCount);
    // A run longer than every earlier one is the new best: saved at once, and celebrated.
    float best = bestDistance();
    // The distance must also round to at least 1, so that no record of "0" is celebrated. On a
    // fresh save 0.5 beats the best of 0 but rounds half to even to 0 and does not count, while
    // 0.6 does. Equalling the best is no record.
    const bool record = playerController->meterCount > best && CounterText::roundHalfEven(playerController->meterCount) > 0;
    if (record) {
        best = playerController->meterCount;
        if (PrefsStore* store = scene().service<PrefsStore>()) {
            store->setFloat(keys::bestDistance, best);
            store->flush();
        }
    }
    // The record banner and the line with the best distance take turns: one is shown exactly when
    // the other is hidden.
    ScreenKit::setShown(newRecordUI, record);
    if (bestText) {
        bestText->setText("Best " + CounterText::shownText(best));
        ScreenKit::setShown(&bestText->object(), !record);
    }
    coinShown_.show(inGameScoreManager->coinCountSG());
    candyShown_.show(inGameScoreManager->candyCountSg());
    taffyShown_.show(inGameScoreManager->taffyCountSG());
    // Doubling is offered only when the run brought coins to double.
    ScreenKit::setShown(doubleCoinBtn, inGameScoreManager->coinCountSG() > 0);
    scoreManager->saveScore();
    energyManager->resetEnergyBar();
    healthManager->resetHealthBar();
    gameManager->hideRunUi();
    // Puts time back to normal speed, whatever scale the run ended with.
    scene().time().timeScale = 1;
    gameManager->resetOnRunAll();
    ScreenKit::setShown(deathUI, true);
}

// Only asks for the video; no coins move until DoubleCoinEarnedReward.
void DeathMenu::doubleCoinAd() { adsManager->ShowRewardAd(adsManager->doubleCoinName); }

float DeathMenu::runCoins() const { return inGameScoreManager->coinCountSG(); }

// Adds to the lasting balance and saves it at once; the count of the run is left to the caller.
void DeathMenu::creditRunCoins(float coins) {
    audioManager->playSound("reward");
    scoreManager->totalCoinCountSG(scoreManager->totalCoinCountSG() + coins);
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setFloat(keys::totalCoinCount, scoreManager->totalCoinCountSG());
        store->flush();
    }
}

void DeathMenu::DoubleCoinEarnedReward() {
    // Read before the count is doubled. A run of 80 coins adds 80 to the balance and then shows
    // 160; reading it afterwards would add 160.
    const float coins = runCoins();
    creditRunCoins(coins);
    inGameScoreManager->coinCountSG(coins * 2);
    coinShown_.show(inGameScoreManager->coinCountSG());
    // Hiding the button keeps the same run from being offered a second doubling.
    ScreenKit::setShown(doubleCoinBtn, false);
}

void DeathMenu::restartGame() {
    ScreenKit::setShown(deathUI, false);
    // The reset goes ahead of justBeforeRun, so it cannot undo what that call prepares for the new
    // run.
    gameManager->resetOnRunAll();
    gameManager->justBeforeRun();
}

void DeathMenu::exitGame() {
    gameManager->hideRunUi();
    // A new day may have begun since the daily mission was collected or the free reward taken.
    missionManager->missionIfNextDay();
    freeRewardMenu->rewardIfNextDay();
    // The main menu's parts come up after the two day checks, so the menu opens with their results
    // in place.
    ScreenKit::setShown(mainMenu->mainUI, true);
    ScreenKit::setShown(mainMenu->scoreUI, true);
    ScreenKit::setShown(missionManager->missionUI, true);
    ScreenKit::setShown(deathUI, false);
}

void DeathMenu::fields(Fields& f) {
    f("deathUI", deathUI);
    f("doubleCoinBtn", doubleCoinBtn);
    f("meterText", meterText);
    f("coinText", coinText);
    f("candyText", candyText);
    f("taffyText", taffyText);
    f("bestText", bestText);
    f("newRecordUI", newRecordUI);
}

}  // namespace lm
