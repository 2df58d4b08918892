// Fuzzes the scene-data loader: the input is the one JSON file of a folder, loaded against a small
// scene whose components declare a field of every kind (numbers, flags, texts, vectors, colours,
// lists, fixed arrays, references, run state). Any text either loads or is refused with a
// SceneDataError; then every value the text gives is also written through the driver's
// setComponentField, which must refuse or take it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scene_data.h"
#include "fuzz/fuzz_folder.h"
#include "platform/scene.h"

namespace fs = std::filesystem;

namespace {

struct Tuning : lm::Component {
    const char* typeName() const override { return "Tuning"; }
    bool enabled = false;
    int lives = 0;
    int64_t bigScore = 0;
    float speed = 0;
    double precise = 0;
    std::string title;
    lm::Vec3 spawn;
    lm::Color tint;
    std::vector<bool> flags;
    std::vector<int> prices;
    std::vector<float> speeds;
    std::vector<std::string> names;
    std::array<bool, 2> toggles{};
    std::array<int, 3> lanes{};
    std::array<float, 2> range{};
    int meterCount = 0;  // run state: not scene data
    lm::SceneObject* panel = nullptr;

    void fields(lm::Fields& f) override {
        f("enabled", enabled, lm::Data);
        f("lives", lives, lm::Data);
        f("bigScore", bigScore, lm::Data);
        f("speed", speed, lm::Data);
        f("precise", precise, lm::Data);
        f("title", title, lm::Data);
        f("spawn", spawn, lm::Data);
        f("tint", tint, lm::Data);
        f("flags", flags, lm::Data);
        f("prices", prices, lm::Data);
        f("speeds", speeds, lm::Data);
        f("names", names, lm::Data);
        f("toggles", toggles, lm::Data);
        f("lanes", lanes, lm::Data);
        f("range", range, lm::Data);
        f("meterCount", meterCount);
        f("panel", panel);
    }
};

// A second component type, on its own object and beside Tuning on another.
struct Gauge : lm::Component {
    const char* typeName() const override { return "Gauge"; }
    float fill = 0;
    Tuning* source = nullptr;
    void fields(lm::Fields& f) override {
        f("fill", fill, lm::Data);
        f("source", source);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = lm::fuzz::scratchFolder();
    lm::fuzz::clearScratchFolder();
    {
        std::ofstream out(dir / "tuning.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    lm::Scene scene;
    lm::SceneObject& a = scene.create("Tuning");
    Tuning* tuning = a.add<Tuning>();
    lm::SceneObject& b = scene.create("Both");
    b.add<Tuning>()->panel = &a;
    b.add<Gauge>()->source = tuning;
    scene.create("Gauge").add<Gauge>();
    try {
        lm::loadSceneData(scene, dir);
    } catch (const lm::SceneDataError& e) {
        if (std::string(e.what()).empty()) std::abort();
    }

    const nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
    if (!doc.is_object()) return 0;
    for (const auto& [objectName, components] : doc.items()) {
        lm::SceneObject* o = scene.find(objectName);
        if (!o || !components.is_object()) continue;
        for (const auto& [type, values] : components.items()) {
            if (!values.is_object()) continue;
            for (const auto& c : o->components()) {
                if (!c->typeName() || type != c->typeName()) continue;
                for (const auto& [field, value] : values.items()) {
                    std::string reason;
                    if (!lm::setComponentField(*c, field, value, reason) && reason.empty()) std::abort();
                }
            }
        }
    }
    return 0;
}
