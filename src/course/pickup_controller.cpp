/*
 * Holds what the pickups share: the lookup of the game systems they report to, a routine that
 * quiets effects after scene start, and small helpers for state, placement and movement. A
 * pickup's state lives in its sprite colour, which the helpers set and compare, so code that
 * recolours such a sprite also changes whether it counts as collectable. The sprite and emitter
 * helpers accept null.
 */
#include "course/pickup_controller.h"

#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "platform/collider2d.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "screens/audio_manager.h"
#include "screens/run_feedback.h"

namespace lm {

void PickupController::findCollaborators() {
    Scene& s = scene();
    inGameScoreManager = s.require("InGameScoreManager").get<InGameScoreManager>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    playerController = s.require("PlayerController").get<PlayerController>();
    // Run feedback is optional, unlike the systems above, so users must check the pointer.
    if (SceneObject* o = s.find("RunFeedback")) runFeedback = o->get<RunFeedback>();
}

Routine PickupController::settleEffectsCo(ParticleEmitter* a, ParticleEmitter* b) {
    // The wait lets the first second of the scene pass before the effects are stopped and their
    // particles removed.
    co_await waitSeconds(1.0);
    pickup::stopAndClear(a);
    pickup::stopAndClear(b);
}

namespace pickup {

bool byPlayer(const Collider2D& other) { return other.object().name() == "PlayerController"; }

// Without a sprite a pickup is neither fresh nor collected, so the two tests are not opposites.
// Any other colour also fails both.
bool fresh(const SpriteRenderer* look) { return look && look->color == Color::white(); }
bool collected(const SpriteRenderer* look) { return look && look->color == Color::transparent(0); }

void setFresh(SpriteRenderer* look) {
    if (look) look->color = Color::white();
}
void setCollected(SpriteRenderer* look) {
    if (look) look->color = Color::transparent(0);
}

void play(ParticleEmitter* ps) {
    if (ps) ps->play();
}
void stop(ParticleEmitter* ps) {
    if (ps) ps->stop();
}
void stopAndClear(ParticleEmitter* ps) {
    if (!ps) return;
    ps->stop();
    ps->clear();
}

// The position is set before the copy is shown, so it does not become active at its old place.
// False tells the caller there is no copy to prepare.
bool place(SceneObject* copy, Vec3 at) {
    if (!copy) return false;
    copy->setPosition(at);
    copy->show();
    return true;
}

// Depth is ignored: only x and y count.
float distance(Vec3 a, Vec3 b) { return (a.xy() - b.xy()).length(); }

void flyToward(SceneObject& self, Vec3 target, float step) {
    const Vec3 from = self.position();
    const Vec2 d = target.xy() - from.xy();
    const float len = d.length();
    // Already at the target there is no direction, and the division below would be by zero.
    if (len <= 0) return;
    // Scales the direction to the step length: a target 3 right and 4 up is 5 away, so a step of 1
    // moves 0.6 and 0.8.
    const Vec2 move = d * (step / len);
    self.setPosition({from.x + move.x, from.y + move.y, from.z});
}

// The flag is held by reference across the wait, so it must still exist when the routine resumes.
Routine raiseFlagAfter(double seconds, bool& flag) {
    co_await waitSeconds(seconds);
    flag = true;
}

}  // namespace pickup
}  // namespace lm
