#pragma once
// Strict reading of the engine's definition files (animators, particle presets). Every error is
// a std::runtime_error whose message starts with the file and says where in it and what is wrong:
//   "assets/anim/player.json: state \"run\": part \"LegFront\": rotation key 2: expected a number, got \"x\""
// Unknown keys are refused too, so a mistyped name never passes silently.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace lm {

using DefJson = nlohmann::ordered_json;

class DefReader {
public:
    explicit DefReader(std::string source) : source_(std::move(source)) {}

    // Reads and parses a JSON file; the error names the file and the parser's complaint.
    static DefJson parseFile(const std::filesystem::path& file);

    const std::string& source() const { return source_; }

    [[noreturn]] void fail(std::string_view where, std::string_view what) const;

    const DefJson& object(const DefJson& j, std::string_view where) const;
    const DefJson& array(const DefJson& j, std::string_view where) const;
    // Refuses any key of obj that is not in allowed.
    void allowKeys(const DefJson& obj, std::initializer_list<std::string_view> allowed, std::string_view where) const;
    // The member, or a failure naming it when it is missing.
    const DefJson& member(const DefJson& obj, std::string_view key, std::string_view where) const;

    float number(const DefJson& j, std::string_view where) const;
    int integer(const DefJson& j, std::string_view where) const;
    bool flag(const DefJson& j, std::string_view where) const;
    const std::string& text(const DefJson& j, std::string_view where) const;
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with channels from 0 to 1.
    Color color(const DefJson& j, std::string_view where) const;
    // [x, y].
    Vec2 vec2(const DefJson& j, std::string_view where) const;

    // A short rendering of a value for messages ("\"x\"", "1.5", "an object").
    static std::string describe(const DefJson& j);

private:
    std::string source_;
};

// Joins message context: at("state \"run\"", "part \"Body\"") gives "state \"run\": part \"Body\"".
std::string at(std::string_view where, std::string_view more);
std::string inQuotes(std::string_view name);

}  // namespace lm
