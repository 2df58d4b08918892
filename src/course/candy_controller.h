#pragma once
// A candy on the course. Touched by the character it plays "candy", sparkles, turns fully
// transparent and counts 1 candy; it then stays in place, counting nothing more, until the
// clean-up hides it. While the character is a ghost in the fourth look, candy ahead of it within
// reach flies to it.
#include "course/pickup_controller.h"

namespace lm {

class AudioSource;
class PowerupShopMenu;

class CandyController : public PickupController {
public:
    static constexpr float kPullRange = 10;  // units
    static constexpr float kPullSpeed = 25;  // units per second
    static constexpr int kPullingGhostLook = 3;

    bool goToPlayerCandy = false;

    PowerupShopMenu* powerupShopMenu = nullptr;

    // Child 0 carries the sprite and the collect effect, child 1 the magic puff; the candy object
    // itself carries the sound of a magic appearance.
    SpriteRenderer* look() const { return look_; }
    ParticleEmitter* collectEffect() const { return collectPS_; }
    ParticleEmitter* magicPuff() const { return puffPS_; }
    AudioSource* sound() const { return sound_; }

    void wake() override;
    void sceneStart() override;
    void update(float dt) override;
    void onTriggerEnter(Collider2D& other) override;
    const char* typeName() const override { return "CandyController"; }
    void fields(Fields& f) override { f("goToPlayerCandy", goToPlayerCandy); }

private:
    SpriteRenderer* look_ = nullptr;
    ParticleEmitter* collectPS_ = nullptr;
    ParticleEmitter* puffPS_ = nullptr;
    AudioSource* sound_ = nullptr;
};

}  // namespace lm
