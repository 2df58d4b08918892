#pragma once
// The spike on the course. This holds the flag that the course clean-up reads and clears; the
// rest comes with the pickups and hazards.
#include "platform/scene.h"

namespace lm {

class SpikeController : public Component {
public:
    bool hitPlayer = false;

    const char* typeName() const override { return "SpikeController"; }
    void fields(Fields& f) override { f("hitPlayer", hitPlayer); }
};

}  // namespace lm
