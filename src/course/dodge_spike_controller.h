#pragma once
// The spike's dodge area on the course. This holds the flag that the course clean-up reads and clears; the
// rest comes with the pickups and hazards.
#include "platform/scene.h"

namespace lm {

class DodgeSpikeController : public Component {
public:
    bool dodgePlayer = false;

    const char* typeName() const override { return "DodgeSpikeController"; }
    void fields(Fields& f) override { f("dodgePlayer", dodgePlayer); }
};

}  // namespace lm
