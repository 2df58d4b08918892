/*
 * Moves the water through a cycle of resting, waiting, rising and sinking, tracked by three flags.
 * update starts the delay, riseWaterCo turns it into a rise, and update then steers the body by
 * its vertical velocity up to maxWater and back to the level stored in sceneStart. A touch marked
 * by onTriggerEnter decides whether the return counts for the missions.
 */
#include "course/water_controller.h"

#include <cmath>

#include "core/player_controller.h"
#include "course/platform_detector_manager.h"
#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "progression/mission_manager.h"

namespace lm {

void WaterController::sceneStart() {
    Scene& s = scene();
    // The order matches the Detector enum: floor start and end, then first lane start and end.
    detectors_ = {s.require("FloorDetectorStart").get<PlatformDetectorManager>(),
                  s.require("FloorDetectorEnd").get<PlatformDetectorManager>(),
                  s.require("FirstDetectorStart").get<PlatformDetectorManager>(),
                  s.require("FirstDetectorEnd").get<PlatformDetectorManager>()};
    camera_ = &s.require("MainCamera");
    player_ = s.require("PlayerController").get<PlayerController>();
    missionManager_ = s.require("MissionManager").get<MissionManager>();
    body_ = object().get<Body2D>();
    // Stored before any rise, since resetOnRun puts the water back here and the sinking stops at
    // this height.
    waterTransfromStart = object().position();
    waterYPosStart = waterTransfromStart.y;
}

bool WaterController::lanesUnderWater() const {
    for (const auto* d : detectors_)
        if (!d->platformVisibleFlag) return false;
    return true;
}

bool WaterController::characterCanBeCaught() const {
    return !player_->ghostFlagSG() && !player_->dashFlagSG() && !player_->playerTransFlagSG();
}

Routine WaterController::riseWaterCo() {
    // The delay is between a quarter and the whole of waterTimeSec: a setting of 8 waits 2 to 8
    // seconds.
    co_await waitSeconds(scene().random().rangeFloat(waterTimeSec * 0.25f, waterTimeSec));
    // Cleared whether or not the rise follows, so update can schedule another try when the
    // conditions no longer hold after the wait.
    riseWaterCoFlag = false;
    if (lanesUnderWater() && characterCanBeCaught()) {
        // A touch from before this rise (a fall into the resting water) does not spoil its dodge.
        hitPlayer = false;
        riseWaterFlag = true;
    }
}

void WaterController::update(float) {
    // A death stops the delay routine from outside; without this the schedule mark would stay up and
    // no rise would ever come again in the run.
    if (riseWaterCoFlag && !routineRunning("riseWaterCo")) riseWaterCoFlag = false;

    // All three flags must be down, so a new delay cannot start while another is pending or the
    // water is moving.
    if (lanesUnderWater() && player_->runningSG() && characterCanBeCaught() && !riseWaterCoFlag && !riseWaterFlag &&
        !downWaterFlag) {
        riseWaterCoFlag = true;
        startRoutine("riseWaterCo", riseWaterCo());
    }
    if (!body_) return;
    const float y = object().position().y;
    if (riseWaterFlag) {
        if (y < maxWater->position().y) {
            body_->setVelocity({body_->velocity().x, waterSpeed});
        } else {
            riseWaterFlag = false;
            // The sinking block below runs in this same update and replaces the upward speed at
            // once.
            downWaterFlag = true;
        }
    }
    if (downWaterFlag) {
        if (y > waterYPosStart) {
            body_->setVelocity({body_->velocity().x, -waterSpeed});
        } else {
            downWaterFlag = false;
            body_->setVelocity({body_->velocity().x, 0});
            // The missions count only a full return with no touch and the character still running.
            if (player_->runningSG() && !hitPlayer) {
                missionManager_->doOneMission(43);
                missionManager_->doOneMission(14);
            }
            hitPlayer = false;
        }
    }
}

void WaterController::afterUpdate() {
    const Vec3 p = object().position();
    const float camX = camera_->position().x;
    if (p.x != camX) object().setPosition({camX, p.y, p.z});
    if (waveLooks && wavePeriod > 0) {
        // Shift within half a period either way, so the sheet covers the view on both sides.
        float shift = std::fmod(camX, wavePeriod);
        // With a period of 10 and the camera at 27, the remainder 7 becomes -3 and the local x is
        // 3, so the holder sits at 30, a whole number of periods. At -27 the remainder -7 becomes
        // 3 and the holder sits at -30.
        if (shift >= wavePeriod * 0.5f) shift -= wavePeriod;
        if (shift < -wavePeriod * 0.5f) shift += wavePeriod;
        const Vec3 l = waveLooks->localPosition();
        waveLooks->setLocalPosition({-shift, l.y, l.z});
    }
}

void WaterController::onTriggerEnter(Collider2D& other) {
    if (other.tag() == "player") hitPlayer = true;
}

void WaterController::resetOnRun() {
    if (body_) body_->setVelocity({0, 0});
    object().setPosition(waterTransfromStart);
    riseWaterCoFlag = false;
    riseWaterFlag = false;
    downWaterFlag = false;
    hitPlayer = false;
    // Ends a pending delay too, which could otherwise start a rise in the next run.
    stopAllRoutines();
}

void WaterController::fields(Fields& f) {
    f("waterSpeed", waterSpeed, Data);
    f("waterTimeSec", waterTimeSec, Data);
    f("maxWater", maxWater);
    f("waterYPosStart", waterYPosStart);
    f("waterTransfromStart", waterTransfromStart);
    f("riseWaterCoFlag", riseWaterCoFlag);
    f("riseWaterFlag", riseWaterFlag);
    f("downWaterFlag", downWaterFlag);
    f("hitPlayer", hitPlayer);
}

}  // namespace lm
