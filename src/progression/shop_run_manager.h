#pragma once
// The boost panel shown just before every run: six powerups bought for coins, each started
// with the run for its own fixed duration. While a boost bought this way lasts, its flag is set
// and the course places no powerup of its kind; the character clears the flag when the effect
// ends.
//
// Boosts are indexed 0 to 5: shield, ghost, magnet, double coins, unlimited energy, sweet candy.
#include <array>
#include <vector>

#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class AudioManager;
class MissionManager;
class PlayerController;
class ScoreManager;
class UiButton;
class UiText;

class ShopRunManager : public Component {
public:
    static constexpr int kBoosts = 6;
    enum Boost : int { Shield = 0, Ghost, Magnet, Doublecoin, Nomana, Sweetcandy };

    // ---- scene data
    SceneObject* ShopRunUI = nullptr;
    std::vector<UiButton*> shopRunBtns;  // one buy control per boost, in boost order
    std::array<int, kBoosts> powerupCost{};
    float shieldTimeSec = 0, ghostTimeSec = 0, magnetTimeSec = 0, doublecoinTimeSec = 0, nomanaTimeSec = 0,
          sweetcandyTimeSec = 0;
    SpriteId activeBtnSprite = -1, grayBtnSprite = -1;
    // What the panel shows of each boost, filled from the prices and durations above at scene
    // start so the panel always says what the run will get.
    std::vector<UiText*> priceTexts, durationTexts;
    // The mark over a boost bought for the coming run.
    std::vector<SceneObject*> boughtMarks;
    // The coins held, shown on the panel while the counter panel is away.
    UiText* coinText = nullptr;

    // ---- state
    std::array<bool, kBoosts> activePowerups{};
    // The boost of that kind was started with this run and its effect still lasts.
    bool shieldFlag = false, ghostFlag = false, magnetFlag = false, doublecoinFlag = false, nomanaFlag = false,
         sweetcandyFlag = false;

    // ---- collaborators
    PlayerController* playerController = nullptr;
    AudioManager* audioManager = nullptr;
    MissionManager* missionManager = nullptr;
    ScoreManager* scoreManager = nullptr;

    // Refreshes the buy controls against the coin balance: affordable ones show the active look,
    // the others the grey one, except that a bought boost keeps its look. The panel's coin
    // count follows.
    void UnlockPowerupsBtns();
    // A buy control: spends the boost's price when the coins are there, once per run.
    void buyBeforeRun(int powerupNumber);
    // The panel's run control: the run starts 0.2 s later.
    void runBtn();
    // At the run's start: starts every bought boost and sets its flag.
    void activeShopRun();
    void resetOnRun();

    float boostTimeSec(int boost) const;
    bool& boostFlag(int boost);

    void sceneStart() override;
    const char* typeName() const override { return "ShopRunManager"; }
    void fields(Fields& f) override;

private:
    void setControl(int boost, bool usable, float alpha);
};

}  // namespace lm
