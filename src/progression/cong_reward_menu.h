#pragma once
// The small congratulation panel that the ad controller shows once a rewarded video has paid out,
// with a line saying what the video brought.
#include <string_view>

#include "platform/scene.h"

namespace lm {

class AudioManager;
class UiText;

class CongRewardMenu : public Component {
public:
    SceneObject* congRewardUI = nullptr;
    // The line under the title: what was paid.
    UiText* congRewardText = nullptr;

    AudioManager* audioManager = nullptr;

    // Shows the panel with its line.
    void show(std::string_view line);
    // Hides the panel.
    void exitBtn();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "CongRewardMenu"; }
    void fields(Fields& f) override;
};

}  // namespace lm
