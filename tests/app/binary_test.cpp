// The real program, run as a user would: a headless session with a dump, the prefs tool, and bad
// input giving exit code 2 with a message before anything runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/game_harness.h"

namespace lm {
namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with the arguments; its output goes to files in `dir`.
Result runProgram(const TempDir& dir, const std::vector<std::string>& args) {
    const std::string outPath = (dir.path() / "stdout").string(), errPath = (dir.path() / "stderr").string();
    std::vector<std::string> words{LOLLIMERE_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

class Binary : public ::testing::Test {
protected:
    TempDir dir;
    std::string data() const { return (dir.path() / "data").string(); }
};

TEST_F(Binary, HeadlessRunWritesAValidDumpToStandardOutput) {
    Result r = runProgram(dir, {"--headless", "--seconds", "2", "--dump", "-", "--data-dir", data(), "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto dump = nlohmann::ordered_json::parse(r.out);  // throws on anything but JSON
    ASSERT_EQ(dump["snapshots"].size(), 1u);
    EXPECT_EQ(dump["snapshots"][0]["frame"], 120);
    EXPECT_EQ(dump["snapshots"][0]["time"], 2.0);
    EXPECT_TRUE(dump["snapshots"][0]["objects"].is_object());
    // The store was made in the data folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.sqlite"));
}

TEST_F(Binary, ScriptDumpsGoToAFile) {
    auto script = dir.write("s.txt", "0.5 dump\n1 quit\n");
    auto dumpFile = dir.path() / "dump.json";
    Result r = runProgram(dir, {"--headless", "--script", script.string(), "--dump", dumpFile.string(),
                                "--data-dir", data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    auto dump = nlohmann::ordered_json::parse(readFile(dumpFile));
    ASSERT_EQ(dump["snapshots"].size(), 2u);
    EXPECT_EQ(dump["snapshots"][0]["frame"], 30);
    EXPECT_EQ(dump["snapshots"][1]["frame"], 60);
}

// A screenshot is a picture of the size asked for: how the game looks on a tablet or a phone.
TEST_F(Binary, AScreenshotTakesTheSizeAskedFor) {
    for (const auto& [size, w, h] : {std::tuple{"1024x768", 1024u, 768u}, std::tuple{"2400x1080", 2400u, 1080u}}) {
        const auto shot = dir.path() / (std::string(size) + ".png");
        Result r = runProgram(dir, {"--headless", "--frames", "2", "--size", size, "--screenshot", shot.string(),
                                    "--data-dir", data()});
        ASSERT_EQ(r.status, 0) << r.err;
        // The PNG header's width and height (big-endian, after the signature and the IHDR tag).
        const std::string png = readFile(shot);
        ASSERT_GE(png.size(), 24u) << size;
        auto be32 = [&png](size_t at) {
            return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), w) << size;
        EXPECT_EQ(be32(20), h) << size;
    }
}

// The dump and the screenshot replace only the files named: a link planted under the name of a
// temporary file is not followed, and a device named (here through a link) is written, not replaced.
TEST_F(Binary, TheDumpAndTheScreenshotReplaceOnlyTheFilesNamed) {
    const auto victim = dir.write("victim.txt", "keep me");
    std::filesystem::create_symlink(victim, dir.path() / "out.json.part");
    std::filesystem::create_symlink(victim, dir.path() / "shot.png.part");
    const auto dumpFile = dir.path() / "out.json", shot = dir.path() / "shot.png";
    Result r = runProgram(dir, {"--headless", "--frames", "3", "--dump", dumpFile.string(), "--screenshot",
                                shot.string(), "--data-dir", data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_EQ(nlohmann::ordered_json::parse(readFile(dumpFile))["snapshots"][0]["frame"], 3);
    EXPECT_EQ(readFile(shot).substr(1, 3), "PNG");

    const auto null = dir.path() / "null.json";
    std::filesystem::create_symlink("/dev/null", null);
    r = runProgram(dir, {"--headless", "--frames", "2", "--dump", null.string(), "--data-dir", data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(null));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(Binary, BadInputExitsWithCodeTwoAndAMessage) {
    auto badScript = dir.write("bad.txt", "0 tap C\n1 jmp\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool usage;
    };
    const Case cases[] = {
        {{"--bogus"}, "lollimere: unknown option \"--bogus\"\n", true},
        {{"--headless", "--seed"}, "lollimere: --seed needs a value\n", true},
        {{"--headless", "--frames", "many"}, "lollimere: --frames takes a whole number from 0 to 1892160000 (a year of frames), not \"many\"\n", true},
        {{"--headless", "--frames", "1", "--seconds", "1"}, "lollimere: --frames and --seconds cannot be used together\n",
         true},
        {{"--headless", "--script", badScript.string(), "--data-dir", data()},
         "lollimere: " + badScript.string() + ":2: unknown verb \"jmp\"\n", false},
        {{"--headless", "--dump", (dir.path() / "no" / "d.json").string(), "--data-dir", data()},
         "lollimere: cannot write the dump " + (dir.path() / "no" / "d.json").string() +
             ": its folder does not exist\n",
         false},
        {{"--headless", "--screenshot", (dir.path() / "no" / "s.png").string(), "--data-dir", data()},
         "lollimere: cannot write the screenshot " + (dir.path() / "no" / "s.png").string() +
             ": its folder does not exist\n",
         false},
        {{"--headless", "--assets", (dir.path() / "nowhere").string(), "--data-dir", data()},
         "lollimere: the asset folder " + (dir.path() / "nowhere").string() + " does not exist (use --assets DIR)\n",
         false},
    };
    for (const Case& c : cases) {
        Result r = runProgram(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("usage: lollimere") != std::string::npos, c.usage) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Binary, BrokenSceneDataStopsStartUpWithCodeTwo) {
    // The game's own assets, but for the scene data.
    for (const auto& entry : std::filesystem::directory_iterator(LOLLIMERE_ASSET_DIR)) {
        if (entry.path().filename() == "scene") continue;
        std::filesystem::create_directories(dir.path() / "assets");
        std::filesystem::create_symlink(entry.path(), dir.path() / "assets" / entry.path().filename());
    }
    dir.write("assets/scene/core.json", "{\"Nobody\": {}}");
    auto earlier = dir.write("dump.json", "{\"snapshots\": []}\n");
    Result r = runProgram(dir, {"--headless", "--assets", (dir.path() / "assets").string(), "--data-dir", data(),
                                "--dump", earlier.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "lollimere: " + (dir.path() / "assets" / "scene" / "core.json").string() +
                         ": unknown object \"Nobody\"\n");
    // An earlier dump is kept when the run does not happen.
    EXPECT_EQ(readFile(earlier), "{\"snapshots\": []}\n");
}

TEST_F(Binary, HelpAndThePrefsTool) {
    Result help = runProgram(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: lollimere", 0), 0u);

    Result set = runProgram(dir, {"prefs", "set", "coinKey", "int", "42", "--data-dir", data()});
    ASSERT_EQ(set.status, 0) << set.err;
    Result get = runProgram(dir, {"prefs", "get", "coinKey", "--data-dir", data()});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_NE(get.out.find("42"), std::string::npos) << get.out;
}

// The driver script the README shows as its example, run as written on a fresh data folder: every
// line is carried out (none refused), and the jumps it asks for happen.
TEST_F(Binary, TheReadmesExampleScriptRunsAsWritten) {
    const std::string readme = readFile(std::filesystem::path(LOLLIMERE_ASSET_DIR).parent_path() / "README.md");
    const size_t section = readme.find("### Driver scripts");
    ASSERT_NE(section, std::string::npos);
    const size_t example = readme.find("\nExample", section);
    ASSERT_NE(example, std::string::npos);
    const size_t open = readme.find("```\n", example);
    ASSERT_NE(open, std::string::npos);
    const size_t close = readme.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    const std::string text = readme.substr(open + 4, close - open - 4);
    ASSERT_NE(text.find("click"), std::string::npos) << text;

    const auto script = dir.write("example.txt", text);
    Result r = runProgram(dir, {"--headless", "--seed", "7", "--script", script.string(), "--dump", "-",
                                "--data-dir", data()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto dump = nlohmann::ordered_json::parse(r.out);
    ASSERT_FALSE(dump["snapshots"].empty());
    std::vector<std::string> sounds;
    for (const auto& snap : dump["snapshots"]) {
        EXPECT_TRUE(snap["refused"].empty()) << snap["refused"].dump();
        for (const auto& name : snap["sounds"]) sounds.push_back(name.get<std::string>());
    }
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const std::string& n) { return n.rfind("jump", 0) == 0; }), 2)
        << "the jump and the double jump";
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

// Killed while a free gift's video is up, the program saves nothing more and writes no dump; its
// next launch pays the gift once if the video had earned it, and nothing if it had not.
TEST_F(Binary, AGameKilledAfterTheVideoEarnedItsGiftPaysTheGiftAtItsNextLaunch) {
    struct Case {
        const char* killAt;  // the video plays from 2 s for 5 s
        int step;
        float coins;
    } cases[] = {{"6.5", 0, 0}, {"7.5", 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("killed at ") + c.killAt);
        const std::string folder = (dir.path() / (std::string("data") + c.killAt)).string();
        // A folder past its first launch, which would open the tutorial over the counter panel.
        ASSERT_EQ(runProgram(dir, {"prefs", "set", "firstTimeAppOpenKey", "text", "False", "--data-dir", folder}).status, 0);
        const auto script = dir.write("kill.txt", std::string("1.8 click ScoreManager.FreeRewardBtn\n"
                                                              "2 click FreeRewardMenu.watchVideoClick\n") +
                                                      c.killAt + " kill\n");
        const auto dumpFile = dir.path() / "killed.json";
        Result r = runProgram(dir, {"--headless", "--script", script.string(), "--dump", dumpFile.string(),
                                    "--data-dir", folder});
        EXPECT_EQ(r.status, 137) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dumpFile));
        for (int launch = 0; launch < 2; ++launch) {
            r = runProgram(dir, {"--headless", "--seconds", "3", "--dump", "-", "--data-dir", folder});
            ASSERT_EQ(r.status, 0) << r.err;
            const auto objects = nlohmann::ordered_json::parse(r.out)["snapshots"][0]["objects"];
            EXPECT_EQ(objects["FreeRewardMenu"]["FreeRewardMenu"]["dailyRewardNumber"], c.step) << launch;
            EXPECT_EQ(objects["ScoreManager"]["ScoreManager"]["totalCoinCountSG"], c.coins) << launch;
            EXPECT_EQ(objects["CongRewardMenu"]["CongRewardMenu"]["congRewardUI"]["active"], c.step == 1 && launch == 0)
                << launch;
        }
    }
}

}  // namespace
}  // namespace lm
