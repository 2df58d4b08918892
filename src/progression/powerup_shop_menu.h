#pragma once
// The powerup screen of the shop. Its first tab sells longer durations for the six powerups, a
// second at a time for coins, up to each one's maximum: every powerup taken on the course lasts
// `powerupTimes`. Its second tab sells ghost looks for gems and wears one while a ghost is
// active. It also holds the potion controls: the kind of health and energy potion used in runs,
// and adding one more of a kind.
#include <array>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace lm {

class MissionManager;
class PotionManager;
class ScoreManager;
class UiButton;
class UiText;

class PowerupShopMenu : public Component {
public:
    // Powerups in the order magnet, shield, ghost, unlimited energy, double coins, sweet candy.
    static constexpr int kPowerups = 6;
    // A powerup's maximum lies at most this many seconds above its minimum; the price list has
    // one price per second still to buy.
    static constexpr int kSecondsForSale = 5;
    static constexpr int kGhostLooks = 4;

    // ---- scene data
    std::array<int, kPowerups> powerupMinTimes{};
    std::array<int, kPowerups> powerupMaxTimes{};
    std::array<int, kSecondsForSale> timeCost{};
    int shieldNumber = 3;  // hits a shield absorbs
    std::array<int, kGhostLooks> ghostCosts{};

    // ---- state
    int magnetAddTime = 0, shieldAddTime = 0, ghostAddTime = 0, nomanaAddTime = 0, doublecoinAddTime = 0,
        sweetcandyAddTime = 0;
    std::array<int, kPowerups> powerupTimes{};
    std::vector<bool> ghostFlags;
    int selectedGhost = 0;  // ghost look 0 to 3

    // ---- wired by scene assembly
    SceneObject* powerupShopUI = nullptr;
    std::vector<UiButton*> powerupBuys;
    std::vector<UiText*> poweruSeconds;
    std::vector<SceneObject*> ghostBuyBtns, ghostEquibBtns;
    UiButton* timeBtn = nullptr;
    UiButton* ghostBtn = nullptr;
    SceneObject* timeScroll = nullptr;
    SceneObject* ghostScroll = nullptr;
    std::vector<UiButton*> hpSelectBtns, mpSelectBtns;
    SceneObject* hpPotionScroll = nullptr;
    SceneObject* mpPotionScroll = nullptr;
    // Per potion kind, how many are held, shown under its choice control.
    std::vector<UiText*> hpPotionCountTexts, mpPotionCountTexts;

    // ---- button handlers
    void timeBtnClick();
    void ghostBtnClick();
    // Buys one second of the powerup named "magnetTime", "shieldTime", "ghostTime", "nomanaTime",
    // "doublecoinTime" or "sweetcandyTime".
    void timeIncrease(std::string_view name);
    void UnlockPowerupTimes();
    void fixOldPowerups();
    void BuyGhostWithGem(int i);
    void changeGhost(int number);
    void UnlockGhosts();
    void selectHpPotion(int i);
    void selectMpPotion(int i);
    void buyHpPotion(int i);
    void buyMpPotion(int i);

    Routine LateStart();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PowerupShopMenu"; }
    void fields(Fields& f) override;

private:
    int& addTime(int k);
    void refreshPotionCounts();

    PotionManager* potions_ = nullptr;
    ScoreManager* score_ = nullptr;
    MissionManager* missions_ = nullptr;
    std::vector<int> shownHp_, shownMp_;
};

}  // namespace lm
