// Writing a named file: a complete new file renamed over a regular one, never through a link or a
// planted file, and devices, pipes and the like written in place and never replaced.
#include "platform/safe_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/game_harness.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as written. A file that cannot be opened reads as an empty
// string, so a comparison with non-empty text fails then too.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The callback keeps its own copy of the text and reports success when fwrite took all of it. It
// leaves the reason string alone, so a short write would carry no words of its own.
auto writing(const std::string& text) {
    return [text](std::FILE* out, std::string&) { return std::fwrite(text.data(), 1, text.size(), out) == text.size(); };
}

// A set makes the comparison independent of the order in which the directory is listed. Links and
// pipes appear under their own names.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class SafeFile : public ::testing::Test {
protected:
    TempDir dir;
    fs::path at(const char* name) const { return dir.path() / name; }
};

TEST_F(SafeFile, ANewOrRegularFileIsReplacedWholeKeepingItsPermissions) {
    std::string error;
    ASSERT_TRUE(writeFileSafely(at("out.json"), writing("first\n"), error)) << error;
    EXPECT_EQ(readFile(at("out.json")), "first\n");

    ::chmod(at("out.json").c_str(), 0640);
    // The mode 0640 set above must be carried over to the file that takes the old one's place; the
    // check below spells it out as owner read and write plus group read.
    ASSERT_TRUE(writeFileSafely(at("out.json"), writing("second\n"), error)) << error;
    EXPECT_EQ(readFile(at("out.json")), "second\n");
    EXPECT_EQ(fs::status(at("out.json")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.json"}) << "no temporary file is left";
}

TEST_F(SafeFile, AWriteThatFailsLeavesTheEarlierFileAndNoTemporaryFile) {
    dir.write("out.json", "earlier");
    std::string error;
    EXPECT_FALSE(writeFileSafely(
        at("out.json"),
        [](std::FILE* out, std::string& why) {
            // Four bytes are already written when the callback gives up, so the test tells a
            // target opened directly from one replaced at the end.
            std::fputs("half", out);
            why = "the picture could not be made";
            return false;
        },
        error));
    // The message is made of a fixed prefix, the target's path and the words the callback put into
    // its second argument.
    EXPECT_EQ(error, "cannot write " + at("out.json").string() + ": the picture could not be made");
    EXPECT_EQ(readFile(at("out.json")), "earlier");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.json"});
}

// Links planted beside the target under the names a writer might use for its temporary file are
// never opened: what they point to stays as it was.
TEST_F(SafeFile, PlantedLinksAreNeverFollowed) {
    const fs::path victim = dir.write("victim.txt", "keep me");
    for (const char* planted : {"out.json.part", ".out.json.tmp", "out.json.tmp", ".out.json"})
        fs::create_symlink(victim, at(planted));
    std::string error;
    ASSERT_TRUE(writeFileSafely(at("out.json"), writing("dump"), error)) << error;
    EXPECT_EQ(readFile(at("out.json")), "dump");
    EXPECT_EQ(readFile(victim), "keep me");
    // The target did not exist before, and none of the planted links may have been moved into its
    // place.
    EXPECT_FALSE(fs::is_symlink(at("out.json")));
}

TEST_F(SafeFile, ALinkToARegularFileReplacesItsDestinationAndStays) {
    const fs::path real = dir.write("real.json", "old");
    fs::create_symlink(real, at("link.json"));
    std::string error;
    ASSERT_TRUE(writeFileSafely(at("link.json"), writing("new"), error)) << error;
    // is_symlink looks at the link itself, while the read below goes to the file it points to: the
    // link survives and its destination has the new text.
    EXPECT_TRUE(fs::is_symlink(at("link.json")));
    EXPECT_EQ(readFile(real), "new");
}

TEST_F(SafeFile, DevicesAndPipesAreWrittenInPlaceAndNeverReplaced) {
    std::string error;
    // The null device through a link (the device itself is the same test without the link).
    fs::create_symlink("/dev/null", at("null"));
    ASSERT_TRUE(writeFileSafely(at("null"), writing("gone"), error)) << error;
    EXPECT_TRUE(fs::is_symlink(at("null")));
    // Replacing the device would have left a regular file under this name.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // An empty reason means that the name can be written.
    EXPECT_EQ(cannotWriteReason(at("null")), "");

    // A pipe with a reader: the text arrives through it and the pipe stays a pipe.
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    // A pipe needs a reader before it can be opened for writing without waiting. O_NONBLOCK lets
    // this end open at once although no writer is there yet.
    const int reader = ::open(at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(writeFileSafely(at("pipe"), writing("through the pipe"), error)) << error;
    char got[64] = {};
    // The 16 bytes written fit into the pipe's buffer, so writing and reading can follow one
    // another in a single thread.
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    // A failed read gives -1, which is raised to 0 here so that it does not turn into a huge
    // length.
    EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(n, 0))), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(at("pipe")));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"null", "pipe"}));
}

TEST_F(SafeFile, NamesThatCannotBeWrittenSayWhy) {
    fs::create_directories(at("folder"));
    // The destination is never created, so the link dangles from the start.
    fs::create_symlink(at("nothing"), at("dangling"));
    struct Case {
        fs::path target;
        std::string why;
    } cases[] = {
        {at("folder"), "it is a folder"},
        {at("missing") / "out.json", "its folder does not exist"},
        {at("dangling"), "it is a link to a file that does not exist"},
    };
    // Each target goes through both functions: the reason is compared in full, the error of the
    // write has to name the path.
    for (const Case& c : cases) {
        EXPECT_EQ(cannotWriteReason(c.target), c.why) << c.target;
        std::string error;
        EXPECT_FALSE(writeFileSafely(c.target, writing("x"), error)) << c.target;
        EXPECT_NE(error.find(c.target.string()), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(at("nothing"))) << "a dangling link is not followed to make its file";
    // A name that does not exist yet in a folder that does is writable.
    EXPECT_EQ(cannotWriteReason(at("fine.json")), "");
}

}  // namespace
}  // namespace lm
