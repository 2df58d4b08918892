#pragma once
// Missions: the run events the game reports, by mission identifier, and the mission panel.
// This holds the reporting side and the panel widgets that the run touches; the catalogue, slot
// drawing and progress come with the missions themselves.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

class MissionManager : public Component {
public:
    // A report as it arrived: kind 'o' (doOneMission), 'a' (doAddMission) or 's' (doSameMission).
    struct Report {
        char kind;
        int number;
        float value;
    };

    void doOneMission(int number) { record({'o', number, 1}); }
    void doAddMission(int number, float add) { record({'a', number, add}); }
    void doSameMission(int number, float con) { record({'s', number, con}); }
    void resetOnRun();

    // Cleared when the player uses the action during a run ("no double jump" style missions).
    bool doubleJumpNoFlag = true;
    bool insDropNoFlag = true;
    bool dashNoFlag = true;
    bool deadNoFlag = true;
    bool medHpNoFlag = true;
    bool medMpNoFlag = true;
    bool powerupNoFlag = true;
    bool medNoFlag = true;

    // The daily mission is open (not yet claimed since the last day change).
    bool dailyMissionFlag = true;

    // The mission panel and its buttons (shown over the title and pause screens).
    SceneObject* missionUI = nullptr;
    SceneObject* getMissionsBtn = nullptr;
    SceneObject* getDailyMissionBtn = nullptr;
    SceneObject* oneSkipBtn = nullptr;
    SceneObject* twoSkipBtn = nullptr;
    SceneObject* threeSkipBtn = nullptr;
    SceneObject* dailySkipBtn = nullptr;

    // The latest reports, oldest first, except the per-frame distance reports, which only keep
    // their latest value (they arrive every running frame). The list holds at most kKeptReports:
    // when it is full the older half goes, so a long run neither grows it nor reaches the heap.
    static constexpr size_t kKeptReports = 1024;
    std::vector<Report> reports;
    float lastDistance46 = 0, lastDistance17 = 0;

    void wake() override { reports.reserve(kKeptReports); }
    const char* typeName() const override { return "MissionManager"; }
    void fields(Fields& f) override;

private:
    void record(const Report& r);
};

}  // namespace lm
