/*
 * Blends a tenth of each new frame time into deltaTime, then hands it to the label.
 */
#include "screens/fps_display.h"

#include "platform/ui_text.h"

namespace lm {

void FPSDisplay::update(float) {
    deltaTime += (scene().time().unscaledDeltaTime - deltaTime) * 0.1f;
    if (fpsText) fpsText->deltaTime = deltaTime;
}

void FPSDisplay::fields(Fields& f) {
    f("fpsText", fpsText);
    f("deltaTime", deltaTime);
}

}  // namespace lm
