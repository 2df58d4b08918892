/*
 * Keeps the balances that outlast a run and steers the player between the shop, exchange and free
 * reward screens. Balances are read at scene start, shown by update every frame, raised by
 * saveScore when a run is banked and lowered by the pay methods, which write their key but leave
 * the flush to the caller. When a payment is refused the shops call one of the Buy handlers, which
 * close the side screens, open the shop and then pick the exchange page. The collaborators found
 * in sceneStart are needed by nearly all of this, so it has to run first.
 */
#include "progression/score_manager.h"

#include "core/in_game_score_manager.h"
#include "core/saved_keys.h"
#include "course/world_manager.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "progression/cloth_shop_menu.h"
#include "progression/customize_menu.h"
#include "progression/free_reward_menu.h"
#include "progression/mission_manager.h"
#include "progression/powerup_shop_menu.h"
#include "progression/shop_menu.h"
#include "progression/vip_shop_menu.h"
#include "screens/gallery_menu.h"
#include "screens/main_menu.h"
#include "screens/make_candy_menu.h"
#include "screens/screen_kit.h"

namespace lm {

void ScoreManager::sceneStart() {
    Scene& s = scene();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    worldManager = s.require("WorldManager").get<WorldManager>();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    shopMenu = s.require("ShopMenu").get<ShopMenu>();
    vipShopMenu = s.require("VIPShopMenu").get<VIPShopMenu>();
    makeCandyMenu = s.require("MakeCandyMenu").get<MakeCandyMenu>();
    galleryMenu = s.require("GalleryMenu").get<GalleryMenu>();
    customizeMenu = s.require("CustomizeMenu").get<CustomizeMenu>();
    clothShopMenu = s.require("ClothShopMenu").get<ClothShopMenu>();
    powerupShopMenu = s.require("PowerupShopMenu").get<PowerupShopMenu>();
    freeRewardMenu = s.require("FreeRewardMenu").get<FreeRewardMenu>();

    const PrefsStore* store = s.service<PrefsStore>();
    // A tampered or damaged amount (negative, endless, not a number) loads in range, with a message.
    for (int w = 0; w < kWorlds; ++w)
        candyPoints[size_t(w)] = store ? saved::getAmount(*store, saved::composite(keys::candyPointsPrefix, w)) : 0;
    totalCoinCount_ = store ? saved::getAmount(*store, keys::totalCoinCount) : 0;
    totalGemCount_ = store ? saved::getAmount(*store, keys::totalGemCount) : 0;
    totalTaffyCount_ = store ? saved::getAmount(*store, keys::totalTaffyCount) : 0;

    // The counters need their texts before the first update calls show on them.
    coinShown_.bind(totalCoinText);
    gemShown_.bind(totalGemText);
    taffyShown_.bind(totalTaffyText);
}

void ScoreManager::update(float) {
    coinShown_.show(totalCoinCount_);
    gemShown_.show(totalGemCount_);
    taffyShown_.show(totalTaffyCount_);
}

// Adds the run's counts to the balances. Nothing here resets those counts, so calling it twice for
// the same run would bank them twice.
void ScoreManager::saveScore() {
    PrefsStore* store = scene().service<PrefsStore>();
    totalCoinCountSG(totalCoinCount_ + inGameScoreManager->coinCountSG());
    // Stores the balance after the setter has clamped it, so the store and memory hold the same
    // amount.
    if (store) store->setFloat(keys::totalCoinCount, totalCoinCount_);
    totalTaffyCountSG(totalTaffyCount_ + inGameScoreManager->taffyCountSG());
    if (store) store->setFloat(keys::totalTaffyCount, totalTaffyCount_);
    const int world = worldManager->worldNumber;
    // A world number outside the list banks no candy, while the coins and taffy are still saved.
    if (world >= 0 && world < kWorlds) {
        float& candy = candyPoints[size_t(world)];
        candy = saved::clampAmount(candy + inGameScoreManager->candyCountSg());
        if (store) store->setFloat(saved::composite(keys::candyPointsPrefix, world), candyPoints[size_t(world)]);
    }
    if (store) store->flush();
    missionManager->SaveAllMissions();
    // Comes after the candy has been added, so the unlocking can count what this run brought in.
    worldManager->UnlockWorlds();
}

bool ScoreManager::payCoins(float price) {
    // Written as negated comparisons so that a price or balance that is not a number is refused
    // too, since every comparison with it is false. A price equal to the balance is paid and
    // leaves 0. Past this line the subtraction cannot go below 0, so it needs no clamp.
    if (!(price >= 0) || !(totalCoinCount_ >= price)) return false;
    totalCoinCount_ -= price;
    missionManager->doAddMission(0, price);  // spendcoins
    if (PrefsStore* store = scene().service<PrefsStore>()) store->setFloat(keys::totalCoinCount, totalCoinCount_);
    return true;
}

bool ScoreManager::payGems(float price) {
    // The same guard as in payCoins, with the same results for equal, negative and not-a-number
    // values.
    if (!(price >= 0) || !(totalGemCount_ >= price)) return false;
    totalGemCount_ -= price;
    if (PrefsStore* store = scene().service<PrefsStore>()) store->setFloat(keys::totalGemCount, totalGemCount_);
    return true;
}

// The clothes, powerup and VIP screens are missing from this list because they are tabs of the
// shop; openExchange settles them through vipBtnClick.
void ScoreManager::checkWindowsShop() {
    ScreenKit::setShown(customizeMenu->customizeUI, false);
    ScreenKit::setShown(freeRewardMenu->freeRewardUI, false);
    ScreenKit::setShown(makeCandyMenu->makeCandyUI, false);
    ScreenKit::setShown(galleryMenu->galleryUI, false);
}

// The order matters: side screens are closed before the shop opens, and the VIP tab is chosen last
// so that it replaces whichever tab was showing. Callers pick a page only after this.
void ScoreManager::openExchange() {
    checkWindowsShop();
    mainMenu->shopBtn();
    shopMenu->vipBtnClick();
}

void ScoreManager::BuyCoinBtn() {
    openExchange();
    vipShopMenu->coinBtnClick();
}

void ScoreManager::BuyGemBtn() { openExchange(); }

void ScoreManager::BuyTaffyBtn() {
    openExchange();
    vipShopMenu->taffyBtnClick();
}

void ScoreManager::checkWindowsFreeReward() {
    // The mission panel is hidden only together with the main screen; when a side screen was open
    // instead, both are left alone.
    if (mainMenu->mainUI && mainMenu->mainUI->active()) {
        ScreenKit::setShown(mainMenu->mainUI, false);
        ScreenKit::setShown(missionManager->missionUI, false);
    }
    ScreenKit::setShown(customizeMenu->customizeUI, false);
    ScreenKit::setShown(shopMenu->shopUI, false);
    ScreenKit::setShown(clothShopMenu->clothShopUI, false);
    ScreenKit::setShown(powerupShopMenu->powerupShopUI, false);
    ScreenKit::setShown(vipShopMenu->vipShopUI, false);
    ScreenKit::setShown(makeCandyMenu->makeCandyUI, false);
    ScreenKit::setShown(galleryMenu->galleryUI, false);
}

void ScoreManager::FreeRewardBtn() {
    // Everything else is hidden first, then the reward screen is shown. That screen is not in the
    // hiding list, so opening it again while it is open does not make it flicker off and on.
    checkWindowsFreeReward();
    ScreenKit::setShown(freeRewardMenu->freeRewardUI, true);
}

void ScoreManager::fields(Fields& f) {
    f("totalCoinCountSG", totalCoinCount_);
    f("totalGemCountSG", totalGemCount_);
    f("totalTaffyCountSG", totalTaffyCount_);
    f("candyPoints", candyPoints);
    f("totalCoinText", totalCoinText);
    f("totalGemText", totalGemText);
    f("totalTaffyText", totalTaffyText);
}

}  // namespace lm
