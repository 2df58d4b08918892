/*
 * Handles the pick-up of a cupcake: the first contact by the character marks it taken through its
 * sprite colour, then the object's tag decides whether health or energy is restored. Mission
 * progress is reported both for cupcakes in general and for the particular kind.
 */
#include "course/medicine_controller.h"

#include "core/player_controller.h"
#include "platform/sprite_renderer.h"
#include "progression/mission_manager.h"
#include "screens/audio_manager.h"

namespace lm {

void MedicineController::wake() {
    if (SceneObject* c0 = object().child(0)) look_ = c0->get<SpriteRenderer>();
}

void MedicineController::sceneStart() { findCollaborators(); }

void MedicineController::onTriggerEnter(Collider2D& other) {
    if (!pickup::byPlayer(other) || pickup::collected(look_)) return;
    audioManager->playSound("medicine");
    pickup::setCollected(look_);
    // These two count for a cupcake of either tag; the branches add their own pair, so a
    // "healthMed" one advances 32, 3, 33 and 4.
    missionManager->doOneMission(32);  // collectmedicineonerun
    missionManager->doOneMission(3);   // collectmedicine
    const std::string& tag = object().tag;
    if (tag == "healthMed") {
        playerController->medHealth(medSize);
        if (missionManager->medHpNoFlag) missionManager->medHpNoFlag = false;
        // Both kinds clear medNoFlag, while medHpNoFlag and medMpNoFlag are each cleared by one
        // kind alone.
        if (missionManager->medNoFlag) missionManager->medNoFlag = false;
        missionManager->doOneMission(33);  // collecthpmedicineonerun
        missionManager->doOneMission(4);   // collecthpmedicine
    } else if (tag == "energyMed") {
        playerController->medEnergy(medSize);
        if (missionManager->medMpNoFlag) missionManager->medMpNoFlag = false;
        if (missionManager->medNoFlag) missionManager->medNoFlag = false;
        missionManager->doOneMission(34);  // collectmpmedicineonerun
        missionManager->doOneMission(5);   // collectmpmedicine
    }
}

}  // namespace lm
