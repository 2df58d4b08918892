#pragma once
// The dash button's face during its cooldown: the button itself fades almost away while the dash
// cannot be used, and this copy of its face sweeps back round the dial as the cooldown runs, so
// the button stays where it is and shows how soon it is ready again. It sits on the button and
// shows or hides the face, a child of the button.
#include "platform/scene.h"

namespace lm {

class PlayerController;
class UiImage;

class CooldownFace : public Component {
public:
    UiImage* face = nullptr;

    void sceneStart() override;
    void afterUpdate() override;
    const char* typeName() const override { return "CooldownFace"; }

private:
    PlayerController* player_ = nullptr;
};

}  // namespace lm
