#include "course/world_manager.h"

#include "core/game_manager.h"
#include "core/saved_keys.h"
#include "course/object_pooler.h"
#include "course/platform_generator.h"
#include "platform/prefs_store.h"
#include "screens/audio_manager.h"

namespace lm {

void WorldManager::sceneStart() {
    gameManager_ = scene().require("GameManager").get<GameManager>();
    audioManager_ = scene().require("AudioManager").get<AudioManager>();
    generators_ = {scene().require("floorPlatformGenerator").get<PlatformGenerator>(),
                   scene().require("firstPlatformGenerator").get<PlatformGenerator>(),
                   scene().require("secondPlatformGenerator").get<PlatformGenerator>()};
    PrefsStore* store = scene().service<PrefsStore>();
    for (int w = 1; w < kWorlds; ++w)
        worldFlags[size_t(w)] = store && saved::getFlag(*store, saved::composite(keys::worldFlagsPrefix, w), false);
    worldFlags[0] = true;
    flashScreenAvg = 0;
    worldNumber = store ? store->getInt(keys::worldNumber, 0) : 0;
}

void WorldManager::changeWorld(int w) {
    if (w < 0 || w >= kWorlds) return;
    const size_t i = size_t(w);
    worldNumber = w;
    flashScreenAvg = 1;
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setInt(keys::worldNumber, w);
        store->flush();
    }
    gameManager_->platformFlagNumbersCount = platformFlagNumbersCount[i];
    audioManager_->playWorldMusic(w);
    for (auto* g : generators_) {
        g->distanceBetweenPlat = distanceBetweenPlats[i];
        g->maxXdist = maxXdists[i];
    }
    for (auto* g : generators_) {
        g->platformObjectPooleds = {onePlatPool[i], twoPlatPool[i], threePlatPool[i], fourPlatPool[i], fivePlatPool[i]};
        g->updatePlatsWidth();
    }
}

void WorldManager::fields(Fields& f) {
    f("worldNumber", worldNumber);
    f("worldFlags", worldFlags);
    f("platformFlagNumbersCount", platformFlagNumbersCount, Data);
    f("distanceBetweenPlats", distanceBetweenPlats, Data);
    f("maxXdists", maxXdists, Data);
    f("onePlatPool", onePlatPool);
    f("twoPlatPool", twoPlatPool);
    f("threePlatPool", threePlatPool);
    f("fourPlatPool", fourPlatPool);
    f("fivePlatPool", fivePlatPool);
    f("flashScreenAvg", flashScreenAvg);
}

}  // namespace lm
