#include "course/rock_generator.h"

namespace lm {

// Launching rocks comes with the hazards; until then the timers end at once.
Routine RockGenerator::startRateRockCo() { co_return; }
Routine RockGenerator::rateRockCo() { co_return; }

}  // namespace lm
