/*
 * Drives the animator and sprite colours of its object through references that sceneStart gathers
 * once, while the ghost look is read from the shop each time a ghost starts.
 */
#include "progression/animation_controller.h"

#include "platform/animator.h"
#include "platform/sprite_renderer.h"
#include "progression/powerup_shop_menu.h"

namespace lm {

namespace {
constexpr const char* kGhostStates[4] = {"ghost00", "ghost01", "ghost02", "ghost03"};
}

void AnimationController::sceneStart() {
    animator_ = object().get<Animator>();
    // The shop may be absent: the pointer then stays null and startGhostAnimation plays "ghost00".
    if (SceneObject* shop = scene().find("PowerupShopMenu")) powerupShopMenu_ = shop->get<PowerupShopMenu>();
    renderers_.clear();
    object().getAllInChildren(renderers_);
}

void AnimationController::startAnimation() {
    if (animator_) animator_->play("idle");
}

void AnimationController::endAnimation() { object().hide(); }

void AnimationController::startGhostAnimation() {
    const int look = powerupShopMenu_ ? powerupShopMenu_->selectedGhost : 0;
    // The shop keeps its choice in range; a look it does not know plays the first one.
    if (animator_) animator_->play(kGhostStates[look >= 0 && look < 4 ? look : 0]);
}

void AnimationController::endGhostAnimation() {
    if (animator_) animator_->play("run");
    // The list dates from scene start, so a renderer added below the object afterwards keeps its
    // colour.
    for (SpriteRenderer* r : renderers_) r->color = Color::transparent(0.5f);
}

}  // namespace lm
