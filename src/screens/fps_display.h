#pragma once
// The frame-rate readout: it smooths the unscaled frame time with an exponential average and
// shows 1 / deltaTime as a whole number whenever the interface is drawn. It runs only while its
// object is shown (the title screen's frame-rate button toggles it).
#include "platform/scene.h"

namespace lm {

class UiFpsLabel;

class FPSDisplay : public Component {
public:
    // The label that draws the number; it takes deltaTime from here.
    UiFpsLabel* fpsText = nullptr;
    float deltaTime = 0;

    void update(float dt) override;
    const char* typeName() const override { return "FPSDisplay"; }
    void fields(Fields& f) override;
};

}  // namespace lm
