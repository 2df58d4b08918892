#include "app/dump.h"

#include "app/json_field_writer.h"
#include "app/scene_data.h"
#include "platform/scene.h"

namespace lm {

using nlohmann::ordered_json;

ordered_json dumpObjects(Scene& scene) {
    ordered_json objects = ordered_json::object();
    for (const auto& obj : scene.objects()) {
        if (obj->name().empty() || insidePooledCopy(*obj)) continue;
        ordered_json entry;
        for (const auto& c : obj->components()) {
            if (!c->typeName()) continue;
            if (entry.is_null()) {
                entry["active"] = obj->active();
                entry["position"] = jsonVec3(obj->position());
            }
            ordered_json fields = ordered_json::object();
            JsonFieldWriter writer(fields);
            c->fields(writer);
            entry[c->typeName()] = std::move(fields);
        }
        // An object whose name is taken keeps its first holder's entry, as find() does.
        if (!entry.is_null() && !objects.contains(obj->name())) objects[obj->name()] = std::move(entry);
    }
    return objects;
}

ordered_json makeSnapshot(Scene& scene, double time, const std::vector<std::string>& sounds,
                          const std::vector<RefusedLine>& refused) {
    ordered_json snap = ordered_json::object();
    snap["time"] = jsonNumber(time);
    snap["frame"] = scene.time().frameCount;
    snap["timeScale"] = jsonNumber(scene.time().timeScale);
    snap["objects"] = dumpObjects(scene);
    snap["sounds"] = sounds;
    ordered_json lines = ordered_json::array();
    for (const RefusedLine& r : refused)
        lines.push_back(ordered_json{{"line", r.line}, {"command", r.command}, {"reason", r.reason}});
    snap["refused"] = std::move(lines);
    return snap;
}

std::string dumpText(const ordered_json& dump) {
    return dump.dump(1, ' ', false, ordered_json::error_handler_t::replace) + '\n';
}

void writeDump(const ordered_json& dump, std::ostream& out) { out << dumpText(dump); }

}  // namespace lm
