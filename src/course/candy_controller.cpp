/*
 * Runs one candy from its setup to its pickup. Waking gathers the candy's own parts, and the scene
 * start then finds the collaborators and hands the effects to a settling routine. Each frame may
 * pull the candy toward the character, and the trigger counts it.
 */
#include "course/candy_controller.h"

#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "platform/audio.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "progression/powerup_shop_menu.h"
#include "screens/audio_manager.h"
#include "screens/run_feedback.h"

namespace lm {

void CandyController::wake() {
    const SceneObject& o = object();
    sound_ = o.get<AudioSource>();
    if (SceneObject* c0 = o.child(0)) {
        look_ = c0->get<SpriteRenderer>();
        collectPS_ = c0->get<ParticleEmitter>();
    }
    // A missing child leaves its pointers null.
    if (SceneObject* c1 = o.child(1)) puffPS_ = c1->get<ParticleEmitter>();
}

void CandyController::sceneStart() {
    findCollaborators();
    powerupShopMenu = scene().require("PowerupShopMenu").get<PowerupShopMenu>();
    startRoutine("settleEffectsCo", settleEffectsCo(collectPS_, puffPS_));
}

void CandyController::update(float dt) {
    const Vec3 me = object().position();
    const Vec3 player = playerController->object().position();
    // The flag latches: once set, the candy keeps flying even if the ghost ends or the character
    // passes it, until it is collected or the run stops.
    if (playerController->ghostFlagSG() && powerupShopMenu->selectedGhost == kPullingGhostLook &&
        pickup::distance(me, player) < kPullRange && player.x < me.x && pickup::fresh(look_))
        goToPlayerCandy = true;
    if (goToPlayerCandy) pickup::flyToward(object(), player, kPullSpeed * dt);
    if (!playerController->runningSG() && goToPlayerCandy) goToPlayerCandy = false;
}

void CandyController::onTriggerEnter(Collider2D& other) {
    // The candy stays in place after pickup, so this test keeps a second touch from counting
    // again.
    if (!pickup::byPlayer(other) || pickup::collected(look_)) return;
    audioManager->playSound("candy");
    pickup::play(collectPS_);
    pickup::setCollected(look_);
    inGameScoreManager->candyCountSg(inGameScoreManager->candyCountSg() + 1);
    if (runFeedback) runFeedback->pickedUp(RunFeedback::Kind::Candy, object().position(), false);
    missionManager->doOneMission(30);  // collectcandyonerun
    missionManager->doOneMission(1);   // collectcandy
    goToPlayerCandy = false;
}

}  // namespace lm
