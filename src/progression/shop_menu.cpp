/*
 * Runs the frame of the shop: three tabs, of which one screen is shown at a time, the way out, and
 * the two arrows that scroll the list in view. A tab click first resets all tabs through
 * deactiveUI and then shows its own screen. While the shop is active, update turns arrow presses
 * into scroll flags, moves the lists by those flags, and then places the arrows by where the lists
 * ended up. The tab screens belong to the three menus found in sceneStart.
 */
#include "progression/shop_menu.h"

#include <algorithm>

#include "platform/ui_widgets.h"
#include "progression/cloth_shop_menu.h"
#include "progression/mission_manager.h"
#include "progression/powerup_shop_menu.h"
#include "progression/shop_kit.h"
#include "progression/vip_shop_menu.h"
#include "screens/main_menu.h"

namespace lm {

void ShopMenu::sceneStart() {
    Scene& s = scene();
    ScreenKit::findSideScreenCollaborators(s, audio_, mainMenu_, missions_);
    cloth_ = s.require("ClothShopMenu").get<ClothShopMenu>();
    powerups_ = s.require("PowerupShopMenu").get<PowerupShopMenu>();
    vip_ = s.require("VIPShopMenu").get<VIPShopMenu>();
}

// Brings the tabs to a neutral state, with no screen shown and every tab usable. Each tab click
// starts from it, so two screens are not left showing together.
void ShopMenu::deactiveUI() {
    ShopKit::setShown(cloth_->clothShopUI, false);
    ShopKit::setShown(powerups_->powerupShopUI, false);
    ShopKit::setShown(vip_->vipShopUI, false);
    for (UiButton* tab : {clothesBtn, powerupBtn, vipBtn}) ShopKit::setUsable(tab, true);
}

void ShopMenu::clothesBtnClick() {
    deactiveUI();
    ShopKit::setShown(cloth_->clothShopUI, true);
    // The open tab's button is made unusable, which marks it as current and keeps it from being
    // clicked again.
    ShopKit::setUsable(clothesBtn, false);
}

void ShopMenu::powerupBtnClick() {
    deactiveUI();
    ShopKit::setShown(powerups_->powerupShopUI, true);
    ShopKit::setUsable(powerupBtn, false);
}

void ShopMenu::vipBtnClick() {
    deactiveUI();
    ShopKit::setShown(vip_->vipShopUI, true);
    ShopKit::setUsable(vipBtn, false);
}

// Resets the tabs before hiding the shop, so no tab screen is still marked as shown when the main
// screen returns.
void ShopMenu::exitBtn() {
    deactiveUI();
    ShopKit::setShown(shopUI, false);
    ScreenKit::showMainScreen(*mainMenu_, *missions_);
}

void ShopMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, shopUI, *audio_, "exitBtn", [this] { exitBtn(); });
    // The back key is handled above this test; everything below works only while the shop is
    // active.
    if (!shopUI || !shopUI->active()) return;
    followFinger(rightScrollBtn, rightHeld_, &ShopMenu::scrollRightDown, &ShopMenu::scrollRightUp);
    followFinger(leftScrollBtn, leftHeld_, &ShopMenu::scrollLeftDown, &ShopMenu::scrollLeftUp);
    // Scrolling comes before the arrows are placed, so a list that reaches its end in this update
    // loses its arrow in the same update.
    scrollLists();
    placeArrows();
}

void ShopMenu::followFinger(UiButton* arrow, bool& held, void (ShopMenu::*down)(), void (ShopMenu::*up)()) {
    // A hidden arrow counts as released. If it disappears under the finger, the change is noticed
    // here and the up handler still runs.
    const bool now = arrow && arrow->object().active() && arrow->pressed();
    // Handlers run only when the state changes, not on each frame of a long press.
    if (now == held) return;
    held = now;
    (this->*(now ? down : up))();
}

void ShopMenu::scrollLists() {
    if (!scrollRightFlag && !scrollLeftFlag) return;
    for (UiScrollView* list : scrollRects) {
        if (!list || !list->object().active()) continue;
        const float p = list->normalizedPosition();
        // Moves one step per update, whatever the frame time, and stops at 1 rather than passing
        // it. Both directions start from the position read above, so with both flags set the left
        // move replaces the right one.
        if (scrollRightFlag && p < 1) list->setNormalizedPosition(std::min(1.0f, p + kScrollStep));
        if (scrollLeftFlag && p > 0) list->setNormalizedPosition(std::max(0.0f, p - kScrollStep));
    }
}

// The arrows follow the list in view (the last one in view when there are several): each shows
// while the list can still move its way. A list that fits its viewport cannot move at all.
void ShopMenu::placeArrows() {
    for (size_t i = 0; i < scrollRects.size(); ++i) {
        UiScrollView* list = scrollRects[i];
        if (!list || !list->object().active()) continue;
        const bool arrowless = std::find(std::begin(kNoArrowLists), std::end(kNoArrowLists), i) != std::end(kNoArrowLists);
        // A list without arrows or with no travel gives false for both directions, whatever its
        // position reads.
        const bool moves = !arrowless && list->travel() > 0;
        const float p = list->normalizedPosition();
        const bool right = moves && p < 1, left = moves && p > 0;
        if (rightScrollBtn) ShopKit::setShown(&rightScrollBtn->object(), right);
        if (leftScrollBtn) ShopKit::setShown(&leftScrollBtn->object(), left);
        // Clearing the flag at the end of the list keeps scrollLists from pushing further on the
        // next update, even if the finger is still down.
        if (!right) scrollRightFlag = false;
        if (!left) scrollLeftFlag = false;
    }
}

void ShopMenu::fields(Fields& f) {
    f("shopUI", shopUI);
    f("clothesBtn", clothesBtn);
    f("powerupBtn", powerupBtn);
    f("vipBtn", vipBtn);
    f("rightScrollBtn", rightScrollBtn);
    f("leftScrollBtn", leftScrollBtn);
    f("scrollRects", scrollRects);
    f("scrollRightFlag", scrollRightFlag);
    f("scrollLeftFlag", scrollLeftFlag);
}

}  // namespace lm
