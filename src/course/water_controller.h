#pragma once
// The rising and sinking water. This holds the state the lane choice reads and the reset; the
// water's movement comes with the hazards.
#include "platform/scene.h"

namespace lm {

class WaterController : public Component {
public:
    bool riseWaterFlagSG() const { return riseWaterFlag; }
    void riseWaterFlagSG(bool v) { riseWaterFlag = v; }
    bool riseWaterFlag = false;
    float waterSpeed = 0;
    float waterTimeSec = 0;

    void resetOnRun() {
        riseWaterFlag = false;
        stopAllRoutines();
    }

    const char* typeName() const override { return "WaterController"; }
    void fields(Fields& f) override {
        f("riseWaterFlag", riseWaterFlag);
        f("waterSpeed", waterSpeed);
        f("waterTimeSec", waterTimeSec);
    }
};

}  // namespace lm
