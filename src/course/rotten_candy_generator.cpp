#include "course/rotten_candy_generator.h"

#include "course/rotten_candy_controller.h"

namespace lm {

Routine RottenCandyGenerator::RottenTimerCo() {
    co_await waitSeconds(rottenTimerSec);
    rottenTimerFlag_ = true;
}

void RottenCandyGenerator::GenerateRotten(Vec3 startPosition) {
    if (!rottenPool) return;
    SceneObject* rotten = rottenPool->GetPooledObject();
    if (!rotten) return;
    // A copy that hit the character was hidden with its mark still set; it starts this pass unhit.
    if (auto* r = rotten->get<RottenCandyController>()) r->hitPlayer = false;
    rotten->setPosition(startPosition);
    rotten->show();
}

}  // namespace lm
