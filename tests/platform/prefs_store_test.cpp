/*
 * Checks a SQLite-backed store of settings through its public calls and through the bytes and rows
 * it leaves on disk. Each test gets its own temporary folder and log stream; a store is opened in
 * a subfolder, closed and opened again, so the second store shows what reached the file and the
 * log shows what was reported. A closing store saves its staged writes, and many tests rely on
 * that instead of calling flush. Cases that need a killed process, a read-only folder or a file
 * size limit run in a child process, which answers through its exit status while the parent
 * inspects the file afterwards.
 */
#include "platform/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <variant>

namespace fs = std::filesystem;
using lm::PrefsStore;

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    // mkdtemp writes the chosen name over the six X characters in the buffer it is given, so the
    // pattern must be a writable string and path_ is set from it only after the call.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "lollimere-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    // Errors go to an error_code here, because an exception leaving a destructor would end the
    // whole test program.
    ~TempDir() {
        std::error_code ec;
        // A test may have made folders read-only; give them back before removing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        // The body runs before increment opens the current folder, so a read-only subfolder gets
        // its permissions back just before the walk goes down into it.
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    // Two copies would share one folder, and the first to be destroyed would delete it under the
    // other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened gives an empty string, not an error, so compare the result with
// known contents rather than taking an empty result as proof of an empty file.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the function returns. The folder must already exist, since opening a stream does
    // not create one.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a database file directly, as another program would.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from this helper alone, not from the calling test; the test goes on,
    // marked as failed.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // The message was allocated by SQLite and must be released by it; without an error the pointer
    // is still null, which sqlite3_free ignores.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Counts rows behind the store's back, which also finds rows the store refuses to load. The
// condition is pasted into the SQL as it stands. The result is -1 when the query cannot run, for
// instance when the table is missing, so a failure cannot pass for a count of 0.
int countRows(const fs::path& file, const char* where) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM prefs WHERE ") + where;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// A real store file holding `count` text entries of `length` characters.
std::string realStoreBytes(int count, std::size_t length) {
    // The store lives in an inner scope because its closing is what saves the entries; reading the
    // file before that would miss them. The letter repeats after 26 entries, so key0 and key26
    // both hold a run of 'a'.
    TempDir scratch;
    {
        std::ostringstream log;
        PrefsStore store(scratch.path(), log);
        for (int i = 0; i < count; ++i) store.setString("key" + std::to_string(i), std::string(length, 'a' + i % 26));
    }
    return readBytes(scratch.path() / "prefs.sqlite");
}

// The statement of a death test reports what went wrong on stderr and exits 1, or exits 0.
[[noreturn]] void exitWith(const std::string& failures) {
    // The text goes to stderr because the parent's memory is out of reach from the child, and
    // EXPECT_EXIT shows the child's stderr when the exit code is not the expected one.
    if (!failures.empty()) std::fputs(failures.c_str(), stderr);
    std::fflush(stderr);
    // _exit skips exit handlers and static destructors, so the child does not run the test
    // program's own shutdown. It flushes no stdio buffers either, hence the fflush before it.
    _exit(failures.empty() ? 0 : 1);
}

// Shared ground for the tests: one temporary folder and one log that collects the messages of the
// stores made by open(). Stores in a test body are local to it, so they close before the folder
// and the log are destroyed.
class PrefsStoreTest : public ::testing::Test {
protected:
    // The fixture does not create this subfolder. Opening a store does, and a test that writes a
    // file there first has to call create_directories itself.
    fs::path dir() const { return temp_.path() / "data"; }
    fs::path file() const { return dir() / "prefs.sqlite"; }
    // Each call makes a separate store on the same file. Used as a temporary, as in
    // open()->setInt("a", 1), the store closes at the end of the statement and so saves the write.
    std::unique_ptr<PrefsStore> open() { return std::make_unique<PrefsStore>(dir(), log_); }

    // Finds the files a store has renamed out of the way. The folder must exist, because
    // directory_iterator throws without it; the order of the result is unspecified.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(dir()))
            if (item.path().filename().string().starts_with("prefs.sqlite.broken-")) found.push_back(item.path());
        return found;
    }

    TempDir temp_;
    std::ostringstream log_;
};

// ---- values ----

using Sample = std::variant<int, float, std::string>;

// The order of the variant's alternatives matters: expectHolds compares the index (int 0, float 1,
// text 2) with the numeric value of the stored Kind.
struct SampleCase {
    std::string key;
    Sample value;
};

