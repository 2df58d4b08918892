/*
 * Runs one coin from placement to pick-up: each frame tests whether the magnet catches it and
 * moves it if so, and a trigger contact pays it out. The sprite's colour is the shared state,
 * white for collectable and fully transparent for taken, and it blocks both a second payout and a
 * new magnet pull. Other systems are looked up at scene start, which must come before the first
 * update or contact.
 */
#include "course/coin_controller.h"

#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "platform/audio.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "screens/audio_manager.h"
#include "screens/run_feedback.h"

namespace lm {

void CoinController::wake() {
    look_ = object().get<SpriteRenderer>();
    sound_ = object().get<AudioSource>();
    effect_ = object().get<ParticleEmitter>();
}

void CoinController::sceneStart() {
    findCollaborators();
    startRoutine("settleEffectsCo", settleEffectsCo(effect_, nullptr));
}

void CoinController::update(float dt) {
    const Vec3 me = object().position();
    const Vec3 player = playerController->object().position();
    // The limit behind is strict: with the character at x = 10, a coin at x = 6 is refused while
    // one at 6.5 can be caught.
    if (playerController->magnetFlagSG() && pickup::distance(me, player) < coinRangeToMagnet &&
        !playerController->dashFlagSG() && me.x > player.x - kMagnetBehind && pickup::fresh(look_))
        goToPlayerCoin = true;
    // The pull is latched: once caught, the coin keeps flying even if the magnet ends, until the
    // pick-up clears the flag.
    if (goToPlayerCoin) pickup::flyToward(object(), player, coinSpeedToMagnet * dt);
}

void CoinController::onTriggerEnter(Collider2D& other) {
    if (!pickup::byPlayer(other) || pickup::collected(look_)) return;
    if (audioManager->soundFlag && sound_) sound_->play();
    pickup::play(effect_);
    pickup::setCollected(look_);
    const bool doubled = playerController->doublecoinFlagSG();
    const float value = doubled ? kDoubleCoinValue : kCoinValue;
    if (runFeedback) runFeedback->pickedUp(RunFeedback::Kind::Coin, object().position(), doubled);
    inGameScoreManager->coinCountSG(inGameScoreManager->coinCountSG() + value);
    missionManager->doOneMission(31);  // collectcoinsonerun
    missionManager->doOneMission(2);   // collectcoins
    goToPlayerCoin = false;
    if (object().tag != "Untagged") object().tag = "Untagged";
}

}  // namespace lm
