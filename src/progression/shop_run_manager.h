#pragma once
// The boost panel shown just before every run. This holds the panel, its run button and the
// calls the run's lifecycle makes; buying boosts comes with the boosts themselves, so until then
// no boost is ever active.
#include "platform/scene.h"

namespace lm {

class PlayerController;

class ShopRunManager : public Component {
public:
    SceneObject* ShopRunUI = nullptr;
    bool magnetFlag = false, doublecoinFlag = false, ghostFlag = false;
    float magnetTimeSec = 0, doublecoinTimeSec = 0;

    // The panel's run control: the run starts 0.2 s later.
    void runBtn();
    void UnlockPowerupsBtns() {}
    void activeShopRun() {}
    void resetOnRun() { stopAllRoutines(); }

    void sceneStart() override;
    const char* typeName() const override { return "ShopRunManager"; }
    void fields(Fields& f) override;

private:
    PlayerController* player_ = nullptr;
};

}  // namespace lm