// Values that a careless conversion would change: the ends of the int range, 0.1 which has no
// exact binary form, minus zero which compares equal to zero, the smallest subnormal, infinity and
// NaN. The texts cover an empty value, multi-byte characters, quotes and SQL inside a key, and a
// NUL in the middle, where the explicit length 3 keeps the literal from ending after 'a'.
std::vector<SampleCase> sampleCases() {
    return {
        {"zero", 0},
        {"minusOne", -1},
        {"intMax", INT_MAX},
        {"intMin", INT_MIN},
        {"tenth", 0.1f},
        {"minusZero", -0.0f},
        {"floatMax", FLT_MAX},
        {"smallestFloat", std::numeric_limits<float>::denorm_min()},
        {"twoToThe24", 16777216.0f},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"notANumber", std::numeric_limits<float>::quiet_NaN()},
        {"emptyText", std::string()},
        {"flagText", std::string("True")},
        {"longText", std::string("-9223372036854775808")},
        {"unicode", std::string("Zuckerwatte \xe2\x9c\x93 \xe2\x82\xac")},
        {"it's'; DROP TABLE prefs; --", std::string("a \"quoted\" 'value'")},
        {"withNul", std::string("a\0b", 3)},
        {"big", std::string(100000, 'z')},
    };
}

// Checks the store holds the sample under its key with its kind; floats compare bit for bit.
void expectHolds(const PrefsStore& store, const SampleCase& sample) {
    SCOPED_TRACE("key " + sample.key);
    // Stops this sample at once when the key is missing, since the checks further down would
    // dereference an empty optional.
    ASSERT_TRUE(store.hasKey(sample.key));
    const std::optional<PrefsStore::Entry> entry = store.entry(sample.key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(static_cast<std::size_t>(entry->kind), sample.value.index());
    if (const int* i = std::get_if<int>(&sample.value)) {
        // The default 12345 is not among the samples, so a lookup that misses cannot look like a
        // hit.
        EXPECT_EQ(store.getInt(sample.key, 12345), *i);
        EXPECT_EQ(entry->value, std::to_string(*i));
    } else if (const float* f = std::get_if<float>(&sample.value)) {
        // Comparing bits is needed because NaN differs from itself under == and -0.0 equals 0.0;
        // the plain comparison would fail on the first and miss a lost sign on the second.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.getFloat(sample.key, 12345.0f)), std::bit_cast<std::uint32_t>(*f));
        // The listed text reads back as the same float.
        float parsed = 0;
        // On a failed parse the result stays 0, and no float sample has the bits of plus zero, so
        // the comparison that follows catches that too.
        std::from_chars(entry->value.data(), entry->value.data() + entry->value.size(), parsed);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(parsed), std::bit_cast<std::uint32_t>(*f)) << entry->value;
    } else {
        EXPECT_EQ(store.getString(sample.key, "<absent>"), std::get<std::string>(sample.value));
    }
}

TEST_F(PrefsStoreTest, EveryKindRoundTripsAcrossReopen) {
    const std::vector<SampleCase> samples = sampleCases();
    {
        auto store = open();
        for (const SampleCase& sample : samples) {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // The setter is picked at compile time from the type held by the variant, so a
                    // sample cannot slip through an implicit conversion and be stored as another
                    // kind.
                    if constexpr (std::is_same_v<T, int>) store->setInt(sample.key, v);
                    else if constexpr (std::is_same_v<T, float>) store->setFloat(sample.key, v);
                    else store->setString(sample.key, v);
                },
                sample.value);
        }
        for (const SampleCase& sample : samples) expectHolds(*store, sample);  // served from memory at once
        EXPECT_TRUE(store->flush());
        EXPECT_FALSE(store->hasStagedWrites());
    }
    auto reopened = open();
    for (const SampleCase& sample : samples) expectHolds(*reopened, sample);
    // Equal sizes show that no extra entry appeared; the loop has already shown that none is
    // missing.
    EXPECT_EQ(reopened->entries().size(), samples.size());
    EXPECT_EQ(log_.str(), "");
}

