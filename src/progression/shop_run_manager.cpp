/*
 * Sells boosts for coins before a run and starts the bought ones when the run begins. A purchase
 * takes the price from the balance ScoreManager holds and marks the boost in activePowerups;
 * activeShopRun later reads those marks, starts the effects on the PlayerController and raises
 * their flags; resetOnRun clears both for the next round. The boost number indexes prices, marks
 * and controls alike, so all of them must keep the order of the Boost enum. sceneStart has to run
 * first, because the managers it looks up are used without a null check.
 */
#include "progression/shop_run_manager.h"

#include <cstdio>

#include "core/counter_text.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "platform/particle_emitter.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "screens/audio_manager.h"
#include "screens/screen_kit.h"

namespace lm {

namespace {
// Passed to doAddMission together with the price each time a boost is bought.
constexpr int kSpendCoinsMission = 0;

// Guards the fixed arrays of six entries: 0 to 5 pass, while -1 and 6 are refused.
bool valid(int boost) { return boost >= 0 && boost < ShopRunManager::kBoosts; }

// "20 s", or "7.5 s" for a duration that is not whole.
std::string durationText(float seconds) {
    // %g prints at most six significant digits and drops trailing zeros, so any float fits in the
    // buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", double(seconds));
    return buf;
}
}  // namespace

void ShopRunManager::sceneStart() {
    Scene& s = scene();
    playerController = s.require("PlayerController").get<PlayerController>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    scoreManager = s.require("ScoreManager").get<ScoreManager>();
    // Marks and flags both start down, so no boost counts as bought or running when the scene
    // opens.
    activePowerups.fill(false);
    for (int i = 0; i < kBoosts; ++i) boostFlag(i) = false;

    // The label lists come from the scene and may be shorter than the price array or hold nulls,
    // so the loop ends at the shorter of the two.
    for (size_t i = 0; i < priceTexts.size() && i < powerupCost.size(); ++i)
        if (priceTexts[i]) priceTexts[i]->setText(std::to_string(powerupCost[i]));
    // valid() ends the loop after the sixth label; past that boostTimeSec would answer 0.
    for (size_t i = 0; i < durationTexts.size() && valid(int(i)); ++i)
        if (durationTexts[i]) durationTexts[i]->setText(durationText(boostTimeSec(int(i))));
    for (SceneObject* mark : boughtMarks) ScreenKit::setShown(mark, false);
}

// An index outside the six boosts gives a duration of 0.
float ShopRunManager::boostTimeSec(int boost) const {
    switch (boost) {
        case Shield: return shieldTimeSec;
        case Ghost: return ghostTimeSec;
        case Magnet: return magnetTimeSec;
        case Doublecoin: return doublecoinTimeSec;
        case Nomana: return nomanaTimeSec;
        case Sweetcandy: return sweetcandyTimeSec;
        default: return 0;
    }
}

// Returns a reference so that callers can set or clear the flag through it. It must refer to
// something, so every index other than 0 to 4 lands on sweetcandyFlag; check the index before
// calling.
bool& ShopRunManager::boostFlag(int boost) {
    switch (boost) {
        case Shield: return shieldFlag;
        case Ghost: return ghostFlag;
        case Magnet: return magnetFlag;
        case Doublecoin: return doublecoinFlag;
        case Nomana: return nomanaFlag;
        default: return sweetcandyFlag;
    }
}

void ShopRunManager::setControl(int boost, bool usable, float alpha) {
    // The cast turns a negative index into a huge one, so a single comparison refuses both ends of
    // the range.
    if (size_t(boost) >= shopRunBtns.size() || !shopRunBtns[size_t(boost)]) return;
    UiButton* b = shopRunBtns[size_t(boost)];
    b->setInteractable(usable);
    if (auto* img = b->object().get<UiImage>()) img->color = Color::transparent(alpha);
}

// With 300 coins, a boost priced 200 gets the active sprite and one priced 500 the grey one. If
// the 500 boost is already bought, neither branch applies and its sprite stays as it was.
void ShopRunManager::UnlockPowerupsBtns() {
    const float coins = scoreManager->totalCoinCountSG();
    if (coinText) coinText->setText(CounterText::shownText(coins));
    for (int i = 0; i < kBoosts && size_t(i) < shopRunBtns.size(); ++i) {
        UiImage* img = shopRunBtns[size_t(i)] ? shopRunBtns[size_t(i)]->object().get<UiImage>() : nullptr;
        if (!img) continue;
        if (coins >= float(powerupCost[size_t(i)]))
            img->sprite = activeBtnSprite;
        else if (!activePowerups[size_t(i)])
            img->sprite = grayBtnSprite;
    }
}

void ShopRunManager::buyBeforeRun(int powerupNumber) {
    // A boost lasts one run: bought once, it cannot be bought again until the run is reset.
    if (!valid(powerupNumber) || activePowerups[size_t(powerupNumber)]) return;
    // All refusals come before the first change, so a failed purchase leaves balance, mission and
    // marks untouched. A balance equal to the price is enough: 500 coins pay for a price of 500
    // and leave 0.
    const int price = powerupCost[size_t(powerupNumber)];
    const float coins = scoreManager->totalCoinCountSG();
    if (coins < float(price)) return;

    scoreManager->totalCoinCountSG(coins - float(price));
    missionManager->doAddMission(kSpendCoinsMission, float(price));
    // The reduced balance is written and flushed at once, so the spending does not depend on a
    // later save.
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setFloat(keys::totalCoinCount, scoreManager->totalCoinCountSG());
        store->flush();
    }

