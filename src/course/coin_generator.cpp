/*
 * Lays a row of coins by taking pooled copies one at a time, offsetting each from the slot and
 * making it collectable again.
 */
#include "course/coin_generator.h"

#include "course/coin_controller.h"
#include "course/object_pooler.h"
#include "course/pickup_controller.h"

namespace lm {

void CoinGenerator::GenerateCoins(Vec3 startPosition) {
    if (!coinPool) return;
    for (int i = 0; i < kRowLength; ++i) {
        SceneObject* coin = coinPool->GetPooledObject();
        // Running out here leaves a shorter row; coins already shown stay.
        if (!coin) return;
        if (i == 0) coin->tag = "middlecoin";
        coin->setPosition({startPosition.x + distBetweenCoins[size_t(i)], startPosition.y, startPosition.z});
        // Showing the coin marks it as in use, so the next request in this loop gets a different
        // one.
        coin->show();
        if (auto* c = coin->get<CoinController>()) {
            pickup::setFresh(c->look());
            pickup::stop(c->effect());
        }
    }
}

void CoinGenerator::fields(Fields& f) {
    f("coinPool", coinPool);
    f("distBetweenCoins", distBetweenCoins, Data);
}

}  // namespace lm