// A value stored with the other numeric kind (an edit from outside, an older save) is read as its
// number; what cannot be read as the kind asked for gives the default and is reported, once per key,
// and stays stored as it was.
TEST_F(PrefsStoreTest, ReadsOfAnotherKindGiveTheNumberOrTheDefaultWithAMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        auto store = open();
        EXPECT_FALSE(store->hasKey("i"));
        store->setInt("i", 500);
        store->setFloat("f", 2.5f);
        store->setFloat("whole", 4.0f);
        // 3e9 is a whole number but lies above INT_MAX, 2147483647, so it tests the range check
        // apart from the check for a fraction.
        store->setFloat("huge", 3e9f);
        store->setFloat("nan", nan);
        store->setString("t", "7");
    }
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));  // the report comes again in each session
        // Emptied for each launch, as the exact count of four messages is checked in both.
        log_.str("");
        auto store = open();
        EXPECT_EQ(store->getFloat("i", 9.5f), 500.0f);
        // Any number can be read as text, so this gives its written form instead of the default,
        // and no message is expected.
        EXPECT_EQ(store->getString("i", "d"), "500");
        EXPECT_EQ(store->getInt("whole", 3), 4);
        EXPECT_EQ(store->getString("f", "d"), "2.5");
        EXPECT_EQ(store->getInt("f", 3), 3);
        EXPECT_EQ(store->getInt("huge", 3), 3);
        EXPECT_EQ(store->getInt("nan", 3), 3);
        EXPECT_EQ(store->getInt("t", 4), 4);  // the text "7" is not a number
        // The second failed read of "t". The message already logged names the int default 4, and
        // this read must not add one for 1.5.
        EXPECT_EQ(store->getFloat("t", 1.5f), 1.5f);
        // An absent key is an ordinary case: it gives the default and is not counted among the
        // messages.
        EXPECT_EQ(store->getInt("absent", 99999), 99999);
        EXPECT_EQ(store->getInt("absent"), 0);
        EXPECT_EQ(store->getFloat("absent"), 0.0f);
        EXPECT_EQ(store->getString("absent", "true"), "true");
        EXPECT_EQ(store->getString("absent"), "");
        EXPECT_TRUE(store->hasKey("i"));
        EXPECT_TRUE(store->hasKey("t"));
        EXPECT_FALSE(store->hasKey("absent"));
        // Keys are case-sensitive: "i" exists and "I" does not.
        EXPECT_FALSE(store->hasKey("I"));
        const std::string log = log_.str();
        const std::string in = "\" in " + file().string() + " ";
        for (const std::string& line : {
                 "prefs: \"f" + in + "holds the float 2.5, not a whole number in range; reading it as 3\n",
                 "prefs: \"huge" + in + "holds the float 3e+09, not a whole number in range; reading it as 3\n",
                 "prefs: \"nan" + in + "holds the float nan, not a whole number in range; reading it as 3\n",
                 "prefs: \"t" + in + "holds a text, not a number; reading it as 4\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;  // once per key
        // Nothing was replaced by reading it.
        EXPECT_EQ(store->entry("t")->value, "7");
        EXPECT_EQ(store->entry("f")->kind, PrefsStore::Kind::Float);
    }

    // Writing another kind replaces the value and its kind.
    auto reopened = open();
    reopened->setString("i", "now text");
    EXPECT_EQ(reopened->getInt("i", -1), -1);
    // Closes the store, which saves the new text before the next one opens the file.
    reopened.reset();
    EXPECT_EQ(open()->getString("i"), "now text");
}

TEST_F(PrefsStoreTest, WritesThatWereNotFlushedAreSavedWhenTheStoreCloses) {
    // There is no flush on purpose: the temporary store closes at the end of this line, and that
    // alone must bring the value into the file.
    open()->setFloat("totalCoinCountSGKey", 250.0f);
    EXPECT_EQ(open()->getFloat("totalCoinCountSGKey"), 250.0f);
}

TEST_F(PrefsStoreTest, DeletedKeysStayDeleted) {
    {
        auto store = open();
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setInt("c", 3);
        ASSERT_TRUE(store->flush());
        store->deleteKey("a");
        // A deletion counts for reads at once, though the row is still in the file until the next
        // commit.
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_EQ(store->getInt("a", -1), -1);
        store->deleteKey("b");
        store->setInt("b", 20);  // deleted then written again before the flush
        // Deleting a key that does not exist must be harmless, both in memory and when the store
        // saves on closing.
        store->deleteKey("never-there");
    }
    {
        auto store = open();
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_EQ(store->getInt("b"), 20);
        EXPECT_EQ(store->getInt("c"), 3);
        // Clearing is staged like any other change. On closing it must be applied before the write
        // of "d"; in the other order the file would end up empty.
        store->deleteAll();
        EXPECT_TRUE(store->entries().empty());
        store->setInt("d", 4);  // written after clearing: kept
    }
    const std::vector<PrefsStore::Entry> expected = {{"d", PrefsStore::Kind::Int, "4"}};
    EXPECT_EQ(open()->entries(), expected);
}

// Writing back what the file holds saves nothing; anything else, and a value written back over a
// change not yet saved, is saved.
TEST_F(PrefsStoreTest, WritingBackTheHeldValueCostsNoCommitAndEverythingElseIsSaved) {
    // One way of writing to a store that already holds three values. commits tells whether a
    // transaction is expected, and the last three fields are the entries expected in the file
    // afterwards; one with an empty key stands for a value that must be gone.
    struct Case {
        const char* what;
        std::function<void(PrefsStore&)> write;
        bool commits;
        PrefsStore::Entry world, coins, flag;
    };
    const PrefsStore::Entry world2{"world", PrefsStore::Kind::Int, "2"};
    const PrefsStore::Entry coins12{"coins", PrefsStore::Kind::Float, "12.5"};
    const PrefsStore::Entry flagTrue{"flag", PrefsStore::Kind::Text, "True"};
    const Case cases[] = {
        {"the same values", [](PrefsStore& s) { s.setInt("world", 2); s.setFloat("coins", 12.5f); s.setString("flag", "True"); },
         false, world2, coins12, flagTrue},
        {"a new value", [](PrefsStore& s) { s.setInt("world", 3); }, true, {"world", PrefsStore::Kind::Int, "3"}, coins12, flagTrue},
        {"the same number as another kind", [](PrefsStore& s) { s.setFloat("world", 2.0f); }, true,
         {"world", PrefsStore::Kind::Float, "2"}, coins12, flagTrue},
        {"changed and written back before the flush", [](PrefsStore& s) { s.setInt("world", 4); s.setInt("world", 2); },
         true, world2, coins12, flagTrue},
        {"deleted and written back", [](PrefsStore& s) { s.deleteKey("flag"); s.setString("flag", "True"); }, true,
         world2, coins12, flagTrue},
        {"cleared and written back", [](PrefsStore& s) { s.deleteAll(); s.setInt("world", 2); }, true, world2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Puts the starting values back, since the previous case may have changed or cleared
            // them, and closes the store so that the next one holds what came from the file.
            auto store = open();
            store->setInt("world", 2);
            store->setFloat("coins", 12.5f);
            store->setString("flag", "True");
            ASSERT_TRUE(store->flush());
        }
        auto store = open();
        c.write(*store);
        // Setting world to 4 and then back to 2 still counts as staged: once a change is pending,
        // the write back is kept, although the final value equals the one in the file.
        EXPECT_EQ(store->hasStagedWrites(), c.commits);
        const int before = store->commitCount();
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(store->commitCount(), before + (c.commits ? 1 : 0));
        store.reset();
        std::vector<PrefsStore::Entry> expected;
        // Coins, flag, world is the key order in which entries() returns them, so the vectors can
        // be compared directly.
        for (const PrefsStore::Entry& e : {c.coins, c.flag, c.world})
            if (!e.key.empty()) expected.push_back(e);
        EXPECT_EQ(open()->entries(), expected);
    }
}

