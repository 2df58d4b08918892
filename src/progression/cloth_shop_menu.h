#pragma once
// The clothing shop. For now this holds only the call the worlds make on it: the worlds tell the
// shop whenever their unlocks are refreshed. The shop itself (hats, masks, charms, parachutes and
// the clothing that comes with the worlds) is not built yet, so the call does nothing so far.
#include "platform/scene.h"

namespace lm {

class ClothShopMenu : public Component {
public:
    void UnlockWorldsClothes() {}

    const char* typeName() const override { return "ClothShopMenu"; }
};

}  // namespace lm
