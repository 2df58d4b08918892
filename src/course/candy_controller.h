#pragma once
// The candy on the course. This holds the flag that the course clean-up reads and clears; the
// rest comes with the pickups and hazards.
#include "platform/scene.h"

namespace lm {

class CandyController : public Component {
public:
    bool goToPlayerCandy = false;

    const char* typeName() const override { return "CandyController"; }
    void fields(Fields& f) override { f("goToPlayerCandy", goToPlayerCandy); }
};

}  // namespace lm
