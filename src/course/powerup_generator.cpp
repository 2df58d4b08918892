#include "course/powerup_generator.h"

#include "course/object_pooler.h"
#include "course/pickup_controller.h"
#include "progression/shop_run_manager.h"

namespace lm {

void PowerupGenerator::sceneStart() {
    shopRunManager = scene().require("ShopRunManager").get<ShopRunManager>();
    x = 0;
    powerupTimerFlag_ = false;
}

namespace {
// A boost the boost panel does not offer (yet) is never running.
#define LM_BOOST_FLAG(flag)                                       \
    [](const auto& s) {                                           \
        if constexpr (requires { s.flag; }) return bool(s.flag); \
        else return false;                                        \
    }
struct BoostKind {
    const char* word;  // in the copy's name
    bool (*running)(const ShopRunManager&);
};
const BoostKind kBoostKinds[] = {
    {"magnet", LM_BOOST_FLAG(magnetFlag)},         {"shield", LM_BOOST_FLAG(shieldFlag)},
    {"ghost", LM_BOOST_FLAG(ghostFlag)},           {"nomana", LM_BOOST_FLAG(nomanaFlag)},
    {"doublecoin", LM_BOOST_FLAG(doublecoinFlag)}, {"sweetcandy", LM_BOOST_FLAG(sweetcandyFlag)},
};
#undef LM_BOOST_FLAG
}  // namespace

bool PowerupGenerator::boostRunning(const SceneObject& copy) const {
    for (const BoostKind& k : kBoostKinds)
        if (copy.nameContains(k.word) && k.running(*shopRunManager)) return true;
    return false;
}

void PowerupGenerator::GeneratePowerup(Vec3 startPosition) {
    if (powerupPools.empty()) return;
    for (;;) {
        ObjectPooler* pool = powerupPools[size_t(scene().random().rangeInt(0, int(powerupPools.size())))];
        SceneObject* copy = pool ? pool->GetPooledObject() : nullptr;
        if (copy && !boostRunning(*copy)) {
            pickup::place(copy, startPosition);
            return;
        }
        // Rejected: the copy stays inactive, so it stays free in its pool.
        if (x < kRetryLimit) {
            x += 1;
            continue;
        }
        x = kRetryRestart;
        return;
    }
}

Routine PowerupGenerator::PowerupTimerCo() { return pickup::raiseFlagAfter(powerupTimerSec, powerupTimerFlag_); }

void PowerupGenerator::resetOnRun() {
    x = 0;
    powerupTimerFlag_ = false;
    stopAllRoutines();
}

void PowerupGenerator::fields(Fields& f) {
    f("powerupPools", powerupPools);
    f("powerupTimerSec", powerupTimerSec, Data);
    f("powerupTimerFlag", powerupTimerFlag_);
    f("x", x);
    f("shopRunManager", shopRunManager);
}

}  // namespace lm
