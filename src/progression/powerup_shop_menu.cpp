/*
 * Loads, sells and shows powerup seconds and ghost looks, and passes potion choices on to
 * PotionManager. At scene start the stored values are brought into range, older saves are
 * converted, and each duration becomes its minimum plus the seconds bought; a short routine then
 * paints the controls. A purchase first asks ScoreManager for the price: a refusal leads to the
 * exchange screen, a success changes the state, saves it when there is a store, and repaints.
 * Potion stock and selection live in PotionManager, and update copies the counts into the texts
 * while the screen is active.
 */
#include "progression/powerup_shop_menu.h"

#include <string>

#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/mission_manager.h"
#include "progression/potion_manager.h"
#include "progression/score_manager.h"
#include "progression/shop_kit.h"

namespace lm {

namespace {
// The names timeIncrease takes, in powerup order.
constexpr std::string_view kTimeNames[PowerupShopMenu::kPowerups] = {"magnetTime", "shieldTime",     "ghostTime",
                                                                     "nomanaTime", "doublecoinTime", "sweetcandyTime"};
// What an older save's whole duration is above the seconds bought: the starting durations of
// that version.
constexpr int kLegacyBase[PowerupShopMenu::kPowerups] = {10, 10, 10, 5, 10, 10};
constexpr const char* kFull = "     Full";
}  // namespace

// Lets loops reach the six separately named fields by powerup index, for reading and for writing.
// The order has to match kTimeNames, kLegacyBase and the key lists, or seconds would be credited
// to another powerup. There is no range check: callers pass 0 to kPowerups - 1.
int& PowerupShopMenu::addTime(int k) {
    int* const all[kPowerups] = {&magnetAddTime,  &shieldAddTime,     &ghostAddTime,
                                 &nomanaAddTime,  &doublecoinAddTime, &sweetcandyAddTime};
    return *all[k];
}

void PowerupShopMenu::sceneStart() {
    Scene& s = scene();
    potions_ = s.require("PotionManager").get<PotionManager>();
    score_ = s.require("ScoreManager").get<ScoreManager>();
    missions_ = s.require("MissionManager").get<MissionManager>();

    const PrefsStore* store = s.service<PrefsStore>();
    // The number of looks follows the wear controls wired in the scene, not kGhostLooks. Without a
    // store the loop below does not run and the looks stay unowned, apart from look 0.
    const size_t looks = ghostEquibBtns.size();
    ghostFlags.assign(looks, false);
    for (size_t k = 0; k < looks && store; ++k)
        ghostFlags[k] = saved::getFlag(*store, saved::composite(keys::ghostFlagsPrefix, int(k)), false);
    // Look 0 is owned whatever the store holds, so the fallback to 0 below still passes the
    // ownership test in changeGhost.
    if (looks > 0) ghostFlags[0] = true;
    // A worn look out of the list or not owned (a store edited by hand) is taken as look 0.
    const int chosen = store ? store->getInt(keys::selectedGhost, 0) : 0;
    selectedGhost = chosen >= 0 && size_t(chosen) < looks && ghostFlags[size_t(chosen)] ? chosen : 0;

    // Seconds bought stay within what can be bought, whatever the store says.
    for (int k = 0; k < kPowerups; ++k) {
        // With a minimum of 10 and a maximum of 15, a stored 9 is cut to 5 and a stored -2 is
        // raised to 0.
        const int most = powerupMaxTimes[size_t(k)] - powerupMinTimes[size_t(k)];
        const int bought = store ? store->getInt(keys::powerupAddTime[k], 0) : 0;
        addTime(k) = bought < 0 ? 0 : (bought > most ? most : bought);
    }
    // Has to come after the loading loop, because it converts only powerups that still have 0
    // seconds bought, and before the durations are derived, so that converted seconds count in
    // them.
    fixOldPowerups();
    for (int k = 0; k < kPowerups; ++k) powerupTimes[size_t(k)] = powerupMinTimes[size_t(k)] + addTime(k);

    if (!ghostEquibBtns.empty()) ShopKit::setWearLabel(ghostEquibBtns[0], true);
    // The two lists can differ in length, so the shorter one ends the loop.
    for (size_t k = 0; k < ghostBuyBtns.size() && k < ghostCosts.size(); ++k)
        ShopKit::setLabel(ghostBuyBtns[k], std::to_string(ghostCosts[k]));
    startRoutine("LateStart", LateStart());
}

Routine PowerupShopMenu::LateStart() {
    co_await waitSeconds(0.1);
    // Paints the prices and durations from the values sceneStart settled. The changeGhost call
    // that follows also writes the worn look back, so a stored choice that was replaced by 0 is
    // corrected in the store as well.
    UnlockPowerupTimes();
    changeGhost(selectedGhost);
}

// Older saves kept each powerup's whole duration; the seconds bought are what lies above that
// version's starting duration.
void PowerupShopMenu::fixOldPowerups() {
    PrefsStore* store = scene().service<PrefsStore>();
    if (!store) return;
    for (int k = 0; k < kPowerups; ++k) {
        // The old key is left in place, so the second test is what stops a converted powerup from
        // being converted again and overwriting seconds bought since. A conversion that gives 0 is
        // simply repeated at the next start with the same result.
        if (!store->hasKey(keys::powerupLegacyTime[k]) || addTime(k) != 0) continue;
        const int most = powerupMaxTimes[size_t(k)] - powerupMinTimes[size_t(k)];
        // An old nomana duration of 7 gives 7 - 5 = 2 seconds bought. The result is then held to
        // the same range as in sceneStart, as the old duration may exceed today's maximum.
        const int bought = store->getInt(keys::powerupLegacyTime[k], 0) - kLegacyBase[k];
        addTime(k) = bought < 0 ? 0 : (bought > most ? most : bought);
        store->setInt(keys::powerupAddTime[k], addTime(k));
    }
    store->flush();
}

void PowerupShopMenu::timeIncrease(std::string_view name) {
    int k = 0;
    while (k < kPowerups && kTimeNames[k] != name) ++k;
    // An unknown name leaves here before any coins are taken.
    if (k == kPowerups) return;
    const size_t kk = size_t(k);
    // Prices are counted back from the maximum, so the last price always buys the last second.
    // With a maximum of 15 and a current 12, the level is 12 - 15 + 5 = 2, the third price. At the
    // maximum the level is 5, one past the list, and nothing is sold. A powerup with fewer than
    // five seconds between minimum and maximum starts partway into the list.
    const int level = powerupTimes[kk] - powerupMaxTimes[kk] + kSecondsForSale;
    if (level < 0 || level >= kSecondsForSale) {
        UnlockPowerupTimes();
        return;
    }
    const float price = float(timeCost[size_t(level)]);
    if (score_->payCoins(price)) {
        addTime(k) += 1;
        if (PrefsStore* store = scene().service<PrefsStore>()) {
            store->setInt(keys::powerupAddTime[k], addTime(k));
            // payCoins has written the new coin balance but not flushed it, so this flush covers
            // both the payment and the second it bought.
            store->flush();
        }
        // Derived again from the minimum, as in sceneStart, so the duration in use and the stored
        // seconds cannot drift apart.
        powerupTimes[kk] = powerupMinTimes[kk] + addTime(k);
    } else {
        score_->BuyCoinBtn();
    }
    UnlockPowerupTimes();
}

// Repaints every row from powerupTimes alone, so it can be called at any time after sceneStart has
// filled them. Rows whose text or button is not wired are skipped one by one.
void PowerupShopMenu::UnlockPowerupTimes() {
    for (int k = 0; k < kPowerups; ++k) {
        const size_t kk = size_t(k);
        if (kk < poweruSeconds.size() && poweruSeconds[kk])
            poweruSeconds[kk]->setText(std::to_string(powerupTimes[kk]) + " Seconds");
        if (kk >= powerupBuys.size() || !powerupBuys[kk]) continue;
        UiButton* buy = powerupBuys[kk];
        const int level = powerupTimes[kk] - powerupMaxTimes[kk] + kSecondsForSale;
        // The same level as in timeIncrease, so the price shown is the price charged. The test for
        // a level of at least 0 keeps the index inside timeCost when a duration lies more than
        // five seconds below its maximum.
        if (powerupTimes[kk] < powerupMaxTimes[kk] && level >= 0) {
            ShopKit::setUsable(buy, true);
            ShopKit::setLabel(&buy->object(), std::to_string(timeCost[size_t(level)]));
            ShopKit::setShown(buy->object().child(1), true);
        } else {
            ShopKit::setUsable(buy, false);
            ShopKit::setLabel(&buy->object(), kFull);
            ShopKit::setShown(buy->object().child(1), false);
        }
    }
}

void PowerupShopMenu::timeBtnClick() { ShopKit::switchTab(timeScroll, ghostScroll, timeBtn, ghostBtn); }
void PowerupShopMenu::ghostBtnClick() { ShopKit::switchTab(ghostScroll, timeScroll, ghostBtn, timeBtn); }

void PowerupShopMenu::BuyGhostWithGem(int i) {
    // Look 0 is refused because it is owned from the start and has no price to pay.
    if (i < 1 || size_t(i) >= ghostFlags.size()) return;
    if (!score_->payGems(float(ghostCosts[size_t(i)]))) {
        score_->BuyGemBtn();
        return;
    }
    // Ownership has to be set before changeGhost below, which ignores a look that is not owned. A
    // bought look is therefore worn at once.
    ghostFlags[size_t(i)] = true;
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        saved::setFlag(*store, saved::composite(keys::ghostFlagsPrefix, i), true);
        store->flush();
    }
    changeGhost(i);
}

