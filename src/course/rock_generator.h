#pragma once
// Rolling rocks. A chain of timed launches, each waiting a random part of `rockCheckTimeSec`, sends
// one rock (and by chance a second one) along a lane that has a platform where the rocks come in.
// The difficulty steps shorten the wait and raise the chance of a second rock.
#include <array>

#include "course/object_pooler.h"
#include "platform/scene.h"

namespace lm {

class PlatformDetectorManager;
class WaterController;

class RockGenerator : public Component {
public:
    static constexpr int kLanes = 3;
    static constexpr int kTries = 10;
    static constexpr double kFirstLaunchDelaySec = 10.0;
    static constexpr float kIncomeHeight = 1.7f;      // above the lane's `platformPos`
    static constexpr float kSecondRockOffset = 2.0f;  // the second rock comes in this far behind
    // The shortest wait between launches; the hardest course waits 1.25 s at the least.
    static constexpr float kShortestWaitSec = 0.5f;

    float rockCheckTimeSec = 0;    // upper bound of the wait between rock launches
    float rockCheckTimeStart = 0;  // its value at run start; set per world
    float doubleRocks = 0;         // percent chance of a second rock
    std::array<ObjectsPooler*, 2> rockPools{};  // health rocks, energy rocks
    std::array<SceneObject*, kLanes> platformPos{};  // one per lane: a rock starts at its height
    SceneObject* rockPoint = nullptr;                // its x is where rocks come in
    std::array<bool, kLanes> platformVisibleFlag{};  // copies of the lanes' start detectors
    int x = 0;               // lanes with a platform at the launch area, counted per launch
    int randomPlatform = 0;  // the chosen lane
    Vec3 incomePos;          // the chosen lane's `platformPos` position

    Routine startRateRockCo();
    Routine rateRockCo();
    void resetOnRun();
    // One launch: choose the lane and send the rock or rocks along it.
    void launchRocks();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "RockGenerator"; }
    void fields(Fields& f) override;

private:
    void chooseLane();
    SceneObject* placeRock(ObjectsPooler& pool, float xPos);

    std::array<PlatformDetectorManager*, kLanes> startDetectors_{};
    WaterController* water_ = nullptr;
};

}  // namespace lm
