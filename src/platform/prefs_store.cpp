/*
 * Keeps typed preference values in memory and mirrors them to one SQLite table. Reads are answered
 * from values_; a write changes values_ at once and also lands in staged_, where a value means
 * "write this row" and an empty optional means "delete it". A flush turns the staged changes into
 * a single transaction, run either directly or on the background thread, and a failed transaction
 * leaves its changes staged for another try. Opening checks the file first: a damaged one is moved
 * aside and replaced, while a busy one is left alone and the session saves nothing.
 */
#include "platform/prefs_store.h"

#include "platform/printable.h"

#include <SDL.h>
#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace lm {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The value column has no declared type, so SQLite stores what is bound without converting it: the
// text "12" stays a text and does not become an integer. The column also has to accept NULL,
// because that is how a NaN arrives. The kind names in the CHECK must match those kindName
// returns, or inserts fail.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'text')),"
    " value)";

// Waiting this long for another program (the command-line tool) to finish its commit.
constexpr int kBusyTimeoutMs = 1000;

// Extended result codes carry the primary code in their low byte, so the mask makes variants count
// too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
bool isBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// On failure the returned Statement is empty and rc holds the SQLite code, so callers may test
// either one.
Statement prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

// SQLite's message for the last failure, with the system's reason when there is one.
std::string errorText(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    if (const int err = sqlite3_system_errno(db); err != 0) text += std::string(": ") + std::strerror(err);
    return text;
}

// Runs a statement that returns no rows; on failure returns the reason.
std::string exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return {};
    return errorText(db);
}

// Local time as fifteen characters without spaces or colons, fit for a file name. Two calls within
// one second give the same text, so moveAside adds a counter when a name is taken.
std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Looks at the link itself rather than its target, so a dangling symbolic link still counts as
// existing. A lookup that fails counts as absent, since the error code is dropped.
bool pathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The files SQLite keeps beside a database while it writes; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

// sqlite3_close refuses to close a connection that still has unfinalized statements, so each
// Statement must be gone before its connection is.
void PrefsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close(db); }

// Returns the folder without a trailing separator. SDL allocates the string, so it is freed once
// the path has copied it. When SDL has no folder to offer, the current directory is used, and that
// path is empty if it cannot be read either.
std::filesystem::path PrefsStore::defaultDataDir() {
    char* pref = SDL_GetPrefPath("Lollimere", "Lollimere");
    if (!pref) {
        std::error_code ec;
        std::filesystem::path here = std::filesystem::current_path(ec);
        std::cerr << "prefs: no preference folder available (" << SDL_GetError() << "); using "
                  << here.string() << '\n';
        return here;
    }
    std::filesystem::path dir(pref);
    SDL_free(pref);
    if (!dir.has_filename()) dir = dir.parent_path();  // SDL ends the path with a separator
    return dir;
}

// file_ is built from dir_, so dir_ has to be initialised first. A failed open leaves db_ null and
// commit opens again later; a busy one sets readOnlySession_, because writing over values that
// were never read could destroy them.
PrefsStore::PrefsStore(std::filesystem::path dataDir, std::ostream& log)
    : dir_(std::move(dataDir)), file_(dir_ / kFileName), log_(log) {
    std::string reason;
    const OpenResult result = openDatabase(true, reason);
    if (result == OpenResult::Ready) return;
    if (result == OpenResult::Busy) {
        readOnlySession_ = true;
        log_ << "prefs: " << file_.string() << " could not be read (" << reason
             << "); starting from defaults and saving nothing this session\n";
    } else {
        log_ << "prefs: cannot open " << file_.string() << " (" << reason
             << "); starting from defaults, changes are kept in memory until they can be saved\n";
    }
}

// The store's own thread for commits: flushes queue their transactions here in order, and the
// thread writes them one after another on the store's connection, which the main thread leaves
// alone while a transaction is queued or being written.
struct PrefsStore::Background {
    // db is a borrowed pointer: the connection must stay open until the transaction has been
    // written. staged is owned, so the main thread can go on staging without touching it.
    struct Transaction {
        sqlite3* db = nullptr;
        Staged staged;
        bool clearAll = false;
        std::string failure;  // after writing: empty when committed
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Transaction> queued;
    std::vector<Transaction> written;
    // writing covers the gap in which a transaction has left queued but is not yet in written;
    // without it waitIdle could return while the connection is in use.
    bool writing = false, stop = false;
    // Declared last because the thread starts in the constructor and uses the mutex, conditions
    // and queues at once; members are initialised in declaration order.
    std::thread thread;

