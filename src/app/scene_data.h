#pragma once
// Scene data: the tuning values of the game's components, read from every assets/scene/*.json in
// file-name order. Each file is an object of scene objects, each holding its components by their
// dump name, each holding field values:
//
//   { "PlayerController": { "PlayerController": { "jumpForce": 12.5, "runSpeed": 7 } } }
//
// Every field a component declares with the Data flag must be given exactly once (in any of the
// files) with a value of the right type; objects, components and fields the scene does not have
// are errors too, so a misspelt name cannot go unnoticed. Any error stops start-up with one message
// that names the file, the object and the field.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lm {

class Scene;
class SceneObject;
class Component;

class SceneDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the folder's files into the scene's components. A folder that does not exist holds no
// data (then only a scene without Data fields passes). Throws SceneDataError.
void loadSceneData(Scene& scene, const std::filesystem::path& dir);

// Writes one field of a component from a JSON value with the same type rules. On refusal returns
// false with the reason ("has no field \"x\"", "expected a number, got \"high\"").
bool setComponentField(Component& component, std::string_view field, const nlohmann::ordered_json& value,
                       std::string& reason);
// True when the component's field list names the field.
bool componentHasField(Component& component, std::string_view field);

// The scene objects that data and dumps speak of: not a pooled copy nor inside one.
bool insidePooledCopy(const SceneObject& object);

}  // namespace lm
