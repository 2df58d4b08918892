/*
 * Takes a candy from the pool, places and shows it, and clears what an earlier use left on the
 * copy before the optional magic puff starts.
 */
#include "course/candy_generator.h"

#include "course/candy_controller.h"
#include "course/object_pooler.h"
#include "course/pickup_controller.h"
#include "platform/audio.h"

namespace lm {

void CandyGenerator::GenerateCandy(Vec3 startPosition, bool playMagicPoofFlag) {
    if (!candyPool) return;
    SceneObject* candy = candyPool->GetPooledObject();
    if (!pickup::place(candy, startPosition)) return;
    auto* c = candy->get<CandyController>();
    if (!c) return;
    pickup::setFresh(c->look());
    // Both effects are stopped first, so a reused copy shows a puff only when this call asks for
    // one.
    pickup::stop(c->collectEffect());
    pickup::stop(c->magicPuff());
    if (playMagicPoofFlag) {
        pickup::play(c->magicPuff());
        if (c->sound()) c->sound()->play();
    }
}

void CandyGenerator::fields(Fields& f) {
    f("candyPool", candyPool);
}

}  // namespace lm