TEST_F(PrefsStoreTest, FlushesInACommitGroupGoToTheFileInOneCommitWhenTheLastGroupEnds) {
    auto store = open();
    const int before = store->commitCount();
    {
        // While the group is open, flush only marks the staged writes for saving and returns true;
        // the one commit comes when the outermost group is destroyed.
        PrefsStore::CommitGroup outer(store.get());
        store->setInt("hatSelectedKey", 2);
        EXPECT_TRUE(store->flush());
        {
            PrefsStore::CommitGroup inner(store.get());
            store->setInt("worldNumberKey", 1);
            EXPECT_TRUE(store->flush());
        }
        EXPECT_EQ(store->commitCount(), before) << "an inner group's end does not commit";
        // Opens a second store on the same file to see what is on disk, independent of the first
        // store's memory.
        EXPECT_FALSE(open()->hasKey("hatSelectedKey")) << "nothing in the file before the group ends";
        EXPECT_EQ(store->getInt("hatSelectedKey"), 2) << "reads answer from memory meanwhile";
    }
    EXPECT_EQ(store->commitCount(), before + 1);
    EXPECT_FALSE(store->hasStagedWrites());
    {
        auto reopened = open();
        EXPECT_EQ(reopened->getInt("hatSelectedKey"), 2);
        EXPECT_EQ(reopened->getInt("worldNumberKey"), 1);
    }

    // A group in which nothing was flushed commits nothing: unflushed writes stay staged.
    {
        // Leaving a group is not a flush by itself. Had it saved everything staged, a half-made
        // change could reach the file without the caller asking for it.
        PrefsStore::CommitGroup group(store.get());
        store->setInt("maskSelectedKey", 3);
    }
    EXPECT_EQ(store->commitCount(), before + 1);
    EXPECT_TRUE(store->hasStagedWrites());
    // Outside a group a flush commits at once; a group on no store does nothing.
    { PrefsStore::CommitGroup none(nullptr); }
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->commitCount(), before + 2);
    EXPECT_EQ(open()->getInt("maskSelectedKey"), 3);
}

TEST_F(PrefsStoreTest, ACommitGroupWhoseCommitFailsReportsItAndKeepsTheWritesForTheNextFlush) {
    // A regular file stands where a parent folder is needed, so creating the folder fails, even
    // for root, whom permissions would not stop.
    const fs::path blocker = temp_.path() / "blocker";
    writeBytes(blocker, "a file where the folder should be");
    const fs::path blocked = blocker / "data";
    PrefsStore store(blocked, log_);
    // Drops the message logged on opening, so that the next check sees only what the group writes.
    log_.str("");
    {
        PrefsStore::CommitGroup group(&store);
        store.setInt("skinSelectedKey", 4);
        // True here means that the flush was accepted, not that it was saved. The group's end has
        // no return value, so the log and hasStagedWrites are where the failure shows.
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(log_.str(), "") << "the commit waits for the group's end";
    }
    EXPECT_NE(log_.str().find("could not save 1 change"), std::string::npos) << log_.str();
    EXPECT_TRUE(store.hasStagedWrites());
    fs::remove(blocker);
    // The same store recovers without being reopened: this flush has to create the folder and the
    // file, then save the write it kept.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(PrefsStore(blocked, log_).getInt("skinSelectedKey"), 4);
}

TEST_F(PrefsStoreTest, EntriesAreSortedByKeyWithTheirKindsAndTexts) {
    auto store = open();
    store->setString("c", "x");
    store->setInt("b", -2);
    store->setFloat("a", 0.1f);
    // Upper-case "B" sorts before "a" because keys are ordered by character code, 66 before 97,
    // not alphabetically.
    store->setFloat("B", 1e20f);
    const std::vector<PrefsStore::Entry> expected = {
        {"B", PrefsStore::Kind::Float, "1e+20"},
        {"a", PrefsStore::Kind::Float, "0.1"},
        {"b", PrefsStore::Kind::Int, "-2"},
        {"c", PrefsStore::Kind::Text, "x"},
    };
    EXPECT_EQ(store->entries(), expected);
}

