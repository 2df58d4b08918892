#pragma once
// A scenery layer. This holds the reset the run calls; drifting and recycling the layer's pieces
// come with the worlds and their scenery.
#include "platform/scene.h"

namespace lm {

class EnvController : public Component {
public:
    int objNum = 0;
    void resetOnRun() {
        objNum = 0;
        stopAllRoutines();
    }

    const char* typeName() const override { return "EnvController"; }
    void fields(Fields& f) override { f("objNum", objNum); }
};

}  // namespace lm
