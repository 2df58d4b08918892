// Scene data: loading every kind of field from assets/scene/*.json and stopping with a message that
// names the file, the object and the field when anything is missing, mistyped or unknown.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scene_data.h"
#include "platform/scene.h"
#include "support/game_harness.h"

namespace lm {
namespace {

using nlohmann::ordered_json;

// A component with a Data field of every kind, a run-state field and a reference.
struct Tuning : Component {
    // The key under which scene data holds this component's fields, below the object's name: the
    // loader looks up Player, then Tuning, and its messages join the three names as in
    // Player.Tuning.lives.
    const char* typeName() const override { return "Tuning"; }
    int lives = 0;
    // Wider than lives on purpose: the good data gives 9000000000, which a 32-bit int, ending at
    // 2147483647, cannot hold.
    int64_t bigScore = 0;
    float speed = 0;
    double precise = 0;
    bool enabled = false;
    std::string title;
    Vec3 spawn;
    // Two colours, because a colour may be written in two ways: goodTuning gives tint as a hex
    // string and shade as a list of four channels.
    Color tint;
    Color shade;
    // The vectors take whatever length the file gives, while the arrays below demand exactly their
    // own number of entries.
    std::vector<int> prices;
    std::vector<float> speeds;
    std::vector<bool> flags;
    std::vector<std::string> names;
    std::array<int, 3> lanes{};
    std::array<float, 2> range{};
    std::array<bool, 2> toggles{};
    // Registered without Data, so a file that gives it is refused, yet setComponentField may still
    // write it.
    int meterCount = 0;  // run state
    SceneObject* panel = nullptr;

    // The order of registration shows in the messages: when the whole component has no data, the
    // field reported is the first Data field visited, here lives.
    void fields(Fields& f) override {
        f("lives", lives, Data);
        f("bigScore", bigScore, Data);
        f("speed", speed, Data);
        f("precise", precise, Data);
        f("enabled", enabled, Data);
        f("title", title, Data);
        f("spawn", spawn, Data);
        f("tint", tint, Data);
        f("shade", shade, Data);
        f("prices", prices, Data);
        f("speeds", speeds, Data);
        f("flags", flags, Data);
        f("names", names, Data);
        f("lanes", lanes, Data);
        f("range", range, Data);
        f("toggles", toggles, Data);
        f("meterCount", meterCount);
        // A pointer to a scene object can be set neither from a file nor through
        // setComponentField; both answer with a message of their own for references.
        f("panel", panel);
    }
};

// One Data field only, so a test can give a second object complete data in one line, or leave a
// single field out.
struct Small : Component {
    const char* typeName() const override { return "Small"; }
    float gap = 0;
    void fields(Fields& f) override { f("gap", gap, Data); }
};

// Run state only: needs no scene data.
struct Counter : Component {
    // It sits beside Tuning on Player and gets no entry in the good data, so each successful load
    // also shows that a component without Data fields may be left out. Messages that list an
    // object's components still name it.
    const char* typeName() const override { return "Counter"; }
    int count = 0;
    void fields(Fields& f) override { f("count", count); }
};

// A complete and valid entry for Tuning: each Data field is present, while meterCount and panel
// are left out because giving them is an error. Tests start from this and spoil one thing, so the
// message they get can have only one cause.
ordered_json goodTuning() {
    return ordered_json::parse(R"({
        "lives": 3, "bigScore": 9000000000, "speed": 7.5, "precise": 0.125, "enabled": true,
        "title": "Sugarbloom", "spawn": [1, 2.5, -3], "tint": "#FF7474FF", "shade": [0.5, 0.25, 1, 0.75],
        "prices": [100, 200], "speeds": [1, 1.5], "flags": [true, false, true], "names": ["a", "b"],
        "lanes": [0, 1, 2], "range": [0.5, 2], "toggles": [false, true]
    })");
}

// Holds a small scene and an empty data folder; a test writes files with writeCore or write, then
// compares the result of loadError with the exact message, where "" stands for success. Loading
// writes straight into the scene's components, so tests read the values back through tuning and
// small.
class SceneDataTest : public ::testing::Test {
protected:
    TempDir dir;
    Scene scene;
    // Both pointers are borrowed from the scene above and are set in SetUp; they are good for as
    // long as the scene keeps the components.
    Tuning* tuning = nullptr;
    Small* small = nullptr;

