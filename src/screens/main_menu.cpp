#include "screens/main_menu.h"

#include "core/game_manager.h"
#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "progression/mission_manager.h"

namespace lm {

void MainMenu::sceneStart() {
    gameManager = scene().require("GameManager").get<GameManager>();
    missionManager = scene().require("MissionManager").get<MissionManager>();
    if (auto* store = scene().service<PrefsStore>()) worldSelectedSG = store->getInt(keys::worldNumber, 0);
    for (auto* w : worldsObjs) w->hide();
    startRoutine("LateStart", LateStart());
}

Routine MainMenu::LateStart() {
    co_await waitSeconds(1.0);
    co_await waitSeconds(0.1);
    if (loadingUI) loadingUI->hide();
}

void MainMenu::runButton() {
    if (mainUI) mainUI->hide();
    if (scoreUI) scoreUI->hide();
    if (missionManager && missionManager->missionUI) missionManager->missionUI->hide();
    gameManager->justBeforeRun();
}

void MainMenu::fields(Fields& f) {
    f("mainUI", mainUI);
    f("scoreUI", scoreUI);
    f("loadingUI", loadingUI);
    f("worldsObjs", worldsObjs);
    f("worldSelectedSG", worldSelectedSG);
}

}  // namespace lm
