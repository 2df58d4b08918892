#pragma once
// Coin rows on item slots. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"

namespace lm {

class CoinGenerator : public Component {
public:
    void GenerateCoins(Vec3 pos) { (void)pos; }

    const char* typeName() const override { return "CoinGenerator"; }
    void fields(Fields& f) override {
        (void)f;
    }
};

}  // namespace lm
