#include "course/medicine_generator.h"

namespace lm {

// The timer that raises the flag comes with the items themselves; until then none is due.
Routine MedicineGenerator::MedicineTimerCo() { co_return; }

}  // namespace lm
