#pragma once
// The wallet: the coins, gems and taffy held across runs and the candy collected in each world.
// It loads them at scene start, keeps the counter panel of the main screen in step with the
// balances, and banks a finished run's earnings. Spenders and rewards change the balances
// directly and save the key they changed themselves.
#include <array>

#include "core/counter_text.h"
#include "core/saved_keys.h"
#include "platform/scene.h"

namespace lm {

class ClothShopMenu;
class CustomizeMenu;
class FreeRewardMenu;
class GalleryMenu;
class InGameScoreManager;
class MainMenu;
class MakeCandyMenu;
class MissionManager;
class PowerupShopMenu;
class ShopMenu;
class UiText;
class VIPShopMenu;
class WorldManager;

class ScoreManager : public Component {
public:
    static constexpr int kWorlds = 5;

    // Every writer goes through these, which keep a balance from 0 to
    // saved::kMaxAmount: a spend can never take it below 0, a credit never past the most a
    // saved amount holds exactly.
    float totalCoinCountSG() const { return totalCoinCount_; }
    void totalCoinCountSG(float v) { totalCoinCount_ = saved::clampAmount(v); }
    float totalGemCountSG() const { return totalGemCount_; }
    void totalGemCountSG(float v) { totalGemCount_ = saved::clampAmount(v); }
    float totalTaffyCountSG() const { return totalTaffyCount_; }
    void totalTaffyCountSG(float v) { totalTaffyCount_ = saved::clampAmount(v); }

    // Candy collected over all runs, per world.
    std::array<float, kWorlds> candyPoints{};

    // The counter panel's three numbers (scene data).
    UiText* totalCoinText = nullptr;
    UiText* totalGemText = nullptr;
    UiText* totalTaffyText = nullptr;

    // Collaborators found at scene start.
    InGameScoreManager* inGameScoreManager = nullptr;
    WorldManager* worldManager = nullptr;
    MainMenu* mainMenu = nullptr;
    MissionManager* missionManager = nullptr;
    ShopMenu* shopMenu = nullptr;
    VIPShopMenu* vipShopMenu = nullptr;
    MakeCandyMenu* makeCandyMenu = nullptr;
    GalleryMenu* galleryMenu = nullptr;
    CustomizeMenu* customizeMenu = nullptr;
    ClothShopMenu* clothShopMenu = nullptr;
    PowerupShopMenu* powerupShopMenu = nullptr;
    FreeRewardMenu* freeRewardMenu = nullptr;

    // Banks the run that just ended: its coins, taffy and the candy of the world in play go
    // into the wallet and are saved, the missions are saved, then the worlds whose candy is now
    // enough unlock.
    void saveScore();

    // Spending: when the balance holds the price, takes it and writes the balance's key (the
    // spender flushes after its own writes) and is true; otherwise changes nothing. Coin spends
    // count toward the missions; gem spends do not. A price below 0 is never paid.
    bool payCoins(float price);
    bool payGems(float price);

    // The "not enough" road of the shops: the shop opens on its exchange screen, at the coin or
    // the taffy page (short of gems, at the page it was left on), over whatever side screen was
    // open.
    void BuyCoinBtn();
    void BuyGemBtn();
    void BuyTaffyBtn();
    // The free reward's door: its screen opens in place of the main screen or whichever side
    // screen was open.
    void FreeRewardBtn();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "ScoreManager"; }
    void fields(Fields& f) override;

private:
    void checkWindowsShop();
    void checkWindowsFreeReward();
    void openExchange();

    float totalCoinCount_ = 0;
    float totalGemCount_ = 0;
    float totalTaffyCount_ = 0;
    CounterText coinShown_, gemShown_, taffyShown_;
};

}  // namespace lm
