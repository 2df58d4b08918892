#pragma once
// Coin rows on item slots: four coins side by side at the slot's height, the first marked
// "middlecoin" so that the sweet-candy powerup can turn the whole row into one candy.
#include <array>

#include "platform/scene.h"

namespace lm {

class ObjectPooler;

class CoinGenerator : public Component {
public:
    static constexpr int kRowLength = 4;

    ObjectPooler* coinPool = nullptr;
    // x offsets of the row's coins from the slot position.
    std::array<float, kRowLength> distBetweenCoins{};

    void GenerateCoins(Vec3 startPosition);

    const char* typeName() const override { return "CoinGenerator"; }
    void fields(Fields& f) override;
};

}  // namespace lm
