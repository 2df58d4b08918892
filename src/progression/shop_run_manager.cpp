#include "progression/shop_run_manager.h"

#include "core/player_controller.h"

namespace lm {

void ShopRunManager::sceneStart() { player_ = scene().require("PlayerController").get<PlayerController>(); }

void ShopRunManager::runBtn() {
    player_->startRoutine("readyGameCo", player_->readyGameCo());
    if (ShopRunUI) ShopRunUI->hide();
}

void ShopRunManager::fields(Fields& f) {
    f("ShopRunUI", ShopRunUI);
    f("magnetFlag", magnetFlag);
    f("doublecoinFlag", doublecoinFlag);
    f("ghostFlag", ghostFlag);
    f("magnetTimeSec", magnetTimeSec);
    f("doublecoinTimeSec", doublecoinTimeSec);
}

}  // namespace lm
