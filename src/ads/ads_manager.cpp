#include "ads/ads_manager.h"

namespace lm {

void AdsManager::sceneStart() {
    reviveName = "revive";
    doubleCoinName = "doubleCoin";
    taffyCoinName = "taffyCoin";
    taffyGemName = "taffyGem";
    dailyName = "daily";
    getMissionsName = "getMissions";
    getDailyMissionName = "getDailyMission";
}

void AdsManager::fields(Fields& f) {
    f("reviveName", reviveName);
    f("doubleCoinName", doubleCoinName);
    f("taffyCoinName", taffyCoinName);
    f("taffyGemName", taffyGemName);
    f("dailyName", dailyName);
    f("getMissionsName", getMissionsName);
    f("getDailyMissionName", getDailyMissionName);
    f("selectedRewardName", selectedRewardName);
}

}  // namespace lm