    void SetUp() override {
        SceneObject& player = scene.create("Player");
        tuning = player.add<Tuning>();
        player.add<Counter>();
        small = scene.create("Gaps").add<Small>();
        scene.create("Plain");  // no game component
        // A pooled copy and its children take no scene data, even with Data fields.
        SceneObject& copy = scene.create("Coin 1");
        // Only the parent carries the mark. Sparkle below it has a Small with a Data field and
        // gets no data from writeCore, so a load that looked at the object alone and not at its
        // parents would stop with a missing gap.
        copy.pooledCopy = true;
        scene.create("Sparkle", &copy).add<Small>();
    }

    // Builds the path the way the loader prints it, so that expected messages can begin with the
    // file's full name in whatever temporary folder the test got.
    std::filesystem::path file(const char* name) const { return dir.path() / name; }

    void write(const char* name, const ordered_json& doc) const { dir.write(name, doc.dump(2)); }

    // Both objects' data in one file, with `change` applied first.
    void writeCore(const std::function<void(ordered_json&)>& change = {}) const {
        // Player and Gaps are the two objects that need data. Leaving either out makes a load
        // fail, so a test that wants success has to supply both.
        ordered_json doc;
        doc["Player"]["Tuning"] = goodTuning();
        doc["Gaps"]["Small"]["gap"] = 0.75;
        // Runs on the finished document, so a change can erase a needed entry as well as add a
        // wrong one or replace a value.
        if (change) change(doc);
        write("core.json", doc);
    }