    Background() : thread([this] { run(); }) {}
    // stop does not drop queued work: run only returns once the queue is empty, so join waits
    // until the remaining transactions have been written.
    ~Background() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queued.empty(); });
            if (queued.empty()) return;
            Transaction t = std::move(queued.front());
            queued.pop_front();
            writing = true;
            // The lock is released for the disk work, so a flush can queue more while a commit is
            // in progress. The result is recorded under the lock again, before idle waiters are
            // woken.
            lock.unlock();
            t.failure = writeStaged(t.db, t.staged, t.clearAll);
            lock.lock();
            writing = false;
            written.push_back(std::move(t));
            idle.notify_all();
        }
    }
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return queued.empty() && !writing; });
    }
};

// The order matters. Collecting results first puts failed background writes back into staged_,
// then the thread is joined, and only then does the last commit use the connection directly and
// try those writes once more.
PrefsStore::~PrefsStore() {
    finishBackground();
    background_.reset();
    commit(true);
}

// Turning it on has an effect only with an open database in a session that may save; otherwise
// commits stay direct. Turning it off waits for the queued transactions and takes their results
// before the thread goes.
void PrefsStore::backgroundCommits(bool on) {
    if (!on) {
        finishBackground();
        background_.reset();
    } else if (!background_ && db_ && !readOnlySession_) {
        background_ = std::make_unique<Background>();
    }
}

void PrefsStore::finishBackground() {
    if (!background_) return;
    background_->waitIdle();
    takeBackgroundResults();
}

// Needs background_ to be set. Merges the outcome of finished transactions back into the staged
// state. Example: transaction 1 sets a=1 and fails, transaction 2 sets a=2 and commits. Going
// backwards, a enters newer first, so the failed a=1 is not staged again and cannot overwrite the
// 2 in the file.
void PrefsStore::takeBackgroundResults() {
    std::vector<Background::Transaction> written;
    {
        // The lock is held just for the swap, so logging and merging do not hold up the writing
        // thread.
        std::lock_guard<std::mutex> lock(background_->mutex);
        written.swap(background_->written);
    }
    // Newest first, so that a failed transaction's writes go back under everything newer: what is
    // staged now, later transactions (committed or failed) and a clearing made since.
    bool cleared = clearAllStaged_;
    std::set<std::string, std::less<>> newer;  // keys a later transaction has committed
    for (auto t = written.rbegin(); t != written.rend(); ++t) {
        if (t->failure.empty()) {
            ++commitCount_;
            // The oldest transaction has nothing before it that its keys could shield, so they are
            // not recorded. After a clearing they are not needed either, since older writes are
            // skipped altogether.
            if (!cleared && t != written.rend() - 1)
                for (const auto& entry : t->staged) newer.insert(entry.first);
            cleared = cleared || t->clearAll;
            continue;
        }
        log_ << "prefs: could not save " << t->staged.size() << (t->staged.size() == 1 ? " change" : " changes")
             << (t->clearAll ? " and a clearing" : "") << " to " << file_.string() << " (" << t->failure
             << "); they are kept and saved at the next flush\n";
        // A later clearing wipes whatever this transaction would have written, so its changes are
        // dropped instead of being staged again.
        if (cleared) continue;
        // emplace leaves an existing entry alone, so a key staged since, or put back from a newer
        // failed transaction, keeps its newer value.
        for (auto& [key, value] : t->staged)
            if (!newer.count(key)) staged_.emplace(key, std::move(value));
        if (!t->clearAll) continue;
        // The clearing runs again at the next flush: the keys later transactions committed are
        // written again after it, with the values they hold now.
        clearAllStaged_ = cleared = true;
        // A key that is no longer in values_ is staged as a deletion.
        for (const std::string& key : newer) {
            const auto held = values_.find(key);
            staged_.emplace(key, held == values_.end() ? std::nullopt : std::optional<Value>(held->second));
        }
    }
}

// ---- reads ----

template <class T>
const T* PrefsStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

