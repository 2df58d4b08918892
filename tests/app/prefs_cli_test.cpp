/*
 * Drives the prefs command-line tool in-process through runPrefsCli and checks its exit code, its
 * output and what it leaves on disk. The fixture gives each test a fresh temporary root, and run()
 * passes a data folder beneath it and collects the two output streams. Successive calls are handed
 * nothing in common but that folder, so a later get shows what an earlier set saved. Exit code 0
 * means done, 1 a well-formed command that could not be carried out, such as a missing key, and 2
 * a refused command line or value.
 */
#include "app/prefs_cli.h"

#include "platform/prefs_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using lm::PrefsStore;

namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

class PrefsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer. If it fails, the
        // assertion leaves SetUp with root_ still empty, and TearDown then has nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "lollimere-prefs-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path dir() const { return root_ / "data"; }

    // Runs the tool on the test's data folder (the option put first, as it may stand anywhere).
    Result run(std::vector<std::string> args, bool withDataDir = true) {
        // args is a copy, so the caller's list keeps its words. Tests that place --data-dir
        // themselves, or leave out its folder, pass false.
        if (withDataDir) args.insert(args.begin(), {"--data-dir", dir().string()});
        std::ostringstream out, err;
        Result result;
        result.code = lm::runPrefsCli(args, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    fs::path root_;
};

struct SetCase {
    const char* kind;
    std::string input;
    std::string shown;  // what get prints
};

TEST_F(PrefsCliTest, SetStoresTheTypedValueAndGetPrintsIt) {
    // The ints reach the lowest 32-bit value and the floats the largest finite one. Get prints the
    // value and not the typed text, so 2.5e3 comes back as 2500, while -0 keeps its sign. An empty
    // text is a legal value, though an empty key is refused.
    const std::vector<SetCase> cases = {
        {"int", "42", "42"},
        {"int", "-2147483648", "-2147483648"},
        {"float", "0.1", "0.1"},
        {"float", "2.5e3", "2500"},
        {"float", "-0", "-0"},
        {"float", "3.4028235e38", "3.4028235e+38"},
        {"text", "True", "True"},
        {"text", "hello world", "hello world"},
        {"text", "", ""},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.input);
        const Result set = run({"set", "k", c.kind, c.input});
        EXPECT_EQ(set.code, 0) << set.err;
        EXPECT_EQ(set.out + set.err, "");
        const Result get = run({"get", "k"});
        EXPECT_EQ(get.code, 0) << get.err;
        EXPECT_EQ(get.out, c.shown + "\n");

        // Opening the folder afresh reads what was saved, including the kind, which get does not
        // print.
        const PrefsStore store(dir());
        ASSERT_TRUE(store.entry("k"));
        EXPECT_EQ(PrefsStore::kindName(store.entry("k")->kind), c.kind);
        if (std::string(c.kind) == "float") {
            // -0 and 0 compare equal here, so only the printed text above checks the sign.
            EXPECT_EQ(store.getFloat("k", 99.0f), std::strtof(c.input.c_str(), nullptr));
        }
    }
}

