#pragma once
// The shop driven through its screens: the title screen's door, the tabs and the buy and wear
// controls, with the wallet set up for each case.
#include <functional>
#include <string>
#include <vector>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "course/world_manager.h"
#include "game/screens_fixture.h"
#include "platform/prefs_store.h"
#include "progression/cloth_shop_menu.h"
#include "progression/mission_manager.h"
#include "progression/potion_manager.h"
#include "progression/powerup_shop_menu.h"
#include "progression/shop_menu.h"
#include "progression/vip_shop_menu.h"

namespace lm {

class ShopFixture : public ScreensTest {
public:  // the purchase table's checks reach the shop through these
    ScoreManager& wallet() { return ScreensTest::wallet(); }
    ClothShopMenu& cloth() { return game.find<ClothShopMenu>("ClothShopMenu"); }
    PowerupShopMenu& powerups() { return game.find<PowerupShopMenu>("PowerupShopMenu"); }
    VIPShopMenu& exchange() { return game.find<VIPShopMenu>("VIPShopMenu"); }
    ShopMenu& shop() { return game.find<ShopMenu>("ShopMenu"); }
    PotionManager& potions() { return game.find<PotionManager>("PotionManager"); }
    MissionManager& missions() { return game.find<MissionManager>("MissionManager"); }
    HealthManager& healthBar() { return game.find<HealthManager>("HealthManager"); }
    EnergyManager& energyBar() { return game.find<EnergyManager>("EnergyManager"); }

    void setWallet(float coins, float gems, float taffy) {
        wallet().totalCoinCountSG(coins);
        wallet().totalGemCountSG(gems);
        wallet().totalTaffyCountSG(taffy);
    }
    // From the title screen into the shop, then the listed tab clicks.
    void openShop(const std::vector<const char*>& tabs = {}) {
        click("MainMenu.shopBtn");
        for (const char* t : tabs) tabTo(t);
    }
    // A tab already in view is left as it is, as a player would.
    void tabTo(const char* handler) {
        auto done = game.click(handler);
        if (!done && done.reason.find("not interactable") == std::string::npos) FAIL() << done.reason;
    }
    // Clicks that a player could not make are a failed expectation with the reason.
    void clickArg(const std::string& handler) {
        auto done = game.click(handler);
        ASSERT_TRUE(done) << done.reason;
    }
    // Holds the right arrow until the list in view has scrolled to its end.
    void scrollToEnd() {
        click("ShopMenu.scrollRightDown");
        for (int i = 0; i < 200 && shop().scrollRightFlag; ++i) game.frames(1);
    }
    // The coin spends reported to the missions since the last clear.
    float reportedSpends() {
        float sum = 0;
        for (const auto& r : missions().reports)
            if (r.kind == 'a' && r.number == 0) sum += r.value;
        return sum;
    }
    // Writes keys into the store as an older or tampered save would have them, then launches.
    void relaunchWith(const std::function<void(PrefsStore&)>& edit) {
        edit(game.prefs());
        game.prefs().flush();
        game.relaunch();
        launch();
    }
};

}  // namespace lm
