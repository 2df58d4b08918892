#pragma once
// Powerups on item slots, on a timer: "PowerupTimerCo" raises the flag a fixed time after the
// last powerup was placed (or the run started), and the next free item slot takes one of a kind
// drawn at random, passing over kinds whose pre-run boost is still running.
#include <vector>

#include "platform/scene.h"

namespace lm {

class ObjectPooler;
class ShopRunManager;

class PowerupGenerator : public Component {
public:
    // The retry allowance: the 52nd rejection of a run gives up, and every 48th after that.
    static constexpr int kRetryLimit = 51, kRetryRestart = 4;

    std::vector<ObjectPooler*> powerupPools;  // one pool per powerup kind
    float powerupTimerSec = 0;
    int x = 0;  // rejections so far, shared by all placements of a run
    ShopRunManager* shopRunManager = nullptr;

    // Set by "PowerupTimerCo" when a powerup is due; the platform generators clear it when they
    // fill a slot with one.
    bool powerupTimerFlagSG() const { return powerupTimerFlag_; }
    void powerupTimerFlagSG(bool v) { powerupTimerFlag_ = v; }

    // Places one powerup at the slot, or none when the retry allowance runs out.
    void GeneratePowerup(Vec3 startPosition);
    Routine PowerupTimerCo();
    void resetOnRun();
    // The copy's kind has a pre-run boost still running.
    bool boostRunning(const SceneObject& copy) const;

    void sceneStart() override;
    const char* typeName() const override { return "PowerupGenerator"; }
    void fields(Fields& f) override;

private:
    bool powerupTimerFlag_ = false;
};

}  // namespace lm
