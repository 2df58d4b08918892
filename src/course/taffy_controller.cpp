/*
 * Handles the touch that collects a taffy. The sprite's look doubles as the collected mark:
 * onTriggerEnter tests it first and sets it afterwards, so further touches count nothing until
 * TaffyGenerator::GenerateTaffy makes the look fresh again.
 */
#include "course/taffy_controller.h"

#include "core/in_game_score_manager.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "screens/audio_manager.h"
#include "screens/run_feedback.h"

namespace lm {

void TaffyController::wake() {
    effect_ = object().get<ParticleEmitter>();
    // With no child 0, look_ stays null and is passed on as null to the pickup helpers.
    if (SceneObject* c0 = object().child(0)) look_ = c0->get<SpriteRenderer>();
}

void TaffyController::sceneStart() {
    findCollaborators();
    startRoutine("settleEffectsCo", settleEffectsCo(effect_, nullptr));
}

void TaffyController::onTriggerEnter(Collider2D& other) {
    if (!pickup::byPlayer(other) || pickup::collected(look_)) return;
    audioManager->playSound("taffy");
    pickup::play(effect_);
    pickup::setCollected(look_);
    inGameScoreManager->taffyCountSG(inGameScoreManager->taffyCountSG() + 1);
    if (runFeedback) runFeedback->pickedUp(RunFeedback::Kind::Taffy, object().position(), false);
    missionManager->doOneMission(36);  // collecttaffyonerun
    missionManager->doOneMission(7);   // collecttaffy
}

}  // namespace lm
