#pragma once
// The coin on the course. This holds the flag that the course clean-up reads and clears; the
// rest comes with the pickups and hazards.
#include "platform/scene.h"

namespace lm {

class CoinController : public Component {
public:
    bool goToPlayerCoin = false;

    const char* typeName() const override { return "CoinController"; }
    void fields(Fields& f) override { f("goToPlayerCoin", goToPlayerCoin); }
};

}  // namespace lm
