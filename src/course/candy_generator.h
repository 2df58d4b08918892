#pragma once
// Candy on item slots. This holds what the platform generators and the run's lifecycle call; what it
// places and when comes with the pickups, hazards and powerups.
#include "platform/scene.h"
#include "course/object_pooler.h"

namespace lm {

class CandyGenerator : public Component {
public:
    ObjectsPooler* candyPool = nullptr;
    void GenerateCandy(Vec3 pos, bool magicPuff) { (void)pos; (void)magicPuff; }

    const char* typeName() const override { return "CandyGenerator"; }
    void fields(Fields& f) override {
        f("candyPool", candyPool);
    }
};

}  // namespace lm
