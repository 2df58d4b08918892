#pragma once
// The pause screen. This holds the screen object that pausing shows; its buttons come with the
// run screens.
#include "platform/scene.h"

namespace lm {

class PauseMenu : public Component {
public:
    SceneObject* pauseUI = nullptr;

    const char* typeName() const override { return "PauseMenu"; }
    void fields(Fields& f) override { f("pauseUI", pauseUI); }
};

}  // namespace lm
