#pragma once
// One field list per component: the same declaration loads scene data from JSON and writes the
// state dump, so the two never drift apart.
//
//   void fields(Fields& f) override {
//       f("runSpeed", runSpeed, Data);   // tuning value, required in the scene data
//       f("meterCount", meterCount);     // run state, dumped only
//       f("pauseUI", pauseUI);           // reference to a scene object, dumped as {"object", "active", ...}
//   }
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace lm {

class SceneObject;
class Component;

enum FieldFlags : int {
    State = 0,  // part of the component's state: dumped, settable by the driver's `set`
    Data = 1,   // scene data: also loaded from assets/scene/*.json, missing or mistyped stops start-up
    // A list that the driver's `set` may give another length. Without it `set` takes only a list
    // of the length the field has, since code sizes such lists from others (one entry per lane,
    // per pool) and reads them by those indices.
    AnyLength = 2,
};

class Fields {
public:
    virtual ~Fields() = default;

    virtual void visit(const char* name, bool& v, int flags) = 0;
    virtual void visit(const char* name, int& v, int flags) = 0;
    virtual void visit(const char* name, int64_t& v, int flags) = 0;
    virtual void visit(const char* name, float& v, int flags) = 0;
    virtual void visit(const char* name, double& v, int flags) = 0;
    virtual void visit(const char* name, std::string& v, int flags) = 0;
    virtual void visit(const char* name, Vec3& v, int flags) = 0;
    virtual void visit(const char* name, Color& v, int flags) = 0;
    virtual void visit(const char* name, std::vector<bool>& v, int flags) = 0;
    virtual void visit(const char* name, std::vector<int>& v, int flags) = 0;
    virtual void visit(const char* name, std::vector<float>& v, int flags) = 0;
    virtual void visit(const char* name, std::vector<std::string>& v, int flags) = 0;
    // Fixed-size arrays: loading requires exactly this many entries.
    virtual void visitFixed(const char* name, bool* v, size_t n, int flags) = 0;
    virtual void visitFixed(const char* name, int* v, size_t n, int flags) = 0;
    virtual void visitFixed(const char* name, float* v, size_t n, int flags) = 0;
    // References are wired by scene assembly and only dumped.
    virtual void visitRef(const char* name, const SceneObject* obj) = 0;
    virtual void visitRefs(const char* name, const SceneObject* const* objs, size_t n) = 0;
    virtual void visitComponentRef(const char* name, const Component* c) = 0;
    virtual void visitComponentRefs(const char* name, const Component* const* cs, size_t n) = 0;

    template <class T>
    void operator()(const char* name, T& v, int flags = State) {
        if constexpr (std::is_enum_v<T>) {
            int i = static_cast<int>(v);
            visit(name, i, flags);
            v = static_cast<T>(i);
        } else {
            visit(name, v, flags);
        }
    }
    template <class T, size_t N>
    void operator()(const char* name, std::array<T, N>& v, int flags = State) {
        visitFixed(name, v.data(), N, flags);
    }
    void operator()(const char* name, SceneObject*& obj, int = State) { visitRef(name, obj); }
    void operator()(const char* name, std::vector<SceneObject*>& objs, int = State) {
        visitRefs(name, objs.data(), objs.size());
    }
    template <class C>
        requires std::is_base_of_v<Component, C>
    void operator()(const char* name, C*& c, int = State) {
        visitComponentRef(name, c);
    }
    template <class C>
        requires std::is_base_of_v<Component, C>
    void operator()(const char* name, std::vector<C*>& cs, int = State) {
        componentScratch_.assign(cs.begin(), cs.end());
        visitComponentRefs(name, componentScratch_.data(), componentScratch_.size());
    }
    template <class C, size_t N>
        requires std::is_base_of_v<Component, C>
    void operator()(const char* name, std::array<C*, N>& cs, int = State) {
        componentScratch_.assign(cs.begin(), cs.end());
        visitComponentRefs(name, componentScratch_.data(), componentScratch_.size());
    }

private:
    std::vector<const Component*> componentScratch_;
};

// What a player sees of a widget; UI components fill in the parts that apply to them.
struct WidgetInfo {
    const std::string* text = nullptr;
    float fill = -1;        // image fill amount, -1 when not an image
    int interactable = -1;  // button usable: 1/0, -1 when not a button
    const std::string* sprite = nullptr;
    const int* argument = nullptr;  // the argument a button passes to its handler, if it has one
};

}  // namespace lm
