#pragma once
// What the current run has earned (coins, candy, taffy) and the run's HUD: the distance and the
// three counters as whole numbers, each text rewritten only when its shown number changes, and
// the HUD's pause button.
#include <array>

#include "core/counter_text.h"
#include "platform/scene.h"

namespace lm {

class MissionManager;
class PauseMenu;
class PlayerController;
class ResumeMenu;
class UiText;

class InGameScoreManager : public Component {
public:
    UiText* meterText = nullptr;
    UiText* coinText = nullptr;
    UiText* candyText = nullptr;
    UiText* taffyText = nullptr;
    SceneObject* pauseBtn = nullptr;  // the HUD pause button, shown while a run is on

    PlayerController* playerController = nullptr;
    PauseMenu* pauseMenu = nullptr;
    ResumeMenu* resumeMenu = nullptr;
    MissionManager* missionManager = nullptr;

    // The run's earnings; floats that only ever hold whole numbers.
    float coinCountSG() const { return coinCount_; }
    void coinCountSG(float v) { coinCount_ = v; }
    float candyCountSg() const { return candyCount_; }
    void candyCountSg(float v) { candyCount_ = v; }
    float taffyCountSG() const { return taffyCount_; }
    void taffyCountSG(float v) { taffyCount_ = v; }

    // Before every run: the counters are 0 and the four numbers read "0".
    void resetOnRun();
    // The HUD's pause button: back from the resume countdown to the pause screen once the
    // countdown has run for more than its first half unit, otherwise pause the run.
    void pauseButton();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "InGameScoreManager"; }
    void fields(Fields& f) override;

private:
    void showCounters();

    float coinCount_ = 0, candyCount_ = 0, taffyCount_ = 0;
    // Distance, coins, taffy, candy: the order they are refreshed in.
    std::array<CounterText, 4> shown_;
};

}  // namespace lm
