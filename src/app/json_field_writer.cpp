#include "app/json_field_writer.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "platform/scene.h"

namespace lm {

using nlohmann::ordered_json;

namespace {
ordered_json nonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}
}  // namespace

ordered_json jsonNumber(double v) {
    if (!std::isfinite(v)) return nonFinite(v);
    return v;
}

ordered_json jsonNumber(float v) {
    if (!std::isfinite(v)) return nonFinite(v);
    // The shortest decimal that reads back as this float, held as the double nearest to it, so
    // the JSON writer prints those same digits.
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

ordered_json jsonVec3(Vec3 v) { return ordered_json::array({jsonNumber(v.x), jsonNumber(v.y), jsonNumber(v.z)}); }

ordered_json jsonObjectRef(const SceneObject* obj) {
    if (!obj) return nullptr;
    ordered_json j = ordered_json::object();
    j["object"] = obj->name();
    j["active"] = obj->active();
    WidgetInfo info;
    for (const auto& c : obj->components()) c->widgetInfo(info);
    if (info.text) j["text"] = *info.text;
    if (info.fill >= 0) j["fill"] = jsonNumber(info.fill);
    if (info.interactable >= 0) j["interactable"] = info.interactable != 0;
    if (info.sprite) j["sprite"] = *info.sprite;
    if (info.argument) j["argument"] = *info.argument;
    return j;
}

namespace {
template <class T>
ordered_json element(const T& v) {
    if constexpr (std::is_same_v<T, float>)
        return jsonNumber(v);
    else
        return v;
}

template <class T>
ordered_json list(const T* v, size_t n) {
    ordered_json a = ordered_json::array();
    for (size_t i = 0; i < n; ++i) a.push_back(element(v[i]));
    return a;
}
}  // namespace

void JsonFieldWriter::visit(const char* name, bool& v, int) { out_[name] = v; }
void JsonFieldWriter::visit(const char* name, int& v, int) { out_[name] = v; }
void JsonFieldWriter::visit(const char* name, int64_t& v, int) { out_[name] = v; }
void JsonFieldWriter::visit(const char* name, float& v, int) { out_[name] = jsonNumber(v); }
void JsonFieldWriter::visit(const char* name, double& v, int) { out_[name] = jsonNumber(v); }
void JsonFieldWriter::visit(const char* name, std::string& v, int) { out_[name] = v; }
void JsonFieldWriter::visit(const char* name, Vec3& v, int) { out_[name] = jsonVec3(v); }
void JsonFieldWriter::visit(const char* name, Color& v, int) {
    out_[name] = ordered_json::array({jsonNumber(v.r), jsonNumber(v.g), jsonNumber(v.b), jsonNumber(v.a)});
}
void JsonFieldWriter::visit(const char* name, std::vector<bool>& v, int) {
    ordered_json a = ordered_json::array();
    for (bool b : v) a.push_back(b);
    out_[name] = std::move(a);
}
void JsonFieldWriter::visit(const char* name, std::vector<int>& v, int) { out_[name] = list(v.data(), v.size()); }
void JsonFieldWriter::visit(const char* name, std::vector<float>& v, int) { out_[name] = list(v.data(), v.size()); }
void JsonFieldWriter::visit(const char* name, std::vector<std::string>& v, int) {
    out_[name] = list(v.data(), v.size());
}
void JsonFieldWriter::visitFixed(const char* name, bool* v, size_t n, int) { out_[name] = list(v, n); }
void JsonFieldWriter::visitFixed(const char* name, int* v, size_t n, int) { out_[name] = list(v, n); }
void JsonFieldWriter::visitFixed(const char* name, float* v, size_t n, int) { out_[name] = list(v, n); }

void JsonFieldWriter::visitRef(const char* name, const SceneObject* obj) { out_[name] = jsonObjectRef(obj); }
void JsonFieldWriter::visitRefs(const char* name, const SceneObject* const* objs, size_t n) {
    ordered_json a = ordered_json::array();
    for (size_t i = 0; i < n; ++i) a.push_back(jsonObjectRef(objs[i]));
    out_[name] = std::move(a);
}
void JsonFieldWriter::visitComponentRef(const char* name, const Component* c) {
    out_[name] = c ? ordered_json(c->object().name()) : ordered_json(nullptr);
}
void JsonFieldWriter::visitComponentRefs(const char* name, const Component* const* cs, size_t n) {
    ordered_json a = ordered_json::array();
    for (size_t i = 0; i < n; ++i) a.push_back(cs[i] ? ordered_json(cs[i]->object().name()) : ordered_json(nullptr));
    out_[name] = std::move(a);
}

}  // namespace lm
