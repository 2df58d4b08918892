#include "progression/mission_manager.h"

#include <cstddef>

namespace lm {

void MissionManager::record(const Report& r) {
    if (r.kind == 's') {
        if (r.number == 46) lastDistance46 = r.value;
        if (r.number == 17) lastDistance17 = r.value;
        return;
    }
    if (reports.size() >= kKeptReports)
        reports.erase(reports.begin(), reports.begin() + std::ptrdiff_t(kKeptReports / 2));
    reports.push_back(r);
}

void MissionManager::resetOnRun() {
    doubleJumpNoFlag = insDropNoFlag = dashNoFlag = deadNoFlag = true;
    medHpNoFlag = medMpNoFlag = powerupNoFlag = medNoFlag = true;
    stopAllRoutines();
}

void MissionManager::fields(Fields& f) {
    f("doubleJumpNoFlag", doubleJumpNoFlag);
    f("insDropNoFlag", insDropNoFlag);
    f("dashNoFlag", dashNoFlag);
    f("deadNoFlag", deadNoFlag);
    f("medHpNoFlag", medHpNoFlag);
    f("medMpNoFlag", medMpNoFlag);
    f("powerupNoFlag", powerupNoFlag);
    f("medNoFlag", medNoFlag);
    f("dailyMissionFlag", dailyMissionFlag);
    f("missionUI", missionUI);
    f("getMissionsBtn", getMissionsBtn);
    f("getDailyMissionBtn", getDailyMissionBtn);
    f("oneSkipBtn", oneSkipBtn);
    f("twoSkipBtn", twoSkipBtn);
    f("threeSkipBtn", threeSkipBtn);
    f("dailySkipBtn", dailySkipBtn);
    std::vector<int> ids;
    ids.reserve(reports.size());
    for (const auto& r : reports) ids.push_back(r.number);
    f("reportedMissions", ids);
}

}  // namespace lm