// A float is accepted when it is whole and fits an int: 3.0 reads as 3, while 2.5 gives def and a
// report. The upper bound is exclusive because 2147483648 is one past INT_MAX, and INT_MAX itself
// has no exact float. A missing key gives def without a report.
int PrefsStore::getInt(std::string_view key, int def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (const int* i = std::get_if<int>(&it->second)) return *i;
    if (const float* f = std::get_if<float>(&it->second)) {
        if (std::isfinite(*f) && std::trunc(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f)
            return static_cast<int>(*f);
        report(key, "holds the float " + formatFloat(*f) + ", not a whole number in range; reading it as " +
                        std::to_string(def));
        return def;
    }
    report(key, "holds a text, not a number; reading it as " + std::to_string(def));
    return def;
}

// An int is converted, which rounds beyond 24 bits: 16777217 reads as 16777216.
float PrefsStore::getFloat(std::string_view key, float def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    report(key, "holds a text, not a number; reading it as " + formatFloat(def));
    return def;
}

// Numbers are turned into their text form instead of being reported, so the int 5 reads as "5".
std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    if (const std::string* text = std::get_if<std::string>(&it->second)) return *text;
    return toEntry(it->first, it->second).value;
}

// Logs once per key for the life of the store, whatever the message, so a value read every frame
// does not flood the log.
void PrefsStore::report(std::string_view key, std::string_view message) const {
    if (reported_.find(key) != reported_.end()) return;
    reported_.emplace(key);
    log_ << "prefs: \"" << printable(key) << "\" in " << file_.string() << " " << printable(message) << '\n';
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// ---- writes ----

void PrefsStore::stage(std::string_view key, Value value) {
    // Once a key is staged it is always overwritten, even by the value the file holds. With 3 in
    // the file, setting 4 and then 3 leaves 3 staged, and one harmless write follows. The
    // comparison above includes the type, so int 1 over float 1.0 is staged, as is a NaN, which
    // never equals itself.
    auto staged = staged_.find(key);
    const auto held = values_.find(key);
    if (staged == staged_.end()) {
        // Writing back the value the file already holds changes nothing, so it costs no commit:
        // the screens that write their saved choices again at start then save nothing.
        if (!clearAllStaged_ && held != values_.end() && held->second == value) return;
        staged = staged_.emplace(std::string(key), std::nullopt).first;
    }
    staged->second = value;
    if (held == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        held->second = std::move(value);
}

void PrefsStore::setInt(std::string_view key, int value) { stage(key, Value(std::in_place_type<int>, value)); }

void PrefsStore::setFloat(std::string_view key, float value) {
    stage(key, Value(std::in_place_type<float>, value));
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    stage(key, Value(std::in_place_type<std::string>, value));
}

// The deletion is staged even when values_ lacks the key, because the file may hold a row that
// loading ignored.
void PrefsStore::deleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
    auto staged = staged_.find(key);
    if (staged == staged_.end())
        staged_.emplace(std::string(key), std::nullopt);
    else
        staged->second.reset();
}

// Earlier staged changes are dropped since the clearing would undo them. Values set afterwards
// survive, because writeStaged empties the table before it writes the staged rows.
void PrefsStore::deleteAll() {
    values_.clear();
    staged_.clear();
    clearAllStaged_ = true;
}

// ---- listing ----

std::string_view PrefsStore::kindName(Kind kind) {
    switch (kind) {
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::Text: return "text";
    }
    return "text";
}

// The match is exact, including case; any other name gives nullopt, and loadValues then ignores
// the row.
std::optional<PrefsStore::Kind> PrefsStore::kindFromName(std::string_view name) {
    for (Kind kind : {Kind::Int, Kind::Float, Kind::Text})
        if (kindName(kind) == name) return kind;
    return std::nullopt;
}

// to_chars writes no terminating zero, so the end comes from result.ptr. The text reads back as
// the same float: 0.1f gives "0.1".
std::string PrefsStore::formatFloat(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);  // shortest exact form
    return std::string(text, result.ptr);
}

// The cast from index() to Kind requires the enumerators to stand in the same order as the
// alternatives of Value. writeStaged relies on the same match.
PrefsStore::Entry PrefsStore::toEntry(const std::string& key, const Value& value) {
    Entry entry{key, static_cast<Kind>(value.index()), {}};
    if (const int* i = std::get_if<int>(&value))
        entry.value = std::to_string(*i);
    else if (const float* f = std::get_if<float>(&value))
        entry.value = formatFloat(*f);
    else
        entry.value = std::get<std::string>(value);
    return entry;
}