    // The message of the SceneDataError that loading throws, or "" when it loads.
    std::string loadError() {
        try {
            loadSceneData(scene, dir.path());
        } catch (const SceneDataError& e) {
            // Only SceneDataError is turned into text. An exception of another type passes through
            // and fails the test, so an error from the JSON library that the loader let out would
            // be noticed.
            return e.what();
        }
        return "";
    }
};

TEST_F(SceneDataTest, LoadsEveryKindOfField) {
    writeCore();
    ASSERT_EQ(loadError(), "");
    const Tuning& t = *tuning;
    EXPECT_EQ(t.lives, 3);
    // Would come out wrong if the number went through a 32-bit int on its way.
    EXPECT_EQ(t.bigScore, 9000000000);
    EXPECT_FLOAT_EQ(t.speed, 7.5f);
    EXPECT_DOUBLE_EQ(t.precise, 0.125);
    EXPECT_TRUE(t.enabled);
    EXPECT_EQ(t.title, "Sugarbloom");
    EXPECT_EQ(t.spawn, Vec3(1, 2.5f, -3));
    EXPECT_FLOAT_EQ(t.tint.r, 1);
    // Hex pairs are divided by 255: in "#FF7474FF" the green pair 74 is 116, so the channel is 116
    // / 255, about 0.455, and the pair FF gives exactly 1.
    EXPECT_FLOAT_EQ(t.tint.g, 0x74 / 255.0f);
    EXPECT_FLOAT_EQ(t.tint.a, 1);
    EXPECT_EQ(t.shade, (Color{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(t.prices, (std::vector<int>{100, 200}));
    EXPECT_EQ(t.speeds, (std::vector<float>{1, 1.5f}));
    EXPECT_EQ(t.flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(t.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.lanes, (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(t.range, (std::array<float, 2>{0.5f, 2}));
    EXPECT_EQ(t.toggles, (std::array<bool, 2>{false, true}));
    EXPECT_FLOAT_EQ(small->gap, 0.75f);
}

// Whether a field is missing is judged over all files together: a_core.json lacks lives and the
// whole of Gaps, b_more.json has only those, and the load still succeeds.
TEST_F(SceneDataTest, ObjectsMaySpreadOverFilesReadInNameOrder) {
    ordered_json a, b;
    a["Player"]["Tuning"] = goodTuning();
    a["Player"]["Tuning"].erase("lives");
    b["Player"]["Tuning"]["lives"] = 5;
    b["Gaps"]["Small"]["gap"] = 1;
    write("b_more.json", b);
    write("a_core.json", a);
    // Not JSON at all, so the load would end with a syntax error if files without the .json ending
    // were read.
    dir.write("notes.txt", "not scene data");
    ASSERT_EQ(loadError(), "");
    EXPECT_EQ(tuning->lives, 5);
    EXPECT_FLOAT_EQ(small->gap, 1);
}

// The start of the message tells how far the search got. With no entry for the object in any file
// there is only the folder to name; once the object has an entry, the file that holds it is named.
TEST_F(SceneDataTest, MissingDataNamesTheObjectAndTheField) {
    const std::string d = dir.path().string();
    const std::string core = file("core.json").string();
    struct Case {
        std::function<void(ordered_json&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[](ordered_json& doc) { doc.erase("Gaps"); }, d + ": no scene data for Gaps (field gap of Small)"},
        {[](ordered_json& doc) { doc["Player"]["Tuning"].erase("speed"); }, core + ": Player.Tuning: missing field speed"},
        {[](ordered_json& doc) {
             // The Counter entry keeps Player in the file, so that the missing piece is the
             // component and not the object.
             doc["Player"].erase("Tuning");
             doc["Player"]["Counter"] = ordered_json::object();
         },
         core + ": Player: no \"Tuning\" entry (field lives of Tuning)"},
    };
    for (const Case& c : cases) {
        writeCore(c.change);
        EXPECT_EQ(loadError(), c.message);
    }
}

// A missing folder counts as one without files and is no error in itself. The load fails only
// because Player needs data; a scene whose components have no Data fields loads from the same
// path.
TEST_F(SceneDataTest, NoFolderMeansNoData) {
    std::filesystem::path missing = dir.path() / "none";
    try {
        loadSceneData(scene, missing);
        // Without this line a load that wrongly succeeded would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "loaded without data";
    } catch (const SceneDataError& e) {
        EXPECT_EQ(std::string(e.what()), missing.string() + ": no scene data for Player (field lives of Tuning)");
    }
    Scene plain;
    plain.create("Only").add<Counter>();
    EXPECT_NO_THROW(loadSceneData(plain, missing));
}

// Each case replaces one field of the good data, so the message must start with the same file,
// object and component and differ only from the field's name on.
TEST_F(SceneDataTest, WrongTypesAreRefusedWithWhatWasExpected) {
    const std::string at = file("core.json").string() + ": Player.Tuning.";
    struct Case {
        const char* field;
        // JSON text, parsed before it goes into the document, so a string value needs its own
        // quotes inside the literal.
        const char* value;
        std::string message;
    };
    // Type and range are told apart: 3000000000 is whole but above 2147483647, and 1e300 is a
    // number but above a float's largest value of about 3.4e38. Entries of a list are numbered
    // from 0, so the 2.5 in [100, 2.5] is prices[1], whereas a wrong length is reported for the
    // list as a whole.
    const Case cases[] = {
        {"lives", "1.5", "lives: expected a whole number, got 1.5"},
        {"lives", "\"three\"", "lives: expected a whole number, got \"three\""},
        {"lives", "3000000000", "lives: expected a whole number in range, got 3000000000"},
        {"speed", "\"high\"", "speed: expected a number, got \"high\""},
        {"speed", "null", "speed: expected a number, got null"},
        {"speed", "1e300", "speed: expected a number in range, got 1e+300"},
        {"enabled", "1", "enabled: expected true or false, got 1"},
        {"title", "7", "title: expected a string, got 7"},
        {"spawn", "[1]", "spawn: expected [x, y, z], got [1]"},
        {"spawn", "[1, \"y\", 3]", "spawn: expected [x, y, z] of numbers, got [1,\"y\",3]"},
        {"tint", "\"#GG0000FF\"", "tint: expected a colour \"#RRGGBBAA\", got \"#GG0000FF\""},
        {"tint", "\"red\"", "tint: expected a colour \"#RRGGBBAA\", got \"red\""},
        {"shade", "[1, 2, 0, 1]", "shade: expected colour channels from 0 to 1, got [1,2,0,1]"},
        {"shade", "[1, 0]", "shade: expected a colour \"#RRGGBBAA\" or [r, g, b, a], got [1,0]"},
        {"prices", "100", "prices: expected a list [...], got 100"},
        {"prices", "[100, 2.5]", "prices[1]: expected a whole number, got 2.5"},
        {"names", "[\"a\", 1]", "names[1]: expected a string, got 1"},
        {"flags", "[true, \"no\"]", "flags[1]: expected true or false, got \"no\""},
        {"lanes", "[0, 1]", "lanes: expected a list of exactly 3 entries, got [0,1]"},
        {"lanes", "[0, 1, 2, 3]", "lanes: expected a list of exactly 3 entries, got [0,1,2,3]"},
        {"range", "[0, \"x\"]", "range[1]: expected a number, got \"x\""},
    };
    for (const Case& c : cases) {
        // The lambda may hold c by reference because writeCore calls it before returning.
        writeCore([&](ordered_json& doc) { doc["Player"]["Tuning"][c.field] = ordered_json::parse(c.value); });
        EXPECT_EQ(loadError(), at + c.message) << c.field << " = " << c.value;
    }
    // A whole number written with a fraction of zero is still a whole number.
    writeCore([](ordered_json& doc) { doc["Player"]["Tuning"]["lives"] = 4.0; });
    // The document stores 4.0 as a floating-point number and writes it out as 4.0, so the loader
    // has to look at the value and not at how the number is spelled.
    EXPECT_EQ(loadError(), "");
    EXPECT_EQ(tuning->lives, 4);
}

// Walks down the levels of a file: object, component, field, then the shape of each level. The
// rest of the data is complete, except where a case replaces Gaps or its Small with the wrong
// shape; there the shape is reported and not the missing gap.
TEST_F(SceneDataTest, NamesTheSceneDoesNotHaveAreErrors) {
    const std::string core = file("core.json").string();
    struct Case {
        std::function<void(ordered_json&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[](ordered_json& doc) { doc["Ghost"]["Small"]["gap"] = 1; }, core + ": unknown object \"Ghost\""},
        {[](ordered_json& doc) { doc["Plain"]["Small"]["gap"] = 1; },
         core + ": unknown object \"Plain\" (it has no game component that takes scene data)"},
        {[](ordered_json& doc) { doc["Coin 1"]["Small"]["gap"] = 1; }, core + ": unknown object \"Coin 1\" (copies made by a pool take no scene data)"},
        {[](ordered_json& doc) { doc["Player"]["Tunning"] = ordered_json::object(); },
         core + ": Player: no component \"Tunning\" on this object (it has Tuning, Counter)"},
        {[](ordered_json& doc) { doc["Player"]["Tuning"]["jumpForc"] = 3; },
         core + ": Player.Tuning.jumpForc: unknown field"},
        {[](ordered_json& doc) { doc["Player"]["Tuning"]["meterCount"] = 3; },
         core + ": Player.Tuning.meterCount: is run state, not scene data"},
        {[](ordered_json& doc) { doc["Player"]["Tuning"]["panel"] = "Pause"; },
         core + ": Player.Tuning.panel: is a reference, set by the scene's assembly, not scene data"},
        {[](ordered_json& doc) { doc["Gaps"] = 3; },
         core + ": Gaps: expected an object of components {\"Small\": {...}}, got 3"},
        {[](ordered_json& doc) { doc["Gaps"]["Small"] = ordered_json::array(); },
         core + ": Gaps.Small: expected an object of fields, got []"},
    };
    for (const Case& c : cases) {
        writeCore(c.change);
        EXPECT_EQ(loadError(), c.message);
    }
    // A file whose top level is a list is refused even before any name can be looked up, so the
    // message has only the file to point at.
    write("core.json", ordered_json::array());
    EXPECT_EQ(loadError(), core + ": expected an object of scene objects {\"Name\": {...}}, got []");
}

TEST_F(SceneDataTest, AValueGivenTwiceIsAnError) {
    writeCore();
    // Repeats gap alone, and the second file is the one blamed: core.json comes before more.json
    // by name, so the value there was read first and is the one in "also in".
    ordered_json again;
    again["Gaps"]["Small"]["gap"] = 2;
    write("more.json", again);
    EXPECT_EQ(loadError(), file("more.json").string() + ": Gaps.Small.gap: given twice (also in " +
                               file("core.json").string() + ")");

    // Has to go, or its own gap would stand as a further copy beside the two in the next file.
    std::filesystem::remove(file("more.json"));
    // Written as raw text because an ordered_json object cannot hold one key twice. Player has no
    // Tuning here, yet the repeated key is what gets reported, so it is found before missing
    // fields are looked for.
    dir.write("core.json", R"({"Gaps": {"Small": {"gap": 1, "gap": 2}}, "Player": {}})");
    EXPECT_EQ(loadError(), file("core.json").string() + ": Gaps.Small.gap: given twice");
}

TEST_F(SceneDataTest, MalformedJsonGivesLineAndColumn) {
    dir.write("core.json", "{\n  \"Gaps\": {\"Small\": {\"gap\": tru}}\n}\n");
    std::string message = loadError();
    // Asks whether the message begins with this text: searching backwards from position 0 can
    // match only there. What follows is the JSON library's wording and is not compared in full.
    EXPECT_EQ(message.rfind(file("core.json").string() + ":2:32: malformed JSON: ", 0), 0u) << message;
    EXPECT_NE(message.find("invalid literal"), std::string::npos) << message;

    // An empty file is malformed JSON, not a file without objects, and the error stands at the
    // very start.
    dir.write("core.json", "");
    message = loadError();
    EXPECT_EQ(message.rfind(file("core.json").string() + ":1:1: malformed JSON: ", 0), 0u) << message;
}

// Data is matched to objects by name alone, so a second Gaps makes the entry ambiguous. The load
// stops instead of filling one of them or both.
TEST_F(SceneDataTest, SeveralObjectsOfOneNameCannotTakeData) {
    scene.create("Gaps").add<Small>();
    writeCore();
    EXPECT_EQ(loadError(), file("core.json").string() +
                               ": several scene objects are named \"Gaps\", so scene data cannot tell them apart");
}

// The path by which a single field is changed while the game runs. It returns false with a reason
// where the loader would throw, and it also accepts run state.
TEST(SetComponentField, UsesTheSameTypeRulesAndLeavesRefusedFieldsAlone) {
    Scene scene;
    Tuning& t = *scene.create("Player").add<Tuning>();
    std::string reason;
    EXPECT_TRUE(setComponentField(t, "meterCount", 12, reason)) << reason;
    EXPECT_EQ(t.meterCount, 12);
    // Its present length of 2 is what the next calls are measured against: [2, 3] fits, [2, 3, 4]
    // does not, although the loader itself would take a list of any length for this field.
    t.speeds = {1, 1.5f};  // as the scene data left it
    EXPECT_TRUE(setComponentField(t, "speeds", ordered_json::parse("[2, 3]"), reason)) << reason;
    EXPECT_EQ(t.speeds, (std::vector<float>{2, 3}));
    // A list keeps its length: code reads such lists by indices that other fields give.
    EXPECT_FALSE(setComponentField(t, "speeds", ordered_json::parse("[2, 3, 4]"), reason));
    EXPECT_EQ(reason, "speeds: expected a list of exactly 2 entries, the length it has, got [2,3,4]");
    EXPECT_EQ(t.speeds, (std::vector<float>{2, 3}));

    // The first entry is valid and only the second is wrong. That speeds still reads {2, 3} shows
    // that the list is checked whole before any of it is stored.
    EXPECT_FALSE(setComponentField(t, "speeds", ordered_json::parse("[4, \"x\"]"), reason));
    EXPECT_EQ(reason, "speeds[1]: expected a number, got \"x\"");
    EXPECT_EQ(t.speeds, (std::vector<float>{2, 3}));
    EXPECT_FALSE(setComponentField(t, "nothing", 1, reason));
    EXPECT_EQ(reason, "Tuning has no field \"nothing\"");
    EXPECT_FALSE(setComponentField(t, "panel", "Pause", reason));
    EXPECT_EQ(reason, "panel: is a reference to a scene object, set by the scene's assembly");
    // Having a field and being able to set it are separate questions: panel exists, though setting
    // it was refused just above.
    EXPECT_TRUE(componentHasField(t, "panel"));
    EXPECT_FALSE(componentHasField(t, "nothing"));
}

}  // namespace
}  // namespace lm
