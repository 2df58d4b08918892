#pragma once
// The rewarded-video controller. This holds what the screens touch: the reward names and the one
// entry point they ask for a video through. Loading and showing videos and routing their
// rewards come with the ad controller itself; until then no video is ever available, so the
// video buttons stay unusable and a request only records its reward name.
#include <string>

#include "platform/scene.h"

namespace lm {

class AdsManager : public Component {
public:
    std::string reviveName, doubleCoinName, taffyCoinName, taffyGemName, dailyName, getMissionsName,
        getDailyMissionName;
    // The reward name of the latest request.
    std::string selectedRewardName;

    // Asks for a video that pays the named reward.
    void ShowRewardAd(const std::string& name) { selectedRewardName = name; }

    void sceneStart() override;
    const char* typeName() const override { return "AdsManager"; }
    void fields(Fields& f) override;
};

}  // namespace lm
