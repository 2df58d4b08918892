#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace lm {

// The saved state: typed key-value preferences kept in an SQLite file, prefs.sqlite in the data folder.
//
// Everything is read into memory when the store opens, and reads are answered from memory. Writes change
// memory at once and are staged; flush() commits everything staged in one transaction, and the destructor
// flushes. A store file that cannot be opened or fails its integrity check is moved aside with a time
// stamp (never overwritten) and the store starts empty. A failed commit keeps the writes staged so that
// a later flush can retry. Problems are reported one line each on the log stream.
//
// The game calls it from its main thread only. A window's session has its commits made on a thread
// of the store's own (backgroundCommits): a commit waits for the disk, which a frame must not.
class PrefsStore {
public:
    enum class Kind { Int, Float, Text };

    struct Entry {
        std::string key;
        Kind kind = Kind::Text;
        std::string value;  // the value as text (floats in their shortest form that reads back exactly)
        bool operator==(const Entry&) const = default;
    };

    static constexpr std::string_view kFileName = "prefs.sqlite";

    // The user's preference folder (created if needed).
    static std::filesystem::path defaultDataDir();

    // Opens or creates dataDir/prefs.sqlite, creating the folder. The log stream receives the store's
    // messages and must outlive the store.
    explicit PrefsStore(std::filesystem::path dataDir, std::ostream& log = std::cerr);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A key that is absent answers the default. A value of the other numeric kind is read as its
    // number (an int read as a float, a float holding a whole number in range read as an int); a
    // number read as text answers its text form. What cannot be read as the kind asked for (a text
    // read as a number, 2.5 or NaN read as an int) answers the default and is reported on the log,
    // once per key; the stored value stays as it is until the game writes the key.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string_view def = "") const;
    bool hasKey(std::string_view key) const;

    // One line on the log about a stored value ("prefs: \"key\" ..."), once per key per session, for
    // the readers that find a value they cannot use as it stands.
    void report(std::string_view key, std::string_view message) const;

    // Creates or replaces the value (whatever kind it had before).
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Commits every staged write in one transaction. When that fails the reason goes to the log, the
    // writes stay staged for the next flush, and the result is false. While a CommitGroup is open the
    // commit waits for the group's end (and the result is true).
    bool flush();

    // The flushes made while a group is open go to the file as one transaction when the last open
    // group ends: several operations of one step of a frame that each write and flush (the start-up
    // routines each writing back a saved choice) cost one commit, not one each, and all is durable
    // before the frame goes on. A commit that fails then is reported and kept staged as any failed
    // flush. Groups nest; a group on no store does nothing.
    class CommitGroup {
    public:
        explicit CommitGroup(PrefsStore* store);
        ~CommitGroup();
        CommitGroup(const CommitGroup&) = delete;
        CommitGroup& operator=(const CommitGroup&) = delete;

    private:
        PrefsStore* store_;
    };
    bool hasStagedWrites() const { return clearAllStaged_ || !staged_.empty(); }
    // With background commits on, a flush hands what is staged to the store's own thread as one
    // transaction, in the order of the flushes, and returns at once (true); the frame does not
    // wait for the disk. A commit that fails there is reported at the next flush (or when they are
    // turned off) and its writes are staged again, under anything written since. Turning them off,
    // discarding what is staged and closing the store first wait for the commits under way, so
    // everything flushed before is in the file or staged again.
    void backgroundCommits(bool on);
    // Transactions committed so far: a change that must survive a kill whole (a payment and what it
    // bought) goes in one of them. With background commits on, those made by the store's thread are
    // counted when their result is taken in (at the next flush or when they are turned off).
    int commitCount() const { return commitCount_; }
    // Drops every write staged since the last commit, as a process killed now would: the file
    // keeps what was last committed. The values in memory stay as they are.
    void discardStaged();

    std::optional<Entry> entry(std::string_view key) const;
    std::vector<Entry> entries() const;  // sorted by key

    const std::filesystem::path& filePath() const { return file_; }

    static std::string_view kindName(Kind kind);
    static std::optional<Kind> kindFromName(std::string_view name);
    static std::string formatFloat(float value);

private:
    // The alternative's index is the Kind.
    using Value = std::variant<int, float, std::string>;
    enum class OpenResult { Ready, Busy, Failed };
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };

    template <class T>
    const T* find(std::string_view key) const;
    void stage(std::string_view key, Value value);

    OpenResult openDatabase(bool loadValues, std::string& reason);
    OpenResult attemptOpen(bool loadValues, bool& broken, std::string& reason);
    bool moveAside(const std::string& reason, std::string& failure);
    std::string loadValues(sqlite3* db);
    using Staged = std::map<std::string, std::optional<Value>, std::less<>>;  // nullopt: delete the key
    static std::string writeStaged(sqlite3* db, const Staged& staged, bool clearAll);
    bool commit(bool closing);
    struct Background;
    // Waits for the commits under way on the store's thread and takes in their results: counted,
    // or reported and staged again.
    void finishBackground();
    void takeBackgroundResults();
    static Entry toEntry(const std::string& key, const Value& value);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::ostream& log_;
    std::unique_ptr<sqlite3, DbCloser> db_;
    // Set when the file could not be read at start for a passing reason (another program holding it):
    // memory then holds defaults, so writing would overwrite saved values that were never loaded.
    bool readOnlySession_ = false;
    std::map<std::string, Value, std::less<>> values_;
    mutable std::set<std::string, std::less<>> reported_;
    Staged staged_;
    int commitCount_ = 0;
    int openGroups_ = 0;
    bool flushAsked_ = false;  // a flush came while a group was open
    std::unique_ptr<Background> background_;  // the commits' own thread, while on
    bool clearAllStaged_ = false;                                       // delete every row before the rest
};

}  // namespace lm
