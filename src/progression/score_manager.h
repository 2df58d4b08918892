#pragma once
// The wallet: the coins, gems and taffy held across runs and the candy collected in each world.
// It loads them at scene start, keeps the counter panel of the main screen in step with the
// balances, and banks a finished run's earnings. Spenders and rewards change the balances
// directly and save the key they changed themselves.
#include <array>

#include "core/counter_text.h"
#include "platform/scene.h"

namespace lm {

class InGameScoreManager;
class UiText;
class WorldManager;

class ScoreManager : public Component {
public:
    static constexpr int kWorlds = 5;

    float totalCoinCountSG() const { return totalCoinCount_; }
    void totalCoinCountSG(float v) { totalCoinCount_ = v; }
    float totalGemCountSG() const { return totalGemCount_; }
    void totalGemCountSG(float v) { totalGemCount_ = v; }
    float totalTaffyCountSG() const { return totalTaffyCount_; }
    void totalTaffyCountSG(float v) { totalTaffyCount_ = v; }

    // Candy collected over all runs, per world.
    std::array<float, kWorlds> candyPoints{};

    // The counter panel's three numbers (scene data).
    UiText* totalCoinText = nullptr;
    UiText* totalGemText = nullptr;
    UiText* totalTaffyText = nullptr;

    // Collaborators found at scene start.
    InGameScoreManager* inGameScoreManager = nullptr;
    WorldManager* worldManager = nullptr;

    // Banks the run that just ended: its coins, taffy and the candy of the world in play go
    // into the wallet and are saved, then the worlds whose candy is now enough unlock.
    void saveScore();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "ScoreManager"; }
    void fields(Fields& f) override;

private:
    float totalCoinCount_ = 0;
    float totalGemCount_ = 0;
    float totalTaffyCount_ = 0;
    CounterText coinShown_, gemShown_, taffyShown_;
};

}  // namespace lm
