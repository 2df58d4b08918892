#pragma once
// What the pickups on the course share: the collaborators they report to, the character's touch,
// the fresh and collected looks of a copy, the effects they stop and clear, and the flight toward
// the character. Also the timer of the timed items' generators.
#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class AudioManager;
class Collider2D;
class InGameScoreManager;
class MissionManager;
class ParticleEmitter;
class PlayerController;
class RunFeedback;
class SpriteRenderer;

// The base of the controllers on pickup and powerup copies.
class PickupController : public Component {
public:
    InGameScoreManager* inGameScoreManager = nullptr;
    AudioManager* audioManager = nullptr;
    MissionManager* missionManager = nullptr;
    PlayerController* playerController = nullptr;
    // Sends what is collected flying to its counter (absent from scenes without a HUD).
    RunFeedback* runFeedback = nullptr;

    // 1 s after a copy first starts its effects are stopped and cleared, so that the copies made
    // at scene start show none.
    Routine settleEffectsCo(ParticleEmitter* a, ParticleEmitter* b);

protected:
    // Finds the collaborators by their scene-object names (at scene start).
    void findCollaborators();
};

namespace pickup {

// The touching collider belongs to the character.
bool byPlayer(const Collider2D& other);

// A copy is fresh while the sprite that matters is opaque white and collected once it is fully
// transparent white. A copy pays only while it is not collected.
bool fresh(const SpriteRenderer* look);
bool collected(const SpriteRenderer* look);
void setFresh(SpriteRenderer* look);
void setCollected(SpriteRenderer* look);

void play(ParticleEmitter* ps);
void stop(ParticleEmitter* ps);
void stopAndClear(ParticleEmitter* ps);

// Puts a copy taken from a pool at the slot and shows it; false when there is none.
bool place(SceneObject* copy, Vec3 at);
// Moves `self` toward `target` by `step` along the normalised direction (nothing when they meet).
void flyToward(SceneObject& self, Vec3 target, float step);
// Distance in the plane of the course.
float distance(Vec3 a, Vec3 b);

// A timed item's timer: waits, then raises the generator's flag. Nothing else.
Routine raiseFlagAfter(double seconds, bool& flag);

}  // namespace pickup
}  // namespace lm