TEST_F(PrefsStoreTest, TheDefaultFolderIsTheUsersPreferenceFolder) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The pointer itself is used
    // later only to tell an unset variable from an empty one.
    const std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
    const fs::path found = PrefsStore::defaultDataDir();
    // The environment belongs to the whole process, so it is restored before the checks; an unset
    // variable has to be removed again, as an empty one is not the same.
    if (previous)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(found, temp_.path() / "Lollimere" / "Lollimere");
    // Asking for the folder also creates it, so the caller can use the path at once.
    EXPECT_TRUE(fs::is_directory(found));
}

// ---- surviving a killed process ----

TEST_F(PrefsStoreTest, AFlushedValueSurvivesTheProcessBeingKilledAndAnUnflushedOneDoesNot) {
    {
        auto store = open();
        store->setInt("changedLater", 1);
    }
    // The block runs in a child process. SIGKILL cannot be caught and runs no destructor, so the
    // save on closing cannot happen and the flushed values alone can be in the file.
    EXPECT_EXIT(
        {
            PrefsStore store(dir());
            store.setInt("flushed", 42);
            store.setString("flushedText", "True");
            store.flush();
            store.setInt("notFlushed", 7);
            store.setInt("changedLater", 2);
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    auto store = open();
    EXPECT_EQ(store->getInt("flushed"), 42);
    EXPECT_EQ(store->getString("flushedText"), "True");
    EXPECT_FALSE(store->hasKey("notFlushed"));
    // The child set this to 2 after its last flush, so the 1 saved earlier must still stand.
    EXPECT_EQ(store->getInt("changedLater"), 1);
    EXPECT_EQ(log_.str(), "");
}

TEST_F(PrefsStoreTest, ACommitCutShortByAKillIsRolledBackNotTakenForDamage) {
    {
        auto store = open();
        store->setInt("wallet", 100);
    }
    // A cache of 5 pages cannot hold 2000 rows of 500 characters, about 1 MB, so SQLite must write
    // changed pages to the file before any commit. The old pages are then in the journal,
    // including the one with the wallet row.
    EXPECT_EXIT(
        {
            // Another writer dies in the middle of a large transaction, after SQLite has started
            // writing pages into the file itself.
            sqlite3* db = nullptr;
            sqlite3_open(file().c_str(), &db);
            sqlite3_exec(db, "PRAGMA cache_size = 5; BEGIN; UPDATE prefs SET value = 0 WHERE key = 'wallet';",
                         nullptr, nullptr, nullptr);
            for (int i = 0; i < 2000; ++i) {
                const std::string sql = "INSERT INTO prefs VALUES ('junk" + std::to_string(i) + "', 'text', '" +
                                        std::string(500, 'j') + "')";
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Proves that the kill came during the transaction; without a journal the checks on the wallet
    // would pass without testing a rollback.
    ASSERT_TRUE(fs::exists(dir() / "prefs.sqlite-journal")) << "the kill should leave a journal to roll back";

    auto store = open();
    EXPECT_EQ(store->getInt("wallet"), 100);
    // A single entry shows that the junk rows are gone too, not just that the wallet was restored.
    EXPECT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(log_.str(), "");
    EXPECT_TRUE(asideFiles().empty());
}

// ---- broken files ----

struct BrokenCase {
    const char* name;
    // A function, so that the bytes are made when the test runs; two of the cases build real
    // stores, which is too much work for registering the tests.
    std::function<std::string()> bytes;
};

// GoogleTest calls this to print a parameter in its messages; without it, it would dump the raw
// bytes of the struct.
void PrintTo(const BrokenCase& tested, std::ostream* os) { *os << tested.name; }

// Adds the parameter to the usual fixture, so each kind of damage runs with its own folder and
// log.
class BrokenStoreTest : public PrefsStoreTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenStoreTest, IsMovedAsideReportedAndReplacedByDefaults) {
    const std::string original = GetParam().bytes();
    // No store has been opened yet, so the folder does not exist, and writeBytes would silently
    // write nothing.
    fs::create_directories(dir());
    writeBytes(file(), original);
    log_.str("");

    {
        auto store = open();
        EXPECT_TRUE(store->entries().empty());
        EXPECT_EQ(store->getInt("worldNumberKey", 0), 0);
        EXPECT_EQ(store->getString("soundFlagKey", "true"), "true");
        // After moving the damaged file away the store must work normally, with a new file in its
        // place that takes this write.
        store->setInt("worldNumberKey", 2);
        EXPECT_TRUE(store->flush());
    }

    const std::vector<fs::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The name ends in eight digits, a hyphen and six digits, then optionally a hyphen and a
    // further number.
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                 std::regex(R"(prefs\.sqlite\.broken-\d{8}-\d{6}(-\d+)?)")))
        << aside[0];
    EXPECT_EQ(readBytes(aside[0]), original) << "the broken file must be kept as it was";

    const std::string message = log_.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The space after the path matters: the name of the moved file begins with the same path but
    // goes on with ".broken-", so it cannot satisfy this check by itself.
    EXPECT_NE(message.find(file().string() + " "), std::string::npos) << message;
    EXPECT_NE(message.find(aside[0].string()), std::string::npos) << message;

    log_.str("");
    // The new file must open without a second report, or each start would move another file aside.
    EXPECT_EQ(open()->getInt("worldNumberKey"), 2);
    EXPECT_EQ(log_.str(), "");
}

// The cases fail at different depths: bytes that are no database, a file that ends inside SQLite's
// 100-byte header, one that begins well but lacks its later pages, and a sound database whose
// prefs table has the wrong columns.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenStoreTest,
    ::testing::Values(
        BrokenCase{"Garbage",
                   [] {
                       std::string bytes;
                       // A fixed formula rather than random bytes, so a failure can be repeated;
                       // the sequence starts 13, 151, 38.
                       for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
                       return bytes;
                   }},
        BrokenCase{"HeaderOnly",
                   [] { return realStoreBytes(3, 10).substr(0, 60); }},
        BrokenCase{"TruncatedToHalf",
                   [] {
                       // 400 texts of 300 characters are 120,000 bytes of data, spread over many
                       // pages, so the half that is kept has a whole header and refers to pages
                       // that no longer exist.
                       const std::string whole = realStoreBytes(400, 300);
                       return whole.substr(0, whole.size() / 2);
                   }},
        BrokenCase{"ForeignTableLayout",
                   [] {
                       TempDir scratch;
                       runSql(scratch.path() / "other.sqlite", "CREATE TABLE prefs (name TEXT); INSERT INTO prefs VALUES ('x');");
                       return readBytes(scratch.path() / "other.sqlite");
                   }}),
    [](const ::testing::TestParamInfo<BrokenCase>& tested) { return std::string(tested.param.name); });

TEST_F(PrefsStoreTest, TwoBrokenFilesInARowAreBothKept) {
    fs::create_directories(dir());
    writeBytes(file(), std::string(3000, 'A'));
    open();
    writeBytes(file(), std::string(3000, 'B'));
    // Both files can be moved aside within the same second, so the time in the name is not enough
    // to keep the second from replacing the first.
    open();

    // The folder is listed in no fixed order, so the contents are compared as a set. A lost or
    // overwritten file would leave one element instead of two.
    std::set<std::string> contents;
    for (const fs::path& aside : asideFiles()) contents.insert(readBytes(aside));
    EXPECT_EQ(contents, (std::set<std::string>{std::string(3000, 'A'), std::string(3000, 'B')}));
}

TEST_F(PrefsStoreTest, RowsWhoseValueDoesNotFitTheirKindAreReportedAndLeftInTheFile) {
    // Creates the file and its table, so that rows can be inserted from outside.
    open()->setInt("good", 1);
    // 1099511627776 is 2 to the power 40, beyond the range of int, and 'abc' is no number at all
    // although its row says int.
    runSql(file(),
           "INSERT INTO prefs VALUES ('tooBig', 'int', 1099511627776);"
           "INSERT INTO prefs VALUES ('word', 'int', 'abc');");
    {
        auto store = open();
        EXPECT_FALSE(store->hasKey("tooBig"));
        EXPECT_EQ(store->getInt("word", 5), 5);
        EXPECT_EQ(store->entries().size(), 1u);
        const std::string message = log_.str();
        EXPECT_NE(message.find("\"tooBig\""), std::string::npos) << message;
        EXPECT_NE(message.find("\"word\""), std::string::npos) << message;
        // Saved when the store closes. The commit must change this key alone; rewriting the table
        // from memory would drop the two rows that were not loaded.
        store->setInt("other", 2);
    }
    EXPECT_EQ(countRows(file(), "key IN ('tooBig', 'word')"), 2);
    EXPECT_TRUE(asideFiles().empty());
}

// ---- write failures ----

TEST_F(PrefsStoreTest, AFolderThatCannotBeCreatedKeepsWritesStagedUntilItCan) {
    const fs::path blocker = temp_.path() / "blocker";
    writeBytes(blocker, "a file where the folder should be");
    const fs::path blocked = blocker / "data";

    PrefsStore store(blocked, log_);
    // The constructor must report the problem and go on, leaving a store that works from memory,
    // rather than throw.
    EXPECT_NE(log_.str().find((blocked / "prefs.sqlite").string()), std::string::npos) << log_.str();
    store.setInt("hatSelectedKey", 3);
    EXPECT_EQ(store.getInt("hatSelectedKey"), 3);

    log_.str("");
    // Outside a commit group the failure comes straight back to the caller, and the write stays
    // staged for another try.
    EXPECT_FALSE(store.flush());
    EXPECT_NE(log_.str().find("could not save 1 change"), std::string::npos) << log_.str();
    EXPECT_TRUE(store.hasStagedWrites());
    EXPECT_EQ(store.getInt("hatSelectedKey"), 3);

    fs::remove(blocker);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.hasStagedWrites());
    EXPECT_EQ(PrefsStore(blocked, log_).getInt("hatSelectedKey"), 3);
}

