#pragma once
// Rolling rocks. This holds the rate and chance values that the difficulty steps harden and the
// timers the run's lifecycle starts and stops; launching rocks comes with the hazards.
#include <array>

#include "course/object_pooler.h"
#include "platform/scene.h"

namespace lm {

class RockGenerator : public Component {
public:
    float rockCheckTimeSec = 0;    // upper bound of the wait between rock launches
    float rockCheckTimeStart = 0;  // its value at run start; set per world
    float doubleRocks = 0;         // percent chance of a second rock
    std::array<ObjectsPooler*, 2> rockPools{};  // health rocks, energy rocks

    Routine startRateRockCo();
    Routine rateRockCo();
    void resetOnRun() {
        doubleRocks = 0;
        rockCheckTimeSec = rockCheckTimeStart;
        stopAllRoutines();
    }

    const char* typeName() const override { return "RockGenerator"; }
    void fields(Fields& f) override {
        f("rockCheckTimeSec", rockCheckTimeSec);
        f("rockCheckTimeStart", rockCheckTimeStart);
        f("doubleRocks", doubleRocks);
        f("rockPools", rockPools);
    }
};

}  // namespace lm
