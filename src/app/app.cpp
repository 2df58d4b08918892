#include "app/app.h"

#include <cstdio>

namespace lm {
// Replaced by the command-line driver.
int runApp(int, char**) {
    std::fprintf(stderr, "lollimere: not built yet\n");
    return 1;
}
}  // namespace lm
