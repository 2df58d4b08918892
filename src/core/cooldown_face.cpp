/*
 * Each frame copies the player's dash cooldown into the face's visibility and fill.
 */
#include "core/cooldown_face.h"

#include <algorithm>

#include "core/player_controller.h"
#include "platform/ui_widgets.h"

namespace lm {

void CooldownFace::sceneStart() { player_ = scene().require("PlayerController").get<PlayerController>(); }

void CooldownFace::afterUpdate() {
    if (!face || !player_) return;
    // A cooldown length of zero counts as not cooling, which also keeps the division below valid.
    const bool cooling = player_->dashCDFlag && player_->dashCDSec > 0;
    SceneObject& o = face->object();
    if (o.shownSelf() != cooling) {
        if (cooling)
            o.show();
        else
            o.hide();
    }
    // A timer at 0.5 of 2 seconds fills 0.75.
    if (cooling) face->setFillAmount(std::clamp(1 - player_->dashCDSecTimer / player_->dashCDSec, 0.0f, 1.0f));
}

}  // namespace lm
