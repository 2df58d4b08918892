/*
 * Places a randomly drawn powerup and owns the flag that tells when one is due. GeneratePowerup
 * redraws while the drawn kind's boost is running, within an allowance counted in x. resetOnRun
 * also stops the timer, so PowerupTimerCo has to be started again for a new run.
 */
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
// Each kind by the word in its copies' names, with the flag of its pre-run boost.
struct BoostKind {
    const char* word;
    bool ShopRunManager::*running;
};
constexpr BoostKind kBoostKinds[] = {
    {"magnet", &ShopRunManager::magnetFlag},         {"shield", &ShopRunManager::shieldFlag},
    {"ghost", &ShopRunManager::ghostFlag},           {"nomana", &ShopRunManager::nomanaFlag},
    {"doublecoin", &ShopRunManager::doublecoinFlag}, {"sweetcandy", &ShopRunManager::sweetcandyFlag},
};
}  // namespace

// Flags are read at the time of the call; a copy whose name holds none of the words is not held
// back.
bool PowerupGenerator::boostRunning(const SceneObject& copy) const {
    for (const BoostKind& k : kBoostKinds)
        if (copy.nameContains(k.word) && shopRunManager->*k.running) return true;
    return false;
}

void PowerupGenerator::GeneratePowerup(Vec3 startPosition) {
    if (powerupPools.empty()) return;
    // The loop ends even if every kind is boosted, because each rejection raises x. A success does
    // not clear x, so earlier rejections shorten this placement's allowance.
    for (;;) {
        ObjectPooler* pool = powerupPools[size_t(scene().random().rangeInt(0, int(powerupPools.size())))];
        SceneObject* copy = pool ? pool->GetPooledObject() : nullptr;
        // A missing pool or copy counts as a rejection too.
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

// The routine writes to this component's flag by reference, so the component must outlive it.
Routine PowerupGenerator::PowerupTimerCo() { return pickup::raiseFlagAfter(powerupTimerSec, powerupTimerFlag_); }

void PowerupGenerator::resetOnRun() {
    x = 0;
    powerupTimerFlag_ = false;
    // A timer left running would raise the flag early in the next run.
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