std::optional<PrefsStore::Entry> PrefsStore::entry(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return toEntry(it->first, it->second);
}

std::vector<PrefsStore::Entry> PrefsStore::entries() const {
    std::vector<Entry> list;
    list.reserve(values_.size());
    for (const auto& [key, value] : values_) list.push_back(toEntry(key, value));
    return list;
}

// ---- opening ----

PrefsStore::OpenResult PrefsStore::openDatabase(bool loadValues, std::string& reason) {
    // A broken file is moved aside and the open tried once more on a fresh file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool broken = false;
        const OpenResult result = attemptOpen(loadValues, broken, reason);
        if (!broken) return result;
        std::string failure;
        if (!moveAside(reason, failure)) {
            reason += "; it could not be moved aside (" + failure + ") and is left as it is";
            return OpenResult::Failed;
        }
    }
    return OpenResult::Failed;
}

// Sets broken only when the file itself is at fault, which makes openDatabase move it aside. db_
// is assigned at the very end, so a failed attempt leaves it unchanged and closes its own
// connection.
PrefsStore::OpenResult PrefsStore::attemptOpen(bool loadValues, bool& broken, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        reason = "cannot create the folder " + dir_.string() + ": " + ec.message();
        return OpenResult::Failed;
    }
    // Has to be asked before opening, because SQLITE_OPEN_CREATE may create the file.
    const bool existed = pathExists(file_);

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a connection even when opening fails, so it is owned before rc is
    // looked at. Being declared ahead of check, it is also destroyed after it on the early
    // returns.
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) {
        reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        if (!existed && access(dir_.c_str(), W_OK) != 0)
            reason = "the folder is not writable: " + std::string(std::strerror(errno));
        broken = existed;  // a file is there but cannot be opened; otherwise it cannot be created
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // The integrity check reads every page, so it also catches a file that is not a database at all.
    Statement check = prepare(db.get(), "PRAGMA quick_check", rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    // Another program holding the lock says nothing about the state of the file, so this must come
    // before the test that marks it as broken.
    if (isBusy(rc)) {
        reason = sqlite3_errmsg(db.get());
        return OpenResult::Busy;
    }
    if (rc != SQLITE_ROW) {
        reason = sqlite3_errmsg(db.get());
        broken = true;
        return OpenResult::Failed;
    }
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem and becomes part of the reason.
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok") {
        reason = std::string("integrity check failed: ") + (verdict ? verdict : "no answer");
        broken = true;
        return OpenResult::Failed;
    }
    // A statement stopped on a row keeps its read transaction open, and the journal mode cannot be
    // changed inside one.
    check.reset();

    // A rollback journal stays readable in a read-only folder. EXTRA syncs the folder after the journal
    // is removed, so a flush that returned is on disk even if the machine goes down right after.
    exec(db.get(), "PRAGMA journal_mode = DELETE");
    exec(db.get(), "PRAGMA synchronous = EXTRA");
    // Creating the table can fail on a write-protected file; then there is nothing to read, and the
    // flush tries again.
    exec(db.get(), kSchema);

    if (loadValues) {
        reason = this->loadValues(db.get());
        if (!reason.empty()) {
            // Reading may have stopped halfway, and a partial set must not pass for the saved
            // preferences.
            values_.clear();
            if (isBusy(sqlite3_extended_errcode(db.get()))) return OpenResult::Busy;
            broken = true;
            return OpenResult::Failed;
        }
    }
    db_ = std::move(db);
    return OpenResult::Ready;
}

