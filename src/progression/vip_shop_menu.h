#pragma once
// The exchange shop, the shop's third screen, on two pages: taffy for coins or gems (two of the
// three exchanges are paid partly by watching a video) and coin packs bought with gems.
#include <array>
#include <vector>

#include "platform/scene.h"

namespace lm {

class AdsManager;
class AudioManager;
class ScoreManager;
class UiButton;
class UiText;

class VIPShopMenu : public Component {
public:
    static constexpr int kCoinPacks = 4;
    // The exchange rates of the taffy page.
    static constexpr float kTaffyForVideo = 10, kCoinsForTaffy = 100;
    static constexpr float kTaffyWithoutVideo = 20;
    static constexpr float kGemsForTaffy = 10;

    // ---- scene data: per coin pack, its gem price and the coins it gives
    std::array<int, kCoinPacks> coinCosts{};
    std::array<int, kCoinPacks> coinValue{};

    // ---- wired by scene assembly
    SceneObject* vipShopUI = nullptr;
    UiButton* taffyBtn = nullptr;
    UiButton* coinBtn = nullptr;
    SceneObject* taffyScroll = nullptr;
    SceneObject* coinScroll = nullptr;
    // The two exchanges that need a video; usable only while one is ready.
    SceneObject* taffyCoinBtn = nullptr;
    SceneObject* taffyGemBtn = nullptr;
    // Per coin pack, its buy control (labelled with the gem price) and the line naming its coins.
    std::vector<SceneObject*> coinPackBtns;
    std::vector<UiText*> coinPackTexts;

    // ---- button handlers
    void taffyBtnClick();
    void coinBtnClick();
    void deactiveUI();
    void taffyCoinClick();
    void taffyCoin20Click();
    void taffyGemClick();
    void buyCoin(int i);
    // The videos asked for by taffyCoinClick and taffyGemClick have paid out.
    void TaffyCoinEarnedReward();
    void TaffyGemEarnedReward();

    // The taffy for an exchange with a video is there.
    bool taffyForVideo() const;
    // Takes `taffy` and gives coins or gems, when the taffy is there; true when it did.
    bool exchangeTaffy(float taffy, float coins, float gems);

    void sceneStart() override;
    const char* typeName() const override { return "VIPShopMenu"; }
    void fields(Fields& f) override;

private:

    AudioManager* audio_ = nullptr;
    ScoreManager* score_ = nullptr;
    AdsManager* ads_ = nullptr;
};

}  // namespace lm
