#pragma once
// Writes a component's fields into a JSON object through its field list, for the state dump.
//
// Numbers are written so that the same values always give the same text: a float is written with
// the fewest digits that read back as that float (0.1f is 0.1, not 0.10000000149011612). Values
// that JSON cannot hold (NaN, infinities) are written as the strings "NaN", "Infinity" and
// "-Infinity" so that they show instead of vanishing.
//
// A reference to a scene object is {"object": name, "active": bool} plus what a player sees of it
// as a widget ("text", "fill", "interactable", "sprite"); a missing reference is null. A reference
// to a component is the name of its object.
#include <nlohmann/json.hpp>

#include "platform/fields.h"

namespace lm {

class JsonFieldWriter final : public Fields {
public:
    explicit JsonFieldWriter(nlohmann::ordered_json& out) : out_(out) {}

    void visit(const char* name, bool& v, int flags) override;
    void visit(const char* name, int& v, int flags) override;
    void visit(const char* name, int64_t& v, int flags) override;
    void visit(const char* name, float& v, int flags) override;
    void visit(const char* name, double& v, int flags) override;
    void visit(const char* name, std::string& v, int flags) override;
    void visit(const char* name, Vec3& v, int flags) override;
    void visit(const char* name, Color& v, int flags) override;
    void visit(const char* name, std::vector<bool>& v, int flags) override;
    void visit(const char* name, std::vector<int>& v, int flags) override;
    void visit(const char* name, std::vector<float>& v, int flags) override;
    void visit(const char* name, std::vector<std::string>& v, int flags) override;
    void visitFixed(const char* name, bool* v, size_t n, int flags) override;
    void visitFixed(const char* name, int* v, size_t n, int flags) override;
    void visitFixed(const char* name, float* v, size_t n, int flags) override;
    void visitRef(const char* name, const SceneObject* obj) override;
    void visitRefs(const char* name, const SceneObject* const* objs, size_t n) override;
    void visitComponentRef(const char* name, const Component* c) override;
    void visitComponentRefs(const char* name, const Component* const* cs, size_t n) override;

private:
    nlohmann::ordered_json& out_;
};

nlohmann::ordered_json jsonNumber(float v);
nlohmann::ordered_json jsonNumber(double v);
nlohmann::ordered_json jsonVec3(Vec3 v);
// {"object": name, "active": bool, ...widget info}, or null.
nlohmann::ordered_json jsonObjectRef(const SceneObject* obj);

}  // namespace lm
