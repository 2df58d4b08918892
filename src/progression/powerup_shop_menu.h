#pragma once
// The powerup shop. This holds what the character's powerups read: the shield's number of charges
// and the chosen ghost look; the shop itself (upgrades, ghost looks, potions) comes with the shops.
#include "platform/scene.h"

namespace lm {

class PowerupShopMenu : public Component {
public:
    int shieldNumber = 3;   // hits a shield absorbs
    int selectedGhost = 0;  // ghost look 0 to 3

    const char* typeName() const override { return "PowerupShopMenu"; }
    void fields(Fields& f) override {
        f("shieldNumber", shieldNumber);
        f("selectedGhost", selectedGhost);
    }
};

}  // namespace lm
