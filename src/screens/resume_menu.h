#pragma once
// The 3-2-1 resume countdown. This holds the screen object that pausing hides; the countdown
// comes with the run screens.
#include "platform/scene.h"

namespace lm {

class ResumeMenu : public Component {
public:
    SceneObject* resumeUI = nullptr;

    const char* typeName() const override { return "ResumeMenu"; }
    void fields(Fields& f) override { f("resumeUI", resumeUI); }
};

}  // namespace lm
