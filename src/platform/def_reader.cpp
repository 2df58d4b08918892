/*
 * Turns parsed JSON into checked engine values and reports the first problem by throwing. A caller
 * parses the file, then passes each value with a "where" text describing its place; the typed
 * readers test the JSON type before converting, and their complaints go through fail(), which puts
 * the source in front. The readers keep no state between calls, so values may be read in whatever
 * order suits the caller.
 */
#include "platform/def_reader.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lm {

std::string at(std::string_view where, std::string_view more) {
    // An empty context adds no separator, so top-level messages do not begin with a stray colon.
    if (where.empty()) return std::string(more);
    std::string s(where);
    s += ": ";
    s += more;
    return s;
}

std::string inQuotes(std::string_view name) {
    std::string s = "\"";
    s += name;
    s += '"';
    return s;
}

DefJson DefReader::parseFile(const std::filesystem::path& file) {
    // Binary mode hands the parser the file's bytes unchanged.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return DefJson::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        // The parser knows only the text it was given, so the file's name is added here.
        throw std::runtime_error(file.string() + ": not valid JSON: " + e.what());
    }
}

void DefReader::fail(std::string_view where, std::string_view what) const {
    std::string msg = source_;
    msg += ": ";
    if (!where.empty()) {
        msg += where;
        msg += ": ";
    }
    msg += what;
    throw std::runtime_error(msg);
}

std::string DefReader::describe(const DefJson& j) {
    if (j.is_object()) return "an object";
    if (j.is_array()) return "a list";
    if (j.is_null()) return "null";
    std::string s = j.dump();
    // Keeps messages short: a dump of 50 bytes becomes its first 37 plus three dots, 40 in all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Returns its argument, so a check can be written inline where the value is used.
const DefJson& DefReader::object(const DefJson& j, std::string_view where) const {
    if (!j.is_object()) fail(where, "expected an object, got " + describe(j));
    return j;
}

const DefJson& DefReader::array(const DefJson& j, std::string_view where) const {
    if (!j.is_array()) fail(where, "expected a list, got " + describe(j));
    return j;
}

void DefReader::allowKeys(const DefJson& obj, std::initializer_list<std::string_view> allowed,
                          std::string_view where) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (std::string_view k : allowed) known = known || k == it.key();
        if (known) continue;
        // The list is built only on failure. With a and b allowed, key c gives: unknown field "c"
        // (known: a, b).
        std::string list;
        for (std::string_view k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
        fail(where, "unknown field " + inQuotes(it.key()) + " (known: " + list + ")");
    }
}

const DefJson& DefReader::member(const DefJson& obj, std::string_view key, std::string_view where) const {
    auto it = obj.find(std::string(key));
    if (it == obj.end()) fail(where, "missing field " + inQuotes(key));
    // The result refers into obj, which must outlive its use.
    return *it;
}

float DefReader::number(const DefJson& j, std::string_view where) const {
    if (!j.is_number()) fail(where, "expected a number, got " + describe(j));
    double v = j.get<double>();
    if (!std::isfinite(v)) fail(where, "expected a finite number");
    return float(v);
}

int DefReader::integer(const DefJson& j, std::string_view where) const {
    // Goes by how the number is written: 3 passes, 3.0 is stored as floating point and is refused.
    if (!j.is_number_integer()) fail(where, "expected a whole number, got " + describe(j));
    return j.get<int>();
}

bool DefReader::flag(const DefJson& j, std::string_view where) const {
    if (!j.is_boolean()) fail(where, "expected true or false, got " + describe(j));
    return j.get<bool>();
}

const std::string& DefReader::text(const DefJson& j, std::string_view where) const {
    if (!j.is_string()) fail(where, "expected a text, got " + describe(j));
    // Refers to the string inside j without copying it, so it is valid only while j lives
    // unchanged.
    return j.get_ref<const std::string&>();
}

Color DefReader::color(const DefJson& j, std::string_view where) const {
    if (j.is_string()) {
        auto c = parseHtmlColor(j.get_ref<const std::string&>());
        if (!c) fail(where, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + describe(j));
        return *c;
    }
    // The list form needs all four channels, alpha included; [1, 0.5, 0] falls through to the
    // failure below.
    if (j.is_array() && j.size() == 4) {
        float ch[4];
        for (size_t i = 0; i < 4; ++i) {
            ch[i] = number(j[i], where);
            if (ch[i] < 0 || ch[i] > 1) fail(where, "colour channels go from 0 to 1, got " + describe(j[i]));
        }
        return {ch[0], ch[1], ch[2], ch[3]};
    }
    // fail() does not return, so no colour is needed after it.
    fail(where, "expected a colour \"#RRGGBBAA\" or [r, g, b, a], got " + describe(j));
}

Vec2 DefReader::vec2(const DefJson& j, std::string_view where) const {
    if (!j.is_array() || j.size() != 2) fail(where, "expected [x, y], got " + describe(j));
    return {number(j[0], where), number(j[1], where)};
}

}  // namespace lm
