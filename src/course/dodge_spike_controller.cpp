/*
 * Latches a flag when a collider tagged "player" enters the trigger.
 */
#include "course/dodge_spike_controller.h"

#include "platform/collider2d.h"

namespace lm {

void DodgeSpikeController::onTriggerEnter(Collider2D& other) {
    if (other.tag() == "player") dodgePlayer = true;
}

}  // namespace lm
