#pragma once
// A powerup on the course. Touched by the character it plays "powerup" and flashes the
// character's powerup effect; while the character runs it also hands over its kind (known by its
// tag) for the duration bought in the powerup shop, and hides itself.
#include <cstddef>

#include "course/pickup_controller.h"

namespace lm {

class PowerupShopMenu;

class PowerupController : public PickupController {
public:
    PowerupShopMenu* powerupShopMenu = nullptr;

    // How long a taken powerup of this kind (0 magnet, 1 shield, 2 ghost, 3 unlimited energy,
    // 4 double coins, 5 sweet candy) lasts: the duration bought in the powerup shop.
    float durationOf(size_t kind) const;

    void sceneStart() override;
    void onTriggerEnter(Collider2D& other) override;
    const char* typeName() const override { return "PowerupController"; }
};

}  // namespace lm
