/*
 * Fills the components of a scene with values from a folder of JSON files, and throws
 * SceneDataError at the first thing that does not fit the scene. The work goes in three passes
 * whose order matters: index the objects by name, gather the files into one block of fields per
 * component, then run each component's own field list over its block. That list both takes the
 * values and reveals which names are known, missing or of the wrong type. No component is touched
 * until every file has been gathered, but an error in the last pass leaves the components before
 * it already filled.
 */
#include "app/scene_data.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "app/json_field_reader.h"
#include "app/text_parse.h"
#include "platform/scene.h"

namespace lm {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

// Starts at the object itself and climbs the parents, so one flag on the root of a copy covers
// everything below it.
bool insidePooledCopy(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->pooledCopy) return true;
    return false;
}

namespace {

// A component may return null from typeName(); such a component has no name that data could use,
// so it does not count here.
bool hasGameComponent(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->typeName()) return true;
    return false;
}

// Used only in error messages, to show which component names would have been accepted.
std::string componentList(const SceneObject& o) {
    std::string list;
    for (const auto& c : o.components()) {
        if (!c->typeName()) continue;
        if (!list.empty()) list += ", ";
        list += c->typeName();
    }
    return list.empty() ? "none" : list;
}

// "file:LINE:COLUMN" for a 1-based byte position.
std::string location(const std::string& file, const std::string& text, size_t byte) {
    size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return file + ":" + std::to_string(line) + ":" + std::to_string(end - lineStart + 1);
}

