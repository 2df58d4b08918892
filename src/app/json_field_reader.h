#pragma once
// Reads a component's fields from a JSON object through its field list, checking every value's
// type: numbers for int and float fields (an int field refuses 1.5), true/false for flags, strings
// for texts, [x, y] or [x, y, z] for positions, "#RRGGBBAA" or [r, g, b, a] for colours, arrays
// for lists (fixed-size lists need exactly their number of entries; the driver's `set` gives a
// list another length only when the field is declared AnyLength). Values are written only when
// they are right, so a refused value leaves the field as it was.
//
// Scene data loading reads every Data field; the driver's `set` reads one named field.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/fields.h"

namespace lm {

class JsonFieldReader final : public Fields {
public:
    enum class Select {
        DataFields,  // every field declared with the Data flag
        OneField,    // only the field named `field`, whatever its flags
    };

    struct Seen {
        std::string name;
        bool data = false;
        bool reference = false;
    };

    JsonFieldReader(const nlohmann::ordered_json& source, Select select, std::string field = {});

    // Every field the component listed, in its order.
    const std::vector<Seen>& seen() const { return seen_; }
    const Seen* find(std::string_view name) const;
    // Selected fields that the source does not hold.
    const std::vector<std::string>& missing() const { return missing_; }
    // The first refused value: where ("jumpForce", "speeds[2]") and why ("expected a number, got "high"").
    bool failed() const { return !errorWhere_.empty(); }
    const std::string& errorWhere() const { return errorWhere_; }
    const std::string& errorWhat() const { return errorWhat_; }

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
    // The source's value for a selected field, or nullptr (recording it as missing).
    const nlohmann::ordered_json* take(const char* name, int flags);
    template <class T>
    void read(const char* name, T& v, int flags);
    template <class T>
    void readList(const char* name, std::vector<T>& v, int flags);
    template <class T>
    void readFixed(const char* name, T* v, size_t n, int flags);
    void reference(const char* name);
    void fail(std::string where, std::string what);

    const nlohmann::ordered_json& source_;
    Select select_;
    std::string field_;
    std::vector<Seen> seen_;
    std::vector<std::string> missing_;
    std::string errorWhere_, errorWhat_;
};

// A JSON value in a message: its text, shortened when long.
std::string describeJson(const nlohmann::ordered_json& value);

}  // namespace lm