// Wears an owned look and saves the choice; a number out of range or a look not owned changes
// nothing. Buying and the start routine both end here, so labels, buy controls and the stored
// choice are brought up to date together.
void PowerupShopMenu::changeGhost(int number) {
    if (number < 0 || size_t(number) >= ghostFlags.size() || !ghostFlags[size_t(number)]) return;
    for (size_t k = 0; k < ghostEquibBtns.size(); ++k) ShopKit::setWearLabel(ghostEquibBtns[k], int(k) == number);
    UnlockGhosts();
    selectedGhost = number;
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setInt(keys::selectedGhost, number);
        store->flush();
    }
}

void PowerupShopMenu::UnlockGhosts() {
    // Starts at 1 because look 0 never goes from being for sale to being owned. For the others,
    // owning a look swaps its buy control for its wear control; looks not owned are left as they
    // are.
    for (size_t k = 1; k < ghostFlags.size(); ++k) {
        if (!ghostFlags[k]) continue;
        if (k < ghostBuyBtns.size()) ShopKit::setShown(ghostBuyBtns[k], false);
        if (k < ghostEquibBtns.size()) ShopKit::setShown(ghostEquibBtns[k], true);
    }
}

void PowerupShopMenu::selectHpPotion(int i) {
    // The kind is later used as an index into the potion arrays, so one out of range is dropped
    // before the controls or PotionManager change.
    if (i < 0 || i >= PotionManager::kKinds) return;
    ShopKit::choose(hpSelectBtns, i);
    potions_->hpPotionSelected = i;
}