// Runs `check` in a child process that cannot write to the data folder: the folder is made read-only,
// and when the tests run as root (who may write anywhere) the child also gives up root.
void expectInReadOnlyFolder(const fs::path& folder, const std::function<std::string()>& check) {
    // mkdtemp makes its folder with access for the owner alone, so a child that has given up root
    // could not even enter it without this.
    fs::permissions(folder.parent_path(), fs::perms(0755));
    // Reading and entering stay allowed but creating files does not, which also rules out the
    // journal SQLite needs for a commit.
    fs::permissions(folder, fs::perms(0555));
    // The groups and the group id are given up before the user id, because after setuid the
    // process no longer has the right to change them. If any step fails, the child exits with an
    // error rather than run the check with root's rights.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                exitWith("cannot give up root to test a read-only folder\n");
            exitWith(check());
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(folder, fs::perms(0755));
}

TEST_F(PrefsStoreTest, AReadOnlyFolderWithAStoreKeepsItsValuesAndDoesNotCrash) {
    open()->setInt("kept", 1);
    const std::string before = readBytes(file());

    expectInReadOnlyFolder(dir(), [this] {
        std::string failures;
        // Declared outside the inner scope, as the message written while the store closes is
        // checked after the store is gone.
        std::ostringstream log;
        {
            PrefsStore store(dir(), log);
            if (store.getInt("kept") != 1) failures += "the saved value was not read\n";
            store.setInt("kept", 2);
            store.setString("new", "True");
            if (store.flush()) failures += "flush reported success\n";
            if (store.getInt("kept") != 2 || store.getString("new") != "True") failures += "memory lost a write\n";
            if (!store.hasStagedWrites()) failures += "the writes were not kept staged\n";
            // Both writes, "kept" and "new", are counted in one message.
            if (log.str().find("could not save 2 changes") == std::string::npos) failures += "no message\n";
        }
        // Closing tries to save once more. When that fails too, nothing can keep the writes any
        // longer, and the message has to say so.
        if (log.str().find("they are lost") == std::string::npos) failures += "closing gave no message\n";
        // An empty result means success to exitWith, so the log is added only when there is
        // already a failure to explain.
        return failures + (failures.empty() ? "" : log.str());
    });

    EXPECT_EQ(readBytes(file()), before);
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(PrefsStoreTest, AReadOnlyFolderWithoutAStoreStartsFromDefaultsAndDoesNotCrash) {
    fs::create_directories(dir());
    expectInReadOnlyFolder(dir(), [this] {
        std::string failures;
        std::ostringstream log;
        PrefsStore store(dir(), log);
        // With no file to read and no right to create one, opening itself fails, unlike in the
        // test with an existing store, where reading still works.
        if (log.str().find("cannot open " + file().string()) == std::string::npos) failures += "no message at open\n";
        if (store.getString("firstTimeAppOpenKey", "true") != "true") failures += "no default\n";
        store.setString("firstTimeAppOpenKey", "False");
        if (store.flush()) failures += "flush reported success\n";
        if (store.getString("firstTimeAppOpenKey") != "False") failures += "memory lost the write\n";
        return failures + (failures.empty() ? "" : log.str());
    });
    EXPECT_FALSE(fs::exists(file()));
}

// Stages two writes, fails to flush them with files limited to 64 KiB (as on a full disk), checks that
// none of it reached the file, then flushes again without the limit. Returns what went wrong.
// `background`: the flush is made on the store's own thread, and its failure found when the
// commits are turned off.
std::string flushOnAFullDiskThenRetry(const fs::path& dir, bool background) {
    std::string failures;
    std::ostringstream log;
    PrefsStore store(dir, log);
    store.backgroundCommits(background);
    store.setInt("coins", 1);  // committed first, so a flush without one transaction would keep it
    // 1,048,576 characters, far above the limit of 65,536 bytes, so this value cannot fit however
    // the pages are laid out.
    store.setString("story", std::string(1 << 20, 'x'));

    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, as it does on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard limit stays, since an unprivileged process could
    // not raise it again for the retry.
    const rlimit full{64 * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    if (background) {
        if (!store.flush()) failures += "a flush handed to the store's thread did not return at once\n";
        // Turning the commits off waits for the store's thread, so after this line the failure has
        // been logged and the writes are staged again.
        store.backgroundCommits(false);
    } else if (store.flush()) {
        failures += "flush on a full disk reported success\n";
    }
    setrlimit(RLIMIT_FSIZE, &limit);

    if (log.str().find("could not save 2 changes") == std::string::npos) failures += "no message\n";
    if (!store.hasStagedWrites()) failures += "the writes were not kept staged\n";
    {
        std::ostringstream otherLog;
        // A second store with its own log looks at the file, so a damaged file would show in
        // otherLog without mixing with the expected failure message.
        PrefsStore other(dir, otherLog);
        if (other.hasKey("coins") || other.hasKey("story")) failures += "part of the flush was saved\n";
        if (other.getInt("kept") != 1) failures += "the file lost a saved value\n";
        if (!otherLog.str().empty()) failures += "the file was damaged: " + otherLog.str();
    }
    if (!store.flush()) failures += "the retry failed\n";
    return failures + (failures.empty() ? "" : log.str());
}

TEST_F(PrefsStoreTest, AFullDiskFailsTheWholeFlushAndALaterFlushSavesIt) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "committed on the store's thread" : "committed at once");
        // Starts the second round without the values saved by the first, which would otherwise
        // make its checks pass by themselves.
        fs::remove_all(dir());
        open()->setInt("kept", 1);
        // Exiting without the destructor: only the retried flush can have saved the values.
        EXPECT_EXIT(exitWith(flushOnAFullDiskThenRetry(dir(), background)), ::testing::ExitedWithCode(0), "");

        auto store = open();
        EXPECT_EQ(store->getInt("kept"), 1);
        EXPECT_EQ(store->getInt("coins"), 1);
        EXPECT_EQ(store->getString("story").size(), std::size_t{1} << 20);
        EXPECT_EQ(log_.str(), "");
    }
}

