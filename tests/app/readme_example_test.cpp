// The README's driver example is a promise: run as written on a fresh data folder (a first launch,
// which opens the tutorial), every line of it is carried out and the run it starts is going at its
// dump. The README's other scripts start on a folder past its first launch, as it says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "support/game_harness.h"

namespace lm {
namespace {

// The first fenced block after the line "Example:" in the README.
std::string readmeExample() {
    std::ifstream in(std::filesystem::path(LOLLIMERE_ASSET_DIR).parent_path() / "README.md");
    std::string line, block;
    bool seen = false, inside = false;
    while (std::getline(in, line)) {
        if (!seen) {
            seen = line == "Example:";
        } else if (line.rfind("```", 0) == 0) {
            if (inside) return block;
            inside = true;
        } else if (inside) {
            block += line + "\n";
        }
    }
    return {};
}

TEST(ReadmeExample, RunsAsWrittenWithNothingRefused) {
    const std::string script = readmeExample();
    ASSERT_NE(script.find("click"), std::string::npos) << "the README's example was not found";
    HarnessOptions fresh;
    fresh.firstLaunch = true;
    GameHarness game(fresh);
    game.session().setScript(parseScript(script, "README.md"));
    game.session().run({});
    EXPECT_TRUE(game.session().finished()) << "the example ends with quit";
    const auto& snapshots = game.session().dump()["snapshots"];
    ASSERT_FALSE(snapshots.empty()) << "the example's dump line took a snapshot";
    for (const auto& snap : snapshots)
        for (const auto& r : snap["refused"]) ADD_FAILURE() << "refused: " << r.dump();
    for (const auto& r : game.session().refusedSinceSnapshot())
        ADD_FAILURE() << "line " << r.line << " refused: " << r.reason;
    const auto& player = snapshots[0]["objects"]["PlayerController"]["PlayerController"];
    EXPECT_TRUE(player["runningSG"].get<bool>()) << "the run was going at the example's dump";
    EXPECT_GT(player["meterCount"].get<float>(), 0);
}

// Every fenced block of the README that reads as a driver script.
std::vector<std::string> readmeScripts() {
    std::ifstream in(std::filesystem::path(LOLLIMERE_ASSET_DIR).parent_path() / "README.md");
    std::vector<std::string> scripts;
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) != 0) {
            if (inside) block += line + "\n";
            continue;
        }
        if (inside) {
            try {
                if (!parseScript(block, "README.md").commands.empty()) scripts.push_back(block);
            } catch (const ScriptError&) {
                // a command line, the dump's shape or a message: not a script
            }
            block.clear();
        }
        inside = !inside;
    }
    return scripts;
}

TEST(ReadmeExample, EveryScriptInItRunsWithNothingRefused) {
    const std::vector<std::string> scripts = readmeScripts();
    ASSERT_GE(scripts.size(), 3u) << "the example, the clock lines and the mission clicks";
    const std::string example = readmeExample();
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        HarnessOptions options;
        options.firstLaunch = script == example;
        GameHarness game(options);
        game.session().setScript(parseScript(script, "README.md"));
        game.session().run({});
        for (const auto& snap : game.session().dump()["snapshots"])
            for (const auto& r : snap["refused"]) ADD_FAILURE() << "refused: " << r.dump();
        for (const auto& r : game.session().refusedSinceSnapshot())
            ADD_FAILURE() << "line " << r.line << " refused: " << r.reason;
    }
}

}  // namespace
}  // namespace lm