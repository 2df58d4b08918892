#pragma once
// The frame-rate readout: it smooths the unscaled frame time with an exponential average and
// shows 1 / deltaTime as a whole number whenever the interface is drawn. It sits on an object
// that stays shown, so the average is kept every frame while the title screen's frame-rate button
// has the number hidden.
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
