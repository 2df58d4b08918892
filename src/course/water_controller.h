#pragma once
// The water below the course. While the floor and first lanes both have platforms where the
// character is and ahead of it, a rise is scheduled after a random delay; the water then climbs to
// `maxWater`, sinks back to where it rests, and reports a dodge when it never touched the running
// character. It follows the camera sideways.
#include <array>

#include "platform/scene.h"

namespace lm {

class Body2D;
class MissionManager;
class PlatformDetectorManager;
class PlayerController;

class WaterController : public Component {
public:
    float waterSpeed = 0;          // rising and sinking speed, units per second; set per world
    float waterTimeSec = 0;        // upper bound of the delay before a rise; set per world
    SceneObject* maxWater = nullptr;  // its y is the highest water level
    float waterYPosStart = 0;      // the resting level
    Vec3 waterTransfromStart;      // the water's position at scene start
    bool riseWaterCoFlag = false;  // a rise is scheduled (its delay routine is running)
    bool riseWaterFlag = false;    // rising
    bool downWaterFlag = false;    // sinking back
    bool hitPlayer = false;        // the water has touched the character during this rise
    // The holder of the worlds' looks and their wave period: it is shifted against the camera so
    // the waves stay put in the world while the sheet itself follows the view.
    SceneObject* waveLooks = nullptr;
    float wavePeriod = 0;

    bool riseWaterFlagSG() const { return riseWaterFlag; }
    void riseWaterFlagSG(bool v) { riseWaterFlag = v; }

    Routine riseWaterCo();
    void resetOnRun();

    void sceneStart() override;
    void update(float dt) override;
    void afterUpdate() override;
    void onTriggerEnter(Collider2D& other) override;
    const char* typeName() const override { return "WaterController"; }
    void fields(Fields& f) override;

private:
    bool lanesUnderWater() const;
    bool characterCanBeCaught() const;

    enum Detector { FloorStart, FloorEnd, FirstStart, FirstEnd };
    std::array<PlatformDetectorManager*, 4> detectors_{};
    SceneObject* camera_ = nullptr;
    PlayerController* player_ = nullptr;
    MissionManager* missionManager_ = nullptr;
    Body2D* body_ = nullptr;
};

}  // namespace lm
