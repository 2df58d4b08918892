// Fuzzes the driver-script parser: any text either parses into commands or is refused with a
// ScriptError naming the line; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        lm::Script script = lm::parseScript(text, "fuzz.txt");
        // Sorted by time, every time finite and not negative, every line number within the text.
        double last = 0;
        for (const lm::ScriptCommand& c : script.commands) {
            if (!(c.time >= last) || c.line < 1 || size_t(c.line) > size + 1) std::abort();
            last = c.time;
        }
    } catch (const lm::ScriptError& e) {
        if (std::string_view(e.what()).substr(0, 9) != "fuzz.txt:") std::abort();
    }
    return 0;
}