TEST_F(PrefsCliTest, ListPrintsOneSortedLinePerKey) {
    ASSERT_EQ(run({"set", "worldNumberKey", "int", "3"}).code, 0);
    ASSERT_EQ(run({"set", "totalCoinCountSGKey", "float", "1250"}).code, 0);
    ASSERT_EQ(run({"set", "soundFlagKey", "text", "False"}).code, 0);
    // In the list a tab separates the columns and a newline ends the entry, so both are written as
    // escapes inside a text, and a backslash is doubled to keep those escapes unambiguous.
    ASSERT_EQ(run({"set", "note", "text", "two\tparts\nand a \\"}).code, 0);

    const Result list = run({"list"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out,
              "note\ttext\ttwo\\tparts\\nand a \\\\\n"
              "soundFlagKey\ttext\tFalse\n"
              "totalCoinCountSGKey\tfloat\t1250\n"
              "worldNumberKey\tint\t3\n");
}

TEST_F(PrefsCliTest, OptionsMayStandAnywhereAndDoubleDashEndsThem) {
    EXPECT_EQ(run({"set", "k", "--data-dir", dir().string(), "int", "-5"}, false).code, 0);
    EXPECT_EQ(run({"get", "k"}).out, "-5\n");
    EXPECT_EQ(run({"set", "k", "text", "--", "--data-dir"}).code, 0);
    EXPECT_EQ(run({"get", "k"}).out, "--data-dir\n");
}

TEST_F(PrefsCliTest, DeleteRemovesTheKeyAndMissingKeysAreReported) {
    ASSERT_EQ(run({"set", "gone", "int", "1"}).code, 0);
    ASSERT_EQ(run({"set", "stays", "int", "2"}).code, 0);
    const Result removed = run({"delete", "gone"});
    EXPECT_EQ(removed.code, 0) << removed.err;

    for (const char* command : {"get", "delete"}) {
        SCOPED_TRACE(command);
        const Result missing = run({command, "gone"});
        EXPECT_EQ(missing.code, 1);
        EXPECT_EQ(missing.out, "");
        EXPECT_NE(missing.err.find("no key \"gone\""), std::string::npos) << missing.err;
    }
    EXPECT_EQ(run({"list"}).out, "stays\tint\t2\n");
}

struct BadCase {
    std::vector<std::string> args;
    std::string message;  // part of what the tool says
    bool usage;           // the usage text follows
};

TEST_F(PrefsCliTest, BadUsageAndBadValuesAreRefusedAndLeaveTheStoreAsItWas) {
    ASSERT_EQ(run({"set", "keep", "int", "1"}).code, 0);
    // 2147483648 is one above the largest int, and 1e39 is beyond the largest float, about 3.4e38.
    // " 2" is refused although strtof would skip the leading space.
    const std::vector<BadCase> cases = {
        {{}, "no command given", true},
        {{"frobnicate"}, "unknown command \"frobnicate\"", true},
        {{"get"}, "\"get\" takes 1 argument", true},
        {{"delete", "a", "b"}, "\"delete\" takes 1 argument", true},
        {{"set", "keep", "int"}, "\"set\" takes 3 arguments", true},
        {{"list", "extra"}, "\"list\" takes 0 arguments", true},
        {{"set", "keep", "bool", "1"}, "unknown kind \"bool\"", true},
        {{"set", "", "int", "1"}, "the key must not be empty", true},
        {{"set", "keep", "int", "12x"}, "\"12x\" is not an int", false},
        {{"set", "keep", "int", "2147483648"}, "\"2147483648\" is not an int", false},
        {{"set", "keep", "int", "1.5"}, "\"1.5\" is not an int", false},
        {{"set", "keep", "int", ""}, "\"\" is not an int", false},
        {{"set", "keep", "float", "abc"}, "\"abc\" is not a float", false},
        {{"set", "keep", "float", "1e39"}, "\"1e39\" is not a float", false},
        {{"set", "keep", "float", "nan"}, "\"nan\" is not a float", false},
        {{"set", "keep", "float", " 2"}, "\" 2\" is not a float", false},
    };
    for (const BadCase& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += "[" + arg + "]";
        SCOPED_TRACE(joined);
        const Result bad = run(c.args);
        EXPECT_EQ(bad.code, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
        // Compares two truths, so usage text after a bad value fails the case just as missing
        // usage text after a bad command does.
        EXPECT_EQ(bad.err.find("usage:") != std::string::npos, c.usage) << bad.err;
    }
    EXPECT_EQ(run({"list"}).out, "keep\tint\t1\n");
}

TEST_F(PrefsCliTest, ARefusedCommandDoesNotCreateTheDataFolder) {
    const fs::path never = root_ / "never";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "k", "int", "12x", "--data-dir", never.string()},
          std::vector<std::string>{"get", "--data-dir", never.string()}}) {
        EXPECT_EQ(run(args, false).code, 2);
        EXPECT_FALSE(fs::exists(never));
    }
    const Result noFolder = run({"list", "--data-dir"}, false);
    EXPECT_EQ(noFolder.code, 2);
    EXPECT_NE(noFolder.err.find("--data-dir needs a folder"), std::string::npos) << noFolder.err;
}

TEST_F(PrefsCliTest, AChangeThatCannotBeSavedFailsWithTheReason) {
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // tool runs. A folder cannot be made beneath a regular file, which makes the save fail
    // whatever the user's permissions are.
    std::ofstream(root_ / "blocker") << "a file where the folder should be";
    const Result result = run({"set", "k", "int", "1", "--data-dir", (root_ / "blocker" / "data").string()}, false);
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("could not save"), std::string::npos) << result.err;
}

TEST_F(PrefsCliTest, HelpPrintsTheUsage) {
    // Help that was asked for goes to the output stream with code 0; usage after a mistake goes to
    // the error stream with code 2.
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: lollimere prefs list"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

}  // namespace