// The readable part of the JSON library's parse message ("syntax error while parsing ...").
std::string parseReason(const std::string& what) {
    auto column = what.find("column ");
    // Looking for the colon only after "column " skips any earlier one. A message without that
    // shape is returned whole.
    auto colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// The JSON library's message without its "[json.exception...] " tag.
std::string withoutLibraryTag(const std::string& what) {
    auto close = what.find("] ");
    return !what.empty() && what.front() == '[' && close != std::string::npos ? what.substr(close + 2) : what;
}

// Parses one file, refusing a key given twice in one object (the JSON library keeps the last).
ordered_json parseFile(const fs::path& path, const std::string& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneDataError(file + ": cannot read the file");
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw SceneDataError(file + ": cannot read the file");
    const std::string text = buf.str();

    // One open object or array during parsing. The key is the last one read at that level, so the
    // levels together spell the path to the current value.
    struct Level {
        bool object = false;
        std::set<std::string> keys;
        std::string key;
    };
    std::vector<Level> levels;
    std::string duplicate;
    // The callback only watches: it returns true for every event, so nothing is filtered out of
    // the document.
    ordered_json::parser_callback_t track = [&](int, ordered_json::parse_event_t ev, ordered_json& parsed) {
        using E = ordered_json::parse_event_t;
        if (ev == E::object_start || ev == E::array_start) {
            levels.push_back({ev == E::object_start, {}, {}});
        } else if (ev == E::object_end || ev == E::array_end) {
            if (!levels.empty()) levels.pop_back();
        } else if (ev == E::key && !levels.empty() && duplicate.empty()) {
            Level& level = levels.back();
            level.key = parsed.get<std::string>();
            if (!level.keys.insert(level.key).second) {
                // Joins the current key of each open object; arrays add nothing. In {"A": {"B":
                // {"x": 1, "x": 2}}} the second x gives "A.B.x".
                for (const Level& l : levels) {
                    if (!l.object) continue;
                    if (!duplicate.empty()) duplicate += '.';
                    duplicate += l.key;
                }
            }
        }
        return true;
    };
    ordered_json doc;
    // parse_error derives from exception, so it must be caught first or the message would lose its
    // line and column.
    try {
        doc = ordered_json::parse(text, track);
    } catch (const ordered_json::parse_error& e) {
        throw SceneDataError(location(file, text, e.byte) + ": malformed JSON: " + parseReason(e.what()));
    } catch (const ordered_json::exception& e) {
        // A number too large for a double (1e400) is refused by the library as out of range.
        throw SceneDataError(file + ": malformed JSON: " + withoutLibraryTag(e.what()));
    }
    // Reported only after the whole text has parsed, so a syntax error further down takes
    // precedence over a duplicate key.
    if (!duplicate.empty()) throw SceneDataError(file + ": " + duplicate + ": given twice");
    return doc;
}

// One component's values, gathered from every file, with the file each came from.
struct Block {
    // Each key in fields has an entry in fileOf; gather() writes the two together, and the lookups
    // with at() rely on it.
    ordered_json fields = ordered_json::object();
    std::unordered_map<std::string, std::string> fileOf;
    std::string file;  // the first file that has this component
};

struct ObjectData {
    std::string file;  // the first file that names the object
    std::map<std::string, Block, std::less<>> blocks;
};

// Made for a single run. It keeps plain pointers to the scene's objects, so none may be removed
// while it works.
class Loader {
public:
    Loader(Scene& scene, const fs::path& dir) : scene_(scene), dir_(dir), dirName_(dir.string()) {}

    void run() {
        indexScene();
        // All files come before any check because one component's fields may be spread over
        // several files; checking after each file would report fields as missing that a later one
        // supplies.
        for (const fs::path& path : files()) gather(path);
        // Goes over the scene's objects rather than the gathered data, so an object that no file
        // mentions is still found out.
        for (const auto& obj : scene_.objects()) check(*obj);
    }

private:
    void indexScene() {
        for (const auto& obj : scene_.objects()) {
            // Objects left out here cannot make a name ambiguous, so a pooled copy may share its
            // name with the object that takes the data.
            if (insidePooledCopy(*obj) || !hasGameComponent(*obj)) continue;
            // A repeated name is not an error yet. It becomes one when a file uses the name or
            // when an object bearing it lacks a value.
            if (!byName_.try_emplace(obj->name(), obj.get()).second) ambiguous_.insert(obj->name());
        }
    }

    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::is_directory(dir_, ec)) return out;
        for (const auto& entry : fs::directory_iterator(dir_, ec))
            if (entry.path().extension() == ".json" && entry.is_regular_file()) out.push_back(entry.path());
        // A folder that cannot be opened gives an empty loop and sets ec, so without this test it
        // would pass for a folder with no files.
        if (ec) throw SceneDataError(dirName_ + ": cannot list the folder: " + ec.message());
        // Directory order is unspecified. Sorting fixes which file counts as the first, and so
        // which one an error names.
        std::sort(out.begin(), out.end(),
                  [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
        return out;
    }

    std::string ambiguity(const std::string& name) const {
        return "several scene objects are named " + quoteWord(name) + ", so scene data cannot tell them apart";
    }

    void gather(const fs::path& path) {
        const std::string file = path.string();
        ordered_json doc = parseFile(path, file);
        if (!doc.is_object())
            throw SceneDataError(file + ": expected an object of scene objects {\"Name\": {...}}, got " +
                                 describeJson(doc));
        for (auto& [objName, comps] : doc.items()) {
            // Must come before the lookup, since byName_ still holds the first object of an
            // ambiguous name and would quietly accept it.
            if (ambiguous_.count(objName)) throw SceneDataError(file + ": " + ambiguity(objName));
            auto found = byName_.find(objName);
            if (found == byName_.end()) {
                // The name is not in the index, so the whole scene is searched just to explain
                // why: no such object, a pooled copy, or no game component.
                const SceneObject* o = scene_.find(objName);
                const char* why = !o                     ? ""
                                  : insidePooledCopy(*o) ? " (copies made by a pool take no scene data)"
                                                         : " (it has no game component that takes scene data)";
                throw SceneDataError(file + ": unknown object " + quoteWord(objName) + why);
            }
            SceneObject& obj = *found->second;
            if (!comps.is_object())
                throw SceneDataError(file + ": " + objName + ": expected an object of components {\"" +
                                     componentList(obj) + "\": {...}}, got " + describeJson(comps));
            // Creates the entry even when the object is given as {}, so check() can then name this
            // file instead of the folder.
            ObjectData& od = data_[&obj];
            if (od.file.empty()) od.file = file;
            for (auto& [type, values] : comps.items()) {
                if (!hasComponent(obj, type))
                    throw SceneDataError(file + ": " + objName + ": no component " + quoteWord(type) +
                                         " on this object (it has " + componentList(obj) + ")");
                const std::string where = objName + "." + type;
                if (!values.is_object())
                    throw SceneDataError(file + ": " + where + ": expected an object of fields, got " +
                                         describeJson(values));
                Block& block = od.blocks[type];
                if (block.file.empty()) block.file = file;
                for (auto& [field, value] : values.items()) {
                    // Catches a field repeated across files, even with an equal value; parseFile()
                    // has already refused a repeat within one file.
                    auto prev = block.fileOf.find(field);
                    if (prev != block.fileOf.end())
                        throw SceneDataError(file + ": " + where + "." + field + ": given twice (also in " +
                                             prev->second + ")");
                    block.fields[field] = value;
                    block.fileOf[field] = file;
                }
            }
        }
    }

    static bool hasComponent(const SceneObject& obj, std::string_view type) {
        for (const auto& c : obj.components())
            if (c->typeName() && type == c->typeName()) return true;
        return false;
    }

    // Applies the gathered values to one object. Several components of the same type on it all
    // read the same block.
    void check(SceneObject& obj) {
        if (insidePooledCopy(obj)) return;
        auto od = data_.find(&obj);
        for (const auto& c : obj.components()) {
            if (!c->typeName()) continue;
            const std::string type = c->typeName();
            const Block* block = nullptr;
            if (od != data_.end()) {
                auto b = od->second.blocks.find(type);
                if (b != od->second.blocks.end()) block = &b->second;
            }
            // A component without data still runs, against an empty object, so that its required
            // fields show up as missing.
            static const ordered_json kNone = ordered_json::object();
            JsonFieldReader reader(block ? block->fields : kNone, JsonFieldReader::Select::DataFields);
            c->fields(reader);
            const std::string where = obj.name() + "." + type;
            // Comes before the test for missing fields so that a misspelt name is reported as
            // unknown, which points at the typo, and not as the absence of the right one.
            if (block) checkKeys(reader, *block, where);
            if (reader.failed()) {
                // The error position may carry an index, while fileOf is keyed by the bare field
                // name. For "points[2]" the cut leaves "points"; with no bracket, find gives npos
                // and the name stays whole.
                std::string field = reader.errorWhere().substr(0, reader.errorWhere().find('['));
                throw SceneDataError(block->fileOf.at(field) + ": " + where + "." + reader.errorWhere() + ": " +
                                     reader.errorWhat());
            }
            if (reader.missing().empty()) continue;
            const std::string& field = reader.missing().front();
            // gather() refuses data for an ambiguous name, so this object can never have any.
            // Saying so helps more than "no scene data", which nobody could cure by adding some.
            if (ambiguous_.count(obj.name())) throw SceneDataError(dirName_ + ": " + ambiguity(obj.name()));
            // The three errors from here narrow down the place to look: the folder if no file
            // names the object, the first file naming it if the component is absent, else the
            // first file with the component.
            if (od == data_.end())
                throw SceneDataError(dirName_ + ": no scene data for " + obj.name() + " (field " + field + " of " +
                                     type + ")");
            if (!block)
                throw SceneDataError(od->second.file + ": " + obj.name() + ": no " + quoteWord(type) + " entry (field " +
                                     field + " of " + type + ")");
            throw SceneDataError(block->file + ": " + where + ": missing field " + field);
        }
    }

    // Every value given must be a Data field of the component.
    static void checkKeys(const JsonFieldReader& reader, const Block& block, const std::string& where) {
        // Relies on the component's field list having run through this reader. A reference is
        // tested before the data flag so that it gets its own message.
        for (const auto& [field, value] : block.fields.items()) {
            const std::string prefix = block.fileOf.at(field) + ": " + where + "." + field + ": ";
            const JsonFieldReader::Seen* seen = reader.find(field);
            if (!seen) throw SceneDataError(prefix + "unknown field");
            if (seen->reference) throw SceneDataError(prefix + "is a reference, set by the scene's assembly, not scene data");
            if (!seen->data) throw SceneDataError(prefix + "is run state, not scene data");
        }
    }

    Scene& scene_;
    fs::path dir_;
    std::string dirName_;
    std::unordered_map<std::string, SceneObject*> byName_;
    std::set<std::string, std::less<>> ambiguous_;
    std::unordered_map<const SceneObject*, ObjectData> data_;
};

}  // namespace

