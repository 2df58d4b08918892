#pragma once
// The end-of-run screen: the run's distance, coins, candy and taffy, a rewarded video that
// doubles the run's coins, a restart and the way back to the title screen. It also closes a
// run given up on the revival offer or the pause screen.
#include "core/counter_text.h"
#include "platform/scene.h"

namespace lm {

class AdsManager;
class AudioManager;
class EnergyManager;
class FreeRewardMenu;
class GameManager;
class HealthManager;
class InGameScoreManager;
class MainMenu;
class MissionManager;
class PlayerController;
class ScoreManager;
class UiText;

class DeathMenu : public Component {
public:
    SceneObject* deathUI = nullptr;
    SceneObject* doubleCoinBtn = nullptr;
    UiText* meterText = nullptr;
    UiText* coinText = nullptr;
    UiText* candyText = nullptr;
    UiText* taffyText = nullptr;
    // The best distance ever run, under the run's own, and the badge shown when this run beat it.
    UiText* bestText = nullptr;
    SceneObject* newRecordUI = nullptr;

    GameManager* gameManager = nullptr;
    MainMenu* mainMenu = nullptr;
    AudioManager* audioManager = nullptr;
    MissionManager* missionManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    InGameScoreManager* inGameScoreManager = nullptr;
    PlayerController* playerController = nullptr;
    EnergyManager* energyManager = nullptr;
    HealthManager* healthManager = nullptr;
    AdsManager* adsManager = nullptr;
    FreeRewardMenu* freeRewardMenu = nullptr;

    void doubleCoinAd();
    // Called 0.1 s after a double-coin video has paid out.
    void DoubleCoinEarnedReward();
    // The coins of the run just ended, as this screen shows them.
    float runCoins() const;
    // The doubling's payment: the coins go into the wallet (again), saved at once.
    void creditRunCoins(float coins);
    void restartGame();
    void exitGame();

    // Ends the run that is being given up: fills this screen with its results, banks its
    // earnings, clears the bars, hides the run's HUD, puts the game time back to normal, resets
    // the course in place and shows this screen.
    void closeRun();

    // The best distance saved in the store ("bestDistanceKey"); a missing, negative or broken
    // value counts as 0.
    float bestDistance() const;

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "DeathMenu"; }
    void fields(Fields& f) override;

private:
    CounterText meterShown_, coinShown_, candyShown_, taffyShown_;
};

}  // namespace lm
