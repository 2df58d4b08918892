#pragma once
// Candy on item slots, and the candy the sweet-candy powerup conjures out of hazards, cupcakes and
// coin rows (with a magic puff).
#include "platform/scene.h"

namespace lm {

class ObjectsPooler;

class CandyGenerator : public Component {
public:
    ObjectsPooler* candyPool = nullptr;  // several looks; each world installs its own

    // Places one candy of a look other than the previous one. With the magic puff the candy
    // appears in a puff with its own sound, whatever the sound setting.
    void GenerateCandy(Vec3 startPosition, bool playMagicPoofFlag);

    const char* typeName() const override { return "CandyGenerator"; }
    void fields(Fields& f) override;
};

}  // namespace lm