void loadSceneData(Scene& scene, const fs::path& dir) { Loader(scene, dir).run(); }

namespace {
// Wraps the value as {"field": value}, the shape in which the reader also gets a component's
// block.
ordered_json oneField(std::string_view field, const ordered_json& value) {
    ordered_json source = ordered_json::object();
    source[std::string(field)] = value;
    return source;
}
}  // namespace

bool setComponentField(Component& component, std::string_view field, const ordered_json& value, std::string& reason) {
    ordered_json source = oneField(field, value);
    JsonFieldReader reader(source, JsonFieldReader::Select::OneField, std::string(field));
    component.fields(reader);
    // Tested before failed() so that an unknown name gets its own message. On success the reason
    // is left as it was.
    if (!reader.find(field)) {
        reason = std::string(component.typeName() ? component.typeName() : "component") + " has no field \"" +
                 std::string(field) + "\"";
        return false;
    }
    if (reader.failed()) {
        reason = reader.errorWhere() + ": " + reader.errorWhat();
        return false;
    }
    return true;
}

// The source is empty, so there is no value to set; the answer comes only from whether the field
// list named the field.
bool componentHasField(Component& component, std::string_view field) {
    static const ordered_json kNone = ordered_json::object();
    JsonFieldReader reader(kNone, JsonFieldReader::Select::OneField, std::string(field));
    component.fields(reader);
    return reader.find(field) != nullptr;
}

}  // namespace lm
