#pragma once
// The in-run counters. This holds what the run's start and the pause touch (the reset before a
// run and the HUD pause button); the counters themselves come with the pickups.
#include "platform/scene.h"

namespace lm {

class InGameScoreManager : public Component {
public:
    SceneObject* pauseBtn = nullptr;  // the HUD pause button, shown while a run is on

    void resetOnRun() { stopAllRoutines(); }

    const char* typeName() const override { return "InGameScoreManager"; }
    void fields(Fields& f) override { f("pauseBtn", pauseBtn); }
};

}  // namespace lm