    // Must be set before UnlockPowerupsBtns runs below. Buying at 500 out of 700 leaves 200, which
    // is less than the price, and only this mark keeps the boost just bought from turning grey.
    activePowerups[size_t(powerupNumber)] = true;
    setControl(powerupNumber, false, 0.5f);
    if (size_t(powerupNumber) < boughtMarks.size()) ScreenKit::setShown(boughtMarks[size_t(powerupNumber)], true);
    UnlockPowerupsBtns();
}

void ShopRunManager::runBtn() {
    // The routine is started on the PlayerController, not on this component, and the panel is
    // hidden in the same call.
    playerController->startRoutine("readyGameCo", playerController->readyGameCo());
    ScreenKit::setShown(ShopRunUI, false);
}

void ShopRunManager::activeShopRun() {
    bool any = false;
    for (bool bought : activePowerups) any = any || bought;
    // With nothing bought the run starts without the burst and the sound; otherwise they play
    // once, however many boosts follow.
    if (!any) return;
    if (playerController->powerupPS) playerController->powerupPS->play();
    audioManager->playSound("powerup");

    PlayerController& p = *playerController;
    for (int i = 0; i < kBoosts; ++i) {
        if (!activePowerups[size_t(i)]) continue;
        const float t = boostTimeSec(i);
        switch (i) {
            case Shield: p.activeShield(t); break;
            case Ghost: p.activeGhost(t); break;
            case Magnet: p.activeMagnet(t); break;
            case Doublecoin: p.activeDoublecoin(t); break;
            case Nomana: p.activeNomana(t); break;
            case Sweetcandy: p.activeSweetcandy(t); break;
            default: break;
        }
        // From here on the flag tells that the effect is running, while activePowerups goes on
        // telling what was bought until resetOnRun.
        boostFlag(i) = true;
    }
}

// Has to come after activeShopRun, which reads the marks cleared here. Coins are not given back,
// and the sprites stay as they are until UnlockPowerupsBtns compares the prices with the balance
// again.
void ShopRunManager::resetOnRun() {
    stopAllRoutines();
    for (int i = 0; i < kBoosts; ++i) {
        activePowerups[size_t(i)] = false;
        setControl(i, true, 1);
        boostFlag(i) = false;
    }
    for (SceneObject* mark : boughtMarks) ScreenKit::setShown(mark, false);
}

void ShopRunManager::fields(Fields& f) {
    f("ShopRunUI", ShopRunUI);
    f("shopRunBtns", shopRunBtns);
    f("powerupCost", powerupCost, Data);
    f("shieldTimeSec", shieldTimeSec, Data);
    f("ghostTimeSec", ghostTimeSec, Data);
    f("magnetTimeSec", magnetTimeSec, Data);
    f("doublecoinTimeSec", doublecoinTimeSec, Data);
    f("nomanaTimeSec", nomanaTimeSec, Data);
    f("sweetcandyTimeSec", sweetcandyTimeSec, Data);
    f("activePowerups", activePowerups);
    f("shieldFlag", shieldFlag);
    f("ghostFlag", ghostFlag);
    f("magnetFlag", magnetFlag);
    f("doublecoinFlag", doublecoinFlag);
    f("nomanaFlag", nomanaFlag);
    f("sweetcandyFlag", sweetcandyFlag);
    f("priceTexts", priceTexts);
    f("durationTexts", durationTexts);
    f("boughtMarks", boughtMarks);
    f("coinText", coinText);
}

}  // namespace lm