// Returns an empty string on success, otherwise the reason. Rows whose value does not fit their
// kind are logged and skipped without failing the load.
std::string PrefsStore::loadValues(sqlite3* db) {
    int rc = SQLITE_OK;
    Statement select = prepare(db, "SELECT key, kind, value FROM prefs", rc);
    if (rc != SQLITE_OK) {
        const std::string error = std::string("the preference table cannot be read: ") + sqlite3_errmsg(db);
        if (isBusy(rc)) return error;
        // The table is missing when it could not be created (a write-protected file): nothing is saved.
        Statement table = prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", rc);
        if (rc == SQLITE_OK && sqlite3_step(table.get()) == SQLITE_DONE) return {};
        return error;
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        // The length comes from SQLite, so a key with a zero byte inside is kept whole.
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        const std::optional<Kind> kind = kindFromName(kindText ? kindText : "");
        const int type = sqlite3_column_type(row, 2);

        std::optional<Value> value;
        if (kind == Kind::Int && type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_column_int64(row, 2);
            // SQLite integers have 64 bits. One outside the int range, such as 2147483648, leaves
            // value empty and the row is ignored rather than cut short.
            if (i >= INT_MIN && i <= INT_MAX) value.emplace(std::in_place_type<int>, static_cast<int>(i));
        } else if (kind == Kind::Float && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            value.emplace(std::in_place_type<float>, static_cast<float>(sqlite3_column_double(row, 2)));
        } else if (kind == Kind::Float && type == SQLITE_NULL) {
            // SQLite keeps a NaN as NULL.
            value.emplace(std::in_place_type<float>, std::numeric_limits<float>::quiet_NaN());
        } else if (kind == Kind::Text && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
            // SQLite returns a null pointer for a zero-length value, hence the fallback to ""
            // below.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 2));
            value.emplace(std::in_place_type<std::string>, bytes ? bytes : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
        }
        if (value) {
            values_.insert_or_assign(std::move(key), std::move(*value));
        } else {
            // Only an edit from outside the game makes such a row; it stays in the file untouched.
            log_ << "prefs: ignoring the entry \"" << printable(key) << "\" in " << file_.string() << ": its value does not fit the kind \""
                 << (kindText ? kindText : "") << "\"\n";
        }
    }
    if (rc != SQLITE_DONE) return std::string("the preference table cannot be read: ") + sqlite3_errmsg(db);
    return {};
}

// Renames the file and its companions to a shared new name, or puts back what it moved and returns
// false with the reason in failure.
bool PrefsStore::moveAside(const std::string& reason, std::string& failure) {
    const std::string base = file_.string() + ".broken-" + timeStamp();
    // A name counts as taken if any companion of it exists as well, since a rename would replace
    // that file. The names tried are base, then base-2, base-3 and so on.
    const auto taken = [](const std::string& name) {
        if (pathExists(name)) return true;
        for (const char* suffix : kCompanionSuffixes)
            if (pathExists(name + suffix)) return true;
        return false;
    };
    std::string aside = base;
    for (int counter = 2; taken(aside); ++counter) aside = base + "-" + std::to_string(counter);

    // A journal left beside the broken file belongs to it (applied to a new file it would damage that
    // one), so it moves first, and the file only moves once all of its companions have.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
    std::error_code ec;
    for (const char* suffix : kCompanionSuffixes) {
        std::filesystem::path companion = file_.string() + suffix;
        if (!pathExists(companion)) continue;
        std::filesystem::path target = aside + suffix;
        std::filesystem::rename(companion, target, ec);
        if (ec) break;
        moved.emplace_back(std::move(companion), std::move(target));
    }
    if (!ec) std::filesystem::rename(file_, aside, ec);
    if (ec) {
        // The message is saved before the undo loop, which reuses ec.
        failure = ec.message();
        for (const auto& [from, to] : moved) std::filesystem::rename(to, from, ec);
        return false;
    }
    log_ << "prefs: " << file_.string() << " is unusable (" << reason << "); moved it to " << aside
         << " and started a new, empty store\n";
    return true;
}

// ---- committing ----

void PrefsStore::discardStaged() {
    finishBackground();
    staged_.clear();
    clearAllStaged_ = false;
}

// Inside a CommitGroup the flush is only noted, and true means it was accepted. With background
// commits true may mean queued rather than written; a failure then shows up when the results are
// collected.
bool PrefsStore::flush() {
    if (openGroups_ > 0) {
        flushAsked_ = true;
        return true;
    }
    return commit(false);
}

PrefsStore::CommitGroup::CommitGroup(PrefsStore* store) : store_(store) {
    if (store_) ++store_->openGroups_;
}

// Groups nest: only the last one to close commits, and only if a flush was asked for meanwhile. A
// null store makes the group do nothing. The store must outlive its groups.
PrefsStore::CommitGroup::~CommitGroup() {
    if (!store_ || --store_->openGroups_ > 0 || !store_->flushAsked_) return;
    store_->flushAsked_ = false;
    store_->commit(false);
}

// closing marks the last attempt, which runs directly so that its outcome is known before the
// store goes.
bool PrefsStore::commit(bool closing) {
    if (background_) {
        // Results come first, so changes from failed transactions are staged again and travel with
        // this commit.
        takeBackgroundResults();
        if (!hasStagedWrites()) return true;
        if (!closing && db_ && sqlite3_db_readonly(db_.get(), "main") == 0) {
            {
                std::lock_guard<std::mutex> lock(background_->mutex);
                background_->queued.push_back({db_.get(), std::move(staged_), clearAllStaged_, {}});
            }
            background_->wake.notify_one();
            // A moved-from container has no guaranteed content, so it is cleared explicitly.
            staged_.clear();
            clearAllStaged_ = false;
            return true;
        }
        // The direct path below uses the connection itself, so the thread must have finished with
        // it.
        finishBackground();
    }
    if (!hasStagedWrites()) return true;
    std::string reason;
    if (readOnlySession_) {
        reason = "it could not be read at start, so it is not written over";
    } else {
        // A connection SQLite opened read-only stays so; open again in case the folder is writable now.
        if (db_ && sqlite3_db_readonly(db_.get(), "main") == 1) db_.reset();
        // Opening here passes false because the values in memory are newer than those in the file
        // and must not be replaced by them.
        if (db_ || openDatabase(false, reason) == OpenResult::Ready) reason = writeStaged(db_.get(), staged_, clearAllStaged_);
    }
    if (reason.empty()) {
        staged_.clear();
        clearAllStaged_ = false;
        ++commitCount_;
        return true;
    }
    log_ << "prefs: could not save " << staged_.size() << (staged_.size() == 1 ? " change" : " changes")
         << (clearAllStaged_ ? " and a clearing" : "") << " to " << file_.string() << " (" << reason << "); "
         << (closing ? "they are lost" : "they are kept and saved at the next flush") << '\n';
    return false;
}

// Writes everything in one transaction, so the file gets all the changes or none. Returns an empty
// string on success, otherwise the first failure. It uses only its arguments, which lets the
// background thread call it too.
std::string PrefsStore::writeStaged(sqlite3* db, const Staged& staged, bool clearAll) {
    // IMMEDIATE takes the write lock at the start, so a busy database shows up before anything has
    // been changed.
    std::string failure = exec(db, "BEGIN IMMEDIATE");
    if (failure.empty()) failure = exec(db, kSchema);
    if (failure.empty() && clearAll) failure = exec(db, "DELETE FROM prefs");

    int rc = SQLITE_OK;
    // Preparing needs the table to exist, so it comes after the schema. If an earlier step failed,
    // the statements may be empty, but the loop is then not entered.
    Statement upsert = prepare(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", rc);
    Statement remove = prepare(db, "DELETE FROM prefs WHERE key = ?1", rc);
    if (failure.empty() && (!upsert || !remove)) failure = errorText(db);

    for (auto it = staged.begin(); failure.empty() && it != staged.end(); ++it) {
        const std::string& key = it->first;
        const std::optional<Value>& value = it->second;
        sqlite3_stmt* statement = value ? upsert.get() : remove.get();
        sqlite3_reset(statement);
        // SQLITE_STATIC means SQLite does not copy the bytes: staged must stay unchanged until the
        // statements are finalized below.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            const std::string_view kind = kindName(static_cast<Kind>(value->index()));
            sqlite3_bind_text(statement, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
            if (const int* i = std::get_if<int>(&*value)) {
                sqlite3_bind_int(statement, 3, *i);
            } else if (const float* f = std::get_if<float>(&*value)) {
                sqlite3_bind_double(statement, 3, static_cast<double>(*f));
            } else {
                const std::string& text = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (sqlite3_step(statement) != SQLITE_DONE) failure = errorText(db);
    }
    upsert.reset();
    remove.reset();

    if (failure.empty()) failure = exec(db, "COMMIT");
    // Autocommit is off only while a transaction is open. After a failed BEGIN, or an error for
    // which SQLite has already rolled back, there is nothing to undo. The result of ROLLBACK is
    // ignored so that failure keeps the original reason.
    if (!failure.empty() && sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
    return failure;
}

}  // namespace lm
