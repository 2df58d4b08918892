#pragma once
// Answers the animation events of an animated object: the character's look plays "idle" when it
// is set back for a new run, and the worn ghost look while a ghost is active; when the ghost ends
// the look runs again, half transparent for the immune period that follows.
#include <vector>

#include "platform/scene.h"

namespace lm {

class Animator;
class PowerupShopMenu;
class SpriteRenderer;

class AnimationController : public Component {
public:
    // Plays the state "idle".
    void startAnimation();
    // Hides this object.
    void endAnimation();
    // Plays the ghost look worn in the shop ("ghost00" to "ghost03").
    void startGhostAnimation();
    // Plays "run" and gives every sprite renderer on this object and below it white at alpha 0.5.
    void endGhostAnimation();

    void sceneStart() override;
    const char* typeName() const override { return "AnimationController"; }
    void fields(Fields&) override {}

private:
    Animator* animator_ = nullptr;
    PowerupShopMenu* powerupShopMenu_ = nullptr;
    std::vector<SpriteRenderer*> renderers_;
};

}  // namespace lm
