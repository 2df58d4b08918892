#include "course/rotten_candy_generator.h"

namespace lm {

// The timer that raises the flag comes with the items themselves; until then none is due.
Routine RottenCandyGenerator::RottenTimerCo() { co_return; }

}  // namespace lm
