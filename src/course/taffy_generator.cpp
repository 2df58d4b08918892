#include "course/taffy_generator.h"

namespace lm {

// The timer that raises the flag comes with the items themselves; until then none is due.
Routine TaffyGenerator::TaffyTimerCo() { co_return; }

}  // namespace lm