// On the store's thread a later flush can reach the file while an earlier one failed: the failed
// one's writes are kept only where nothing newer was saved, so a key never goes back to an older
// value. Run in a child: the file size limit is the process's.
std::string aFailedFlushGoesBackUnderALaterSavedOne(const fs::path& dir) {
    std::string failures;
    std::ostringstream log;
    PrefsStore store(dir, log);
    store.backgroundCommits(true);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{64 * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    store.setInt("coins", 1);
    store.setString("story", std::string(1 << 20, 'x'));  // too big: this flush fails
    // The result is not checked, because on the store's thread it does not tell whether the commit
    // succeeds.
    store.flush();
    store.setInt("coins", 2);  // small: this one fits, whichever way the two meet
    store.flush();
    // Waits for both flushes to end while the limit still holds; raising it earlier could let the
    // big write succeed and leave nothing to test.
    store.backgroundCommits(false);
    setrlimit(RLIMIT_FSIZE, &limit);
    // Saves what was put back from the failed flush. That should be the story without coins = 1,
    // because the later flush has already saved coins = 2.
    if (!store.flush()) failures += "the retry failed\n";
    {
        std::ostringstream otherLog;
        PrefsStore other(dir, otherLog);
        // A result of 1 would mean that the failed flush was put back whole and then written over
        // the newer value.
        if (other.getInt("coins") != 2) failures += "coins went back to " + std::to_string(other.getInt("coins")) + "\n";
        if (other.getString("story").size() != std::size_t{1} << 20) failures += "the failed write was lost\n";
    }
    return failures + (failures.empty() ? "" : log.str());
}

TEST_F(PrefsStoreTest, AFailedCommitOnTheStoresThreadNeverUndoesALaterOne) {
    EXPECT_EXIT(exitWith(aFailedFlushGoesBackUnderALaterSavedOne(dir())), ::testing::ExitedWithCode(0), "");
}

// A window's session commits on the store's own thread: a flush returns at once, the
// transactions reach the file whole and in the order of the flushes, and a kill (discarding what
// is staged) or the store's end first waits for those under way.
TEST_F(PrefsStoreTest, CommitsOnTheStoresThreadReachTheFileInOrderAndWhole) {
    {
        auto store = open();
        store->backgroundCommits(true);
        const int before = store->commitCount();
        for (int i = 1; i <= 20; ++i) {
            // The two keys change together, the first being ten times the second, so 200 and 20 at
            // the end belong to the same last flush.
            store->setInt("totalCoinCountSGKey", i * 10);
            store->setInt("hatSelectedKey", i);
            EXPECT_TRUE(store->flush());
        }
        store->setInt("worldNumberKey", 2);  // staged, not flushed: saved when the store closes
        // Waits for the commits under way but does not flush by itself: worldNumberKey stays
        // staged, and the count on the next line is final.
        store->backgroundCommits(false);
        // One commit for each of the 20 flushes, so flushes waiting for the thread are not merged
        // into one.
        EXPECT_EQ(store->commitCount(), before + 20);
        EXPECT_TRUE(store->hasStagedWrites());
        auto other = open();
        EXPECT_EQ(other->getInt("totalCoinCountSGKey"), 200);
        EXPECT_EQ(other->getInt("hatSelectedKey"), 20);
        EXPECT_FALSE(other->hasKey("worldNumberKey"));
    }
    EXPECT_EQ(open()->getInt("worldNumberKey"), 2);
    {
        auto store = open();
        store->backgroundCommits(true);
        store->setInt("maskSelectedKey", 3);
        EXPECT_TRUE(store->flush());
        store->setInt("maskSelectedKey", 4);
        // The write of 3 was already handed to the thread and must be finished, while 4 was merely
        // staged and is dropped, so closing the store has nothing left to save.
        store->discardStaged();  // the kill: the flushed value is in the file, the later one is not
        EXPECT_EQ(open()->getInt("maskSelectedKey"), 3);
    }
    EXPECT_EQ(log_.str(), "");
}

}  // namespace