void PowerupShopMenu::selectMpPotion(int i) {
    if (i < 0 || i >= PotionManager::kKinds) return;
    ShopKit::choose(mpSelectBtns, i);
    potions_->mpPotionSelected = i;
}

void PowerupShopMenu::buyHpPotion(int i) {
    // Only the stock changes here; the count text follows at the next update with the screen
    // active.
    if (i >= 0 && i < PotionManager::kKinds) potions_->hpPotionNumbers[size_t(i)] += 1;
}

void PowerupShopMenu::buyMpPotion(int i) {
    if (i >= 0 && i < PotionManager::kKinds) potions_->mpPotionNumbers[size_t(i)] += 1;
}

// The counts under the potion controls follow the potions held (runs drink them).
void PowerupShopMenu::update(float) {
    if (powerupShopUI && powerupShopUI->active()) refreshPotionCounts();
}

void PowerupShopMenu::refreshPotionCounts() {
    auto follow = [](const std::vector<UiText*>& texts, const std::array<int, PotionManager::kKinds>& held,
                     std::vector<int>& shown) {
        // New entries start at -1, which differs from a count of 0, so an empty stock is still
        // written once. Entries already there keep their value, and a text is rebuilt only when
        // its count moves.
        shown.resize(texts.size(), -1);
        for (size_t k = 0; k < texts.size() && k < held.size(); ++k) {
            if (!texts[k] || shown[k] == held[k]) continue;
            shown[k] = held[k];
            texts[k]->setText("x" + std::to_string(held[k]));
        }
    };
    follow(hpPotionCountTexts, potions_->hpPotionNumbers, shownHp_);
    follow(mpPotionCountTexts, potions_->mpPotionNumbers, shownMp_);
}

void PowerupShopMenu::fields(Fields& f) {
    f("powerupMinTimes", powerupMinTimes, Data);
    f("powerupMaxTimes", powerupMaxTimes, Data);
    f("timeCost", timeCost, Data);
    f("shieldNumber", shieldNumber, Data);
    f("ghostCosts", ghostCosts, Data);
    f("magnetAddTime", magnetAddTime);
    f("shieldAddTime", shieldAddTime);
    f("ghostAddTime", ghostAddTime);
    f("nomanaAddTime", nomanaAddTime);
    f("doublecoinAddTime", doublecoinAddTime);
    f("sweetcandyAddTime", sweetcandyAddTime);
    f("powerupTimes", powerupTimes);
    f("ghostFlags", ghostFlags);
    f("selectedGhost", selectedGhost);
    f("powerupShopUI", powerupShopUI);
    f("powerupBuys", powerupBuys);
    f("poweruSeconds", poweruSeconds);
    f("ghostBuyBtns", ghostBuyBtns);
    f("ghostEquibBtns", ghostEquibBtns);
    f("timeBtn", timeBtn);
    f("ghostBtn", ghostBtn);
    f("timeScroll", timeScroll);
    f("ghostScroll", ghostScroll);
    f("hpSelectBtns", hpSelectBtns);
    f("mpSelectBtns", mpSelectBtns);
    f("hpPotionScroll", hpPotionScroll);
    f("mpPotionScroll", mpPotionScroll);
}

}  // namespace lm
