#pragma once
// The revival offer. This holds the screen and the three revive buttons that the road from death
// to the offer shows and hides, and the gem price it reads; the revives themselves come with the
// run screens.
#include "platform/scene.h"

namespace lm {

class RevivalMenu : public Component {
public:
    SceneObject* revivalUI = nullptr;
    SceneObject* freeRevive = nullptr;
    SceneObject* payGemRevive = nullptr;
    SceneObject* videoAdRevive = nullptr;
    int gemToRevive = 0;
    int gemToReviveStart = 0;

    void sceneStart() override { gemToReviveStart = gemToRevive; }
    void resetOnRun() { stopAllRoutines(); }

    const char* typeName() const override { return "RevivalMenu"; }
    void fields(Fields& f) override {
        f("revivalUI", revivalUI);
        f("freeRevive", freeRevive);
        f("payGemRevive", payGemRevive);
        f("videoAdRevive", videoAdRevive);
        f("gemToRevive", gemToRevive, Data);
        f("gemToReviveStart", gemToReviveStart);
    }
};

}  // namespace lm
