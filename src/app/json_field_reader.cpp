#include "app/json_field_reader.h"

#include <cmath>
#include <limits>

namespace lm {

using nlohmann::ordered_json;

std::string describeJson(const ordered_json& value) {
    std::string text = value.dump();
    constexpr size_t kMax = 48;
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return text;
}

namespace {

std::string got(const char* expected, const ordered_json& j) {
    return std::string("expected ") + expected + ", got " + describeJson(j);
}

template <class Int>
bool convertInt(const ordered_json& j, Int& out, std::string& what) {
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > uint64_t(hi)) return what = got("a whole number in range", j), false;
        out = Int(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto i = j.get<int64_t>();
        if (i < int64_t(lo) || i > int64_t(hi)) return what = got("a whole number in range", j), false;
        out = Int(i);
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 is a whole number; 1.5 is not.
        double d = j.get<double>();
        if (std::trunc(d) != d) return what = got("a whole number", j), false;
        if (d < double(lo) || d > double(hi)) return what = got("a whole number in range", j), false;
        out = Int(d);
        return true;
    }
    what = got("a whole number", j);
    return false;
}

bool convert(const ordered_json& j, int& out, std::string& what) { return convertInt(j, out, what); }
bool convert(const ordered_json& j, int64_t& out, std::string& what) { return convertInt(j, out, what); }

bool convert(const ordered_json& j, bool& out, std::string& what) {
    if (!j.is_boolean()) return what = got("true or false", j), false;
    out = j.get<bool>();
    return true;
}

bool convert(const ordered_json& j, double& out, std::string& what) {
    if (!j.is_number()) return what = got("a number", j), false;
    out = j.get<double>();
    return true;
}

bool convert(const ordered_json& j, float& out, std::string& what) {
    double d = 0;
    if (!convert(j, d, what)) return false;
    if (std::fabs(d) > double(std::numeric_limits<float>::max())) return what = got("a number in range", j), false;
    out = float(d);
    return true;
}

bool convert(const ordered_json& j, std::string& out, std::string& what) {
    if (!j.is_string()) return what = got("a string", j), false;
    out = j.get<std::string>();
    return true;
}

bool convert(const ordered_json& j, Vec3& out, std::string& what) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return what = got("[x, y, z]", j), false;
    float c[3] = {0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i)
        if (!convert(j[i], c[i], what)) return what = got("[x, y, z] of numbers", j), false;
    out = {c[0], c[1], c[2]};
    return true;
}

bool convert(const ordered_json& j, Color& out, std::string& what) {
    if (j.is_string()) {
        auto c = parseHtmlColor(j.get<std::string>());
        if (!c) return what = got("a colour \"#RRGGBBAA\"", j), false;
        out = *c;
        return true;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return what = got("a colour \"#RRGGBBAA\" or [r, g, b, a]", j), false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!convert(j[i], c[i], what) || c[i] < 0 || c[i] > 1)
            return what = got("colour channels from 0 to 1", j), false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace

JsonFieldReader::JsonFieldReader(const ordered_json& source, Select select, std::string field)
    : source_(source), select_(select), field_(std::move(field)) {}

const JsonFieldReader::Seen* JsonFieldReader::find(std::string_view name) const {
    for (const Seen& s : seen_)
        if (s.name == name) return &s;
    return nullptr;
}

void JsonFieldReader::fail(std::string where, std::string what) {
    if (failed()) return;
    errorWhere_ = std::move(where);
    errorWhat_ = std::move(what);
}

const ordered_json* JsonFieldReader::take(const char* name, int flags) {
    seen_.push_back({name, (flags & Data) != 0, false});
    bool selected = select_ == Select::DataFields ? (flags & Data) != 0 : field_ == name;
    if (!selected) return nullptr;
    auto it = source_.find(name);
    if (it == source_.end()) {
        missing_.push_back(name);
        return nullptr;
    }
    return &*it;
}

template <class T>
void JsonFieldReader::read(const char* name, T& v, int flags) {
    const ordered_json* j = take(name, flags);
    if (!j) return;
    T value{};
    std::string what;
    if (convert(*j, value, what))
        v = value;
    else
        fail(name, what);
}

template <class T>
void JsonFieldReader::readList(const char* name, std::vector<T>& v, int flags) {
    const ordered_json* j = take(name, flags);
    if (!j) return;
    if (!j->is_array()) return fail(name, got("a list [...]", *j));
    if (select_ == Select::OneField && !(flags & AnyLength) && j->size() != v.size())
        return fail(name, got(("a list of exactly " + std::to_string(v.size()) + " entries, the length it has").c_str(), *j));
    std::vector<T> values;
    values.reserve(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        T value{};
        std::string what;
        if (!convert((*j)[i], value, what)) return fail(std::string(name) + "[" + std::to_string(i) + "]", what);
        values.push_back(value);
    }
    v = std::move(values);
}

template <class T>
void JsonFieldReader::readFixed(const char* name, T* v, size_t n, int flags) {
    const ordered_json* j = take(name, flags);
    if (!j) return;
    if (!j->is_array() || j->size() != n)
        return fail(name, got(("a list of exactly " + std::to_string(n) + " entries").c_str(), *j));
    std::vector<T> values(n);
    for (size_t i = 0; i < n; ++i) {
        T value{};
        std::string what;
        if (!convert((*j)[i], value, what)) return fail(std::string(name) + "[" + std::to_string(i) + "]", what);
        values[i] = value;
    }
    for (size_t i = 0; i < n; ++i) v[i] = values[i];
}

void JsonFieldReader::reference(const char* name) {
    seen_.push_back({name, false, true});
    if (select_ == Select::OneField && field_ == name) fail(name, "is a reference to a scene object, set by the scene's assembly");
}

void JsonFieldReader::visit(const char* name, bool& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, int& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, int64_t& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, float& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, double& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, std::string& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, Vec3& v, int flags) { read(name, v, flags); }
void JsonFieldReader::visit(const char* name, Color& v, int flags) { read(name, v, flags); }

void JsonFieldReader::visit(const char* name, std::vector<bool>& v, int flags) { readList(name, v, flags); }
void JsonFieldReader::visit(const char* name, std::vector<int>& v, int flags) { readList(name, v, flags); }
void JsonFieldReader::visit(const char* name, std::vector<float>& v, int flags) { readList(name, v, flags); }
void JsonFieldReader::visit(const char* name, std::vector<std::string>& v, int flags) { readList(name, v, flags); }

void JsonFieldReader::visitFixed(const char* name, bool* v, size_t n, int flags) { readFixed(name, v, n, flags); }
void JsonFieldReader::visitFixed(const char* name, int* v, size_t n, int flags) { readFixed(name, v, n, flags); }
void JsonFieldReader::visitFixed(const char* name, float* v, size_t n, int flags) { readFixed(name, v, n, flags); }

void JsonFieldReader::visitRef(const char* name, const SceneObject*) { reference(name); }
void JsonFieldReader::visitRefs(const char* name, const SceneObject* const*, size_t) { reference(name); }
void JsonFieldReader::visitComponentRef(const char* name, const Component*) { reference(name); }
void JsonFieldReader::visitComponentRefs(const char* name, const Component* const*, size_t) { reference(name); }

}  // namespace lm
