#pragma once
// The rotten candy on the course. This holds the flag that the course clean-up reads and clears; the
// rest comes with the pickups and hazards.
#include "platform/scene.h"

namespace lm {

class RottenCandyController : public Component {
public:
    bool hitPlayer = false;

    const char* typeName() const override { return "RottenCandyController"; }
    void fields(Fields& f) override { f("hitPlayer", hitPlayer); }
};

}  // namespace lm
