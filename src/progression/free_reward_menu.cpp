/*
 * Runs the three daily video rewards from a single step counter that goes from 0 to 3. Scene start
 * loads the step and the wait, tests for a new day and draws the screen. A paid-out video adds the
 * coins and gems of the current step, moves the counter on, saves and redraws. The first reward
 * also anchors the wait that later sets the counter back to 0.
 */
#include "progression/free_reward_menu.h"

#include <algorithm>
#include <string>

#include "ads/ads_manager.h"
#include "core/game_manager.h"
#include "core/saved_keys.h"
#include "platform/clock.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "progression/day_rollover_wait.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_kit.h"

namespace lm {

namespace {

// These keys belong to this wait alone, so the daily mission's wait can be anchored and end at
// another time.
constexpr DayRolloverKeys kRewardWaitKeys{keys::timeTillNextDayReward, keys::timeSavedBootReward,
                                          keys::timeSavedSystemReward};

// An index outside the list gives null instead of a read past its end, so a list wired with fewer
// than three entries can still be walked by the loops below.
SceneObject* entry(const std::vector<SceneObject*>& list, int i) {
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
}

}  // namespace

void FreeRewardMenu::sceneStart() {
    Scene& s = scene();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    adsManager = s.require("AdsManager").get<AdsManager>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    scoreManager = s.require("ScoreManager").get<ScoreManager>();
    gameManager = s.require("GameManager").get<GameManager>();
    if (const PrefsStore* store = s.service<PrefsStore>()) {
        // The view is a temporary that holds references; what it loads stays in the three fields
        // of this component.
        DayRolloverWait(timeTillNextDayReward, timeSavedBootReward, timeSavedSystemReward, kRewardWaitKeys).load(*store);
        // A tampered step loads as the day's first reward.
        dailyRewardNumber = saved::getIntInRange(*store, keys::dailyRewardNumber, 0, 0, kRewards);
    }
    // Has to follow the loading above: it tests the loaded step and wait, and with the initial
    // step 0 it would return at once.
    rewardIfNextDay();
    // The day check redraws only when it resets the step, so this call covers the cases in which
    // it returned early.
    UnlockDailyDialogs();
}

void FreeRewardMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, freeRewardUI, *audioManager, "exitBtn", [this] { exitBtn(); });
}

// Nothing is paid here; the coins and gems are added in DailyEarnedReward.
void FreeRewardMenu::watchVideoClick() { adsManager->ShowRewardAd(adsManager->dailyName); }

void FreeRewardMenu::DailyEarnedReward() {
    PrefsStore* store = scene().service<PrefsStore>();
    // Step 0 pays 50 coins and 5 gems, step 1 pays 100 and 10, step 2 pays 150 and 15. At step 3
    // the table is used up, so the balances and the step stay as they are.
    if (dailyRewardNumber >= 0 && dailyRewardNumber < kRewards) {
        const Reward& r = kRewardTable[size_t(dailyRewardNumber)];
        scoreManager->totalCoinCountSG(scoreManager->totalCoinCountSG() + r.coins);
        scoreManager->totalGemCountSG(scoreManager->totalGemCountSG() + r.gems);
        // The day's first reward starts the wait for the next day.
        if (dailyRewardNumber == 0) {
            // Later rewards leave the anchor alone, so the run ends at the midnight after its
            // first reward. The keys written here are committed by the flush further down,
            // together with the balances and the step.
            if (const Clock* clock = scene().service<Clock>())
                DayRolloverWait(timeTillNextDayReward, timeSavedBootReward, timeSavedSystemReward, kRewardWaitKeys)
                    .anchor(store, *clock);
        }
        ++dailyRewardNumber;
    }
    audioManager->playSound("reward");
    if (store) {
        store->setFloat(keys::totalCoinCount, scoreManager->totalCoinCountSG());
        store->setFloat(keys::totalGemCount, scoreManager->totalGemCountSG());
        store->setInt(keys::dailyRewardNumber, dailyRewardNumber);
        store->flush();
    }
    UnlockDailyDialogs();
}

void FreeRewardMenu::rewardIfNextDay() {
    // At step 0 no run has begun, so there is no wait to test and nothing to reset.
    if (dailyRewardNumber == 0) return;
    const Clock* clock = scene().service<Clock>();
    if (!clock) return;
    PrefsStore* store = scene().service<PrefsStore>();
    if (!DayRolloverWait(timeTillNextDayReward, timeSavedBootReward, timeSavedSystemReward, kRewardWaitKeys)
             .check(store, *clock))
        return;
    dailyRewardNumber = 0;
    if (store) {
        store->setInt(keys::dailyRewardNumber, dailyRewardNumber);
        store->flush();
    }
    UnlockDailyDialogs();
}

void FreeRewardMenu::UnlockDailyDialogs() {
    // Step 1 leaves 2 gifts on the badge; step 3 leaves 0 and hides it.
    const int left = kRewards - std::clamp(dailyRewardNumber, 0, kRewards);
    ScreenKit::setShown(giftsLeftBadge, left > 0);
    if (giftsLeftText) giftsLeftText->setText(std::to_string(left));
    // Everything that belongs to a step is hidden first, so the loop at the end only has to show
    // things, whatever the screen showed before.
    for (int i = 0; i < kRewards; ++i) {
        ScreenKit::setShown(entry(watchVideoBtns, i), false);
        ScreenKit::setShown(entry(finishIcons, i), false);
    }
    // Place 0 is not touched: the loop below locks places after the current step, and as the step
    // is at least 0 the first reward is not among them.
    ScreenKit::setShown(entry(lockVideoBtns, 1), false);
    ScreenKit::setShown(entry(lockVideoBtns, 2), false);
    ScreenKit::setShown(rewardDialog, true);
    ScreenKit::setShown(comeTomDialog, false);
    if (dailyRewardNumber >= kRewards) {
        ScreenKit::setShown(rewardDialog, false);
        ScreenKit::setShown(comeTomDialog, true);
        return;
    }
    // Earned marks before the step, its watch control, locked looks after it.
    for (int i = 0; i < kRewards; ++i) {
        // At step 1, reward 0 shows its earned mark, reward 1 its watch control and reward 2 its
        // locked look.
        if (i < dailyRewardNumber)
            ScreenKit::setShown(entry(finishIcons, i), true);
        else if (i == dailyRewardNumber)
            ScreenKit::setShown(entry(watchVideoBtns, i), true);
        else
            ScreenKit::setShown(entry(lockVideoBtns, i), true);
    }
}

// Brings back the three parts of the title screen; the step and the wait are untouched, as they
// were saved when they changed.
void FreeRewardMenu::exitBtn() {
    ScreenKit::setShown(freeRewardUI, false);
    ScreenKit::setShown(mainMenu->mainUI, true);
    ScreenKit::setShown(mainMenu->scoreUI, true);
    ScreenKit::setShown(missionManager->missionUI, true);
}

void FreeRewardMenu::fields(Fields& f) {
    f("dailyRewardNumber", dailyRewardNumber);
    f("timeTillNextDayReward", timeTillNextDayReward);
    f("timeSavedBootReward", timeSavedBootReward);
    f("timeSavedSystemReward", timeSavedSystemReward);
    f("freeRewardUI", freeRewardUI);
    f("watchVideoBtns", watchVideoBtns);
    f("lockVideoBtns", lockVideoBtns);
    f("finishIcons", finishIcons);
    f("rewardDialog", rewardDialog);
    f("comeTomDialog", comeTomDialog);
    f("giftsLeftBadge", giftsLeftBadge);
    f("giftsLeftText", giftsLeftText);
}

}  // namespace lm
