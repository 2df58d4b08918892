#include "progression/score_manager.h"

#include "core/in_game_score_manager.h"
#include "core/saved_keys.h"
#include "course/world_manager.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"

namespace lm {

void ScoreManager::sceneStart() {
    Scene& s = scene();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    worldManager = s.require("WorldManager").get<WorldManager>();

    const PrefsStore* store = s.service<PrefsStore>();
    for (int w = 0; w < kWorlds; ++w)
        candyPoints[size_t(w)] = store ? store->getFloat(saved::composite(keys::candyPointsPrefix, w), 0) : 0;
    totalCoinCount_ = store ? store->getFloat(keys::totalCoinCount, 0) : 0;
    totalGemCount_ = store ? store->getFloat(keys::totalGemCount, 0) : 0;
    totalTaffyCount_ = store ? store->getFloat(keys::totalTaffyCount, 0) : 0;

    coinShown_.bind(totalCoinText);
    gemShown_.bind(totalGemText);
    taffyShown_.bind(totalTaffyText);
}

void ScoreManager::update(float) {
    coinShown_.show(totalCoinCount_);
    gemShown_.show(totalGemCount_);
    taffyShown_.show(totalTaffyCount_);
}

void ScoreManager::saveScore() {
    PrefsStore* store = scene().service<PrefsStore>();
    totalCoinCount_ += inGameScoreManager->coinCountSG();
    if (store) store->setFloat(keys::totalCoinCount, totalCoinCount_);
    totalTaffyCount_ += inGameScoreManager->taffyCountSG();
    if (store) store->setFloat(keys::totalTaffyCount, totalTaffyCount_);
    const int world = worldManager->worldNumber;
    if (world >= 0 && world < kWorlds) {
        candyPoints[size_t(world)] += inGameScoreManager->candyCountSg();
        if (store) store->setFloat(saved::composite(keys::candyPointsPrefix, world), candyPoints[size_t(world)]);
    }
    if (store) store->flush();
    worldManager->UnlockWorlds();
}

void ScoreManager::fields(Fields& f) {
    f("totalCoinCountSG", totalCoinCount_);
    f("totalGemCountSG", totalGemCount_);
    f("totalTaffyCountSG", totalTaffyCount_);
    f("candyPoints", candyPoints);
    f("totalCoinText", totalCoinText);
    f("totalGemText", totalGemText);
    f("totalTaffyText", totalTaffyText);
}

}  // namespace lm
