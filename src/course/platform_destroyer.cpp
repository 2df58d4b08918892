/*
 * Retires a placed object once its x drops below that of the destruction point. wake caches the
 * name tests and the controllers, sceneStart finds the shared scene objects, and update then
 * reports missions, resets the controllers' flags and hides the object, in that order.
 */
#include "course/platform_destroyer.h"

#include "core/player_controller.h"
#include "course/candy_controller.h"
#include "course/coin_controller.h"
#include "course/dodge_spike_controller.h"
#include "course/rock_controller.h"
#include "course/rotten_candy_controller.h"
#include "course/spike_controller.h"
#include "progression/mission_manager.h"

namespace lm {

void PlatformDestroyer::wake() {
    const SceneObject& o = object();
    isRock_ = o.nameContains("rock");
    isSpike_ = o.nameContains("spike");
    isRotten_ = o.nameContains("rotten");
    isCoin_ = o.nameContains("coinpickup");
    rock_ = o.get<RockController>();
    spike_ = o.get<SpikeController>();
    rotten_ = o.get<RottenCandyController>();
    coin_ = o.get<CoinController>();
    candy_ = o.get<CandyController>();
    for (auto* ch : o.children())
        if (auto* d = ch->getInChildren<DodgeSpikeController>()) {
            dodge_ = d;
            break;
        }
}

void PlatformDestroyer::sceneStart() {
    PlatformDestructionPoint = &scene().require("PlatformDestructionPoint");
    missionManager = scene().require("MissionManager").get<MissionManager>();
    playerController = scene().require("PlayerController").get<PlayerController>();
}

void PlatformDestroyer::clearPickupMarks() {
    SceneObject& o = object();
    // The name decides here, so a coin object loses its tag even when it has no CoinController.
    if (isCoin_) {
        if (coin_) coin_->goToPlayerCoin = false;
        if (o.tag != "Untagged") o.tag = "Untagged";
    }
    // Candy is recognised by its tag, which is left in place, unlike the coin's.
    if (o.tag == "candy" && candy_ && candy_->goToPlayerCandy) candy_->goToPlayerCandy = false;
}

void PlatformDestroyer::update(float) {
    SceneObject& o = object();
    // An object exactly at the point is left alone until it is further left. Hidden objects are
    // skipped, so one pass is handled once.
    if (!o.active() || !(o.position().x < PlatformDestructionPoint->position().x)) return;
    const bool running = playerController->runningSG();
    if (isRock_ && rock_) {
        if (!rock_->hitPlayer && running) {
            missionManager->doOneMission(44);
            missionManager->doOneMission(15);
        }
        // Cleared even when nothing was reported: the copy is used again, and a leftover true
        // would withhold the missions on its next pass.
        rock_->hitPlayer = false;
    }
    if (isSpike_ && spike_) {
        // Not being hit is not enough for a spike: its dodge controller must also have set
        // dodgePlayer, so a spike without one reports nothing.
        if (!spike_->hitPlayer && dodge_ && dodge_->dodgePlayer && running) {
            missionManager->doOneMission(45);
            missionManager->doOneMission(16);
        }
        spike_->hitPlayer = false;
        if (dodge_) dodge_->dodgePlayer = false;
    }
    if (isRotten_ && rotten_) {
        if (!rotten_->hitPlayer && running) {
            missionManager->doOneMission(49);
            missionManager->doOneMission(50);
        }
        rotten_->hitPlayer = false;
    }
    clearPickupMarks();
    o.hide();
}

}  // namespace lm
