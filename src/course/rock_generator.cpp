#include "course/rock_generator.h"

#include <algorithm>

#include "course/platform_detector_manager.h"
#include "course/rock_controller.h"
#include "course/water_controller.h"

namespace lm {

void RockGenerator::sceneStart() {
    Scene& s = scene();
    water_ = s.require("WaterController").get<WaterController>();
    startDetectors_ = {s.require("FloorDetectorStart").get<PlatformDetectorManager>(),
                       s.require("FirstDetectorStart").get<PlatformDetectorManager>(),
                       s.require("SecondDetectorStart").get<PlatformDetectorManager>()};
    rockCheckTimeSec = rockCheckTimeStart;
    doubleRocks = 0;
}

void RockGenerator::update(float) {
    for (size_t i = 0; i < startDetectors_.size(); ++i) platformVisibleFlag[i] = startDetectors_[i]->platformVisibleFlag;
}

Routine RockGenerator::startRateRockCo() {
    co_await waitSeconds(kFirstLaunchDelaySec);
    startRoutine("rateRockCo", rateRockCo());
}

Routine RockGenerator::rateRockCo() {
    // However short the wait is set (0, negative, not a number), launches stay apart: a launch every
    // frame would pile up rocks faster than the clean-up takes them.
    const float wait = scene().random().rangeFloat(rockCheckTimeSec * 0.5f, rockCheckTimeSec);
    co_await waitSeconds(std::max(kShortestWaitSec, wait));
    launchRocks();
    startRoutine("rateRockCo", rateRockCo());
}

void RockGenerator::resetOnRun() {
    doubleRocks = 0;
    rockCheckTimeSec = rockCheckTimeStart;
    stopAllRoutines();
}

void RockGenerator::chooseLane() {
    x = 0;
    for (bool f : platformVisibleFlag) x += f ? 1 : 0;
    Random& r = scene().random();
    randomPlatform = r.rangeInt(0, kLanes);
    for (int t = 0; t < kTries; ++t) {
        bool last = false;
        if (x > 1) {
            if (platformVisibleFlag[size_t(randomPlatform)])
                last = true;
            else
                randomPlatform = r.rangeInt(0, kLanes);
        } else {
            for (int lane = 0; lane < kLanes; ++lane)
                if (platformVisibleFlag[size_t(lane)]) {
                    randomPlatform = lane;
                    last = true;
                }
        }
        // The floor lane is going under water: send the rock one lane up.
        if (randomPlatform == 0 && water_->riseWaterFlagSG()) randomPlatform = 1;
        if (last) break;
    }
    x = 0;
    incomePos = platformPos[size_t(randomPlatform)]->position();
}

SceneObject* RockGenerator::placeRock(ObjectsPooler& pool, float xPos) {
    SceneObject* rock = pool.GetPooledObject();
    if (!rock) return nullptr;
    // A copy that hit the character was hidden with its mark still set; every placement starts
    // unhit so the clean-up can count this pass as a dodge.
    if (auto* rc = rock->get<RockController>()) rc->hitPlayer = false;
    rock->setPosition({xPos, incomePos.y + kIncomeHeight, incomePos.z});
    rock->show();
    return rock;
}

void RockGenerator::launchRocks() {
    if (!rockPoint || !platformPos[0] || !platformPos[1] || !platformPos[2]) return;
    chooseLane();
    ObjectsPooler* pool = rockPools[size_t(scene().random().rangeInt(0, 2))];
    if (!pool) return;
    const float launchX = rockPoint->position().x;
    placeRock(*pool, launchX);
    if (scene().random().rangeFloat(0, 100) < doubleRocks) placeRock(*pool, launchX + kSecondRockOffset);
}

void RockGenerator::fields(Fields& f) {
    f("rockCheckTimeSec", rockCheckTimeSec);
    f("rockCheckTimeStart", rockCheckTimeStart, Data);
    f("doubleRocks", doubleRocks);
    f("rockPools", rockPools);
    f.visitRefs("platformPos", platformPos.data(), platformPos.size());
    f("rockPoint", rockPoint);
    f("platformVisibleFlag", platformVisibleFlag);
    f("x", x);
    f("randomPlatform", randomPlatform);
    f("incomePos", incomePos);
}

}  // namespace lm
