#pragma once
// The state dump: {"snapshots": [...]}, one snapshot per `dump` line of a script plus one at the
// end of the session. A snapshot holds the time, the frame, the time scale, every named scene
// object that carries a game component (pooled copies left out) with each component's fields,
// the sounds played since the previous snapshot and the script lines refused since then.
//
// The same session with the same seed and script gives the same bytes.
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace lm {

class Scene;

struct RefusedLine {
    int line = 0;          // the script's line number (0 when the request did not come from a script)
    std::string command;   // the command as written
    std::string reason;
};

// {"active", "position", "<typeName>": {...}} for every dumped object, keyed by object name in
// creation order.
nlohmann::ordered_json dumpObjects(Scene& scene);

nlohmann::ordered_json makeSnapshot(Scene& scene, double time, const std::vector<std::string>& sounds,
                                    const std::vector<RefusedLine>& refused);

// The dump document as text, ending in a newline.
std::string dumpText(const nlohmann::ordered_json& dump);
void writeDump(const nlohmann::ordered_json& dump, std::ostream& out);

}  // namespace lm
