#pragma once
// The revival offer after a death: a free revive once per run, a revive for gems at a price
// that doubles within the run, a revive for a rewarded video once per run, or giving the run
// up for the end-of-run screen.
#include "platform/scene.h"

namespace lm {

class AdsManager;
class AudioManager;
class DeathMenu;
class InGameScoreManager;
class PlayerController;
class ScoreManager;
class UiText;

class RevivalMenu : public Component {
public:
    SceneObject* revivalUI = nullptr;
    SceneObject* freeRevive = nullptr;
    SceneObject* payGemRevive = nullptr;
    SceneObject* videoAdRevive = nullptr;
    // The price written on the gem button.
    UiText* gemToReviveText = nullptr;
    int gemToRevive = 0;
    int gemToReviveStart = 0;

    ScoreManager* scoreManager = nullptr;
    PlayerController* playerController = nullptr;
    DeathMenu* deathMenu = nullptr;
    AudioManager* audioManager = nullptr;
    InGameScoreManager* inGameScoreManager = nullptr;
    AdsManager* adsManager = nullptr;

    void freeReviveBtn();
    void payGemReviveBtn();
    void videoAdReviveBtn();
    // Called 0.1 s after a revive video has paid out.
    void ReviveEarnedReward();
    // Gives the run up: the end-of-run screen opens.
    void exitBtn();
    // Back to the start price, with the gem and video buttons on offer again.
    void resetOnRun();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "RevivalMenu"; }
    void fields(Fields& f) override;

private:
    void showPrice();
};

}  // namespace lm
