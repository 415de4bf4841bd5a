// The durable preferences store: one SQLite file, one row per key.
//
// Sections: 1. handles  2. the checkpoint worker  3. the store  4. opening, damage and fallback.
//
// Why the pieces are shaped this way (the durability and checkpoint choices are documented in prefs.h):
//   - Reads come from the in-memory cache; the file is read once, at open.
//   - Each write is its own autocommit transaction on one prepared statement, so "returned" means "committed".
//     Inside a batch the writes only mark their keys; the batch's end writes them in one transaction.
//   - The connection is used by the game thread only; the worker owns a second connection. SQLite
//     connections are not shared between threads here (opened with NOMUTEX).

#include "platform/core/log.h"
#include "platform/storage/pref_cache.h"
#include "platform/storage/prefs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pw {

namespace {

namespace fs = std::filesystem;

// The WAL is handed to the worker at about 1 MB (4 KB pages): small enough that a checkpoint is quick,
// large enough that it runs rarely (one per ~250 single-key writes).
constexpr int kCheckpointPages = 256;
// Under a burst of back-to-back writes the worker's passive checkpoint never catches up with the writer, and
// the log is only rewound from its start once it has been copied in full: it would grow without end. Past
// this size each commit checkpoints on the game's own connection (a few ms, bursts only; busy while the
// worker's run lasts), so a following write starts the log afresh; journal_size_limit gives the file back.
constexpr int kWalHardPages = 4 * kCheckpointPages;
constexpr const char* kWalSizeLimit = "PRAGMA journal_size_limit=4194304;";
// Another process holding the file (a second copy of the game) may keep it locked briefly; past this the
// write fails and is retried at maintenance.
constexpr int kBusyTimeoutMs = 100;

// ---------------------------------------------------------------------------------------------------------
// 1. Handles

struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
};

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    int prepare(sqlite3* db, const char* sql) {
        finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    void finalize() {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    [[nodiscard]] sqlite3_stmt* get() const noexcept { return stmt_; }
    // Steps to completion and resets, so the statement holds no lock between calls.
    int run() {
        int rc = sqlite3_step(stmt_);
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return rc;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void bindText(sqlite3_stmt* s, int i, const std::string& t) {
    // SQLITE_STATIC: the string outlives the step that reads it.
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
}

std::string errorText(sqlite3* db, int rc) {
    std::string s = sqlite3_errstr(rc);
    if (db) {
        const char* m = sqlite3_errmsg(db);
        if (m && s != m) s += std::string(" (") + m + ")";
    }
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// 2. The checkpoint worker
//
// A passive checkpoint copies committed WAL frames into the database without taking the write lock, so the
// game thread keeps committing while it runs. The worker never logs (the log belongs to the game thread);
// it leaves its last failure for maintenance() to report.

class Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Called from the write path: must stay cheap.
    void request() {
        {
            std::lock_guard lock(mutex_);
            if (wanted_) return;
            wanted_ = true;
        }
        wake_.notify_one();
    }

    [[nodiscard]] std::string takeFailure() {
        std::lock_guard lock(mutex_);
        return std::exchange(failure_, {});
    }

private:
    void run() {
        Connection c;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return wanted_ || stop_; });
                if (stop_) return;
                wanted_ = false;
            }
            std::string failed;
            if (!c.db) {
                int rc = sqlite3_open_v2(path_.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
                if (rc == SQLITE_OK) {
                    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
                    // A connection that has read nothing yet has not opened the WAL; touch the schema first.
                    rc = sqlite3_exec(c.db, "PRAGMA synchronous=NORMAL; SELECT count(*) FROM sqlite_schema;", nullptr,
                                      nullptr, nullptr);
                }
                if (rc != SQLITE_OK) {
                    failed = "background checkpoint: cannot open the profile: " + errorText(c.db, rc);
                    sqlite3_close_v2(c.db);
                    c.db = nullptr;
                }
            }
            if (c.db) {
                int rc = sqlite3_wal_checkpoint_v2(c.db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                    failed = "background checkpoint failed: " + errorText(c.db, rc);
            }
            if (!failed.empty()) {
                std::lock_guard lock(mutex_);
                failure_ = std::move(failed);
            }
        }
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stop_ = false;
    std::string failure_;
    std::thread thread_; // last: it starts running in the constructor
};

// ---------------------------------------------------------------------------------------------------------
// 3. The store

enum class OpenResult { Ok, Damaged, Foreign, ReadOnly, Failed };
// Section 4: the folder made ready, and a connection to a file that passed its checks.
[[nodiscard]] bool prepareDir(const fs::path& dir, std::string& why);
std::unique_ptr<Connection> openChecked(const fs::path& path, OpenResult& result, std::string& why);

// A store is attached to its file, or, when the file could not be opened at start (a full disk, a lock
// held elsewhere), detached: it then plays the session in memory, every value written counts as unsaved,
// and each maintenance() tries the file again, as a failed write is retried. Once the file opens, what the
// session wrote goes into it, and the file's other keys join the session.
class SqlitePrefs final : public Prefs {
public:
    SqlitePrefs(LogSink& log, fs::path path) : log_(log), file_(std::move(path)), path_(file_.string()) {}
    // Detached, starting from `seed` (what the file held, if a copy of it could be read).
    SqlitePrefs(LogSink& log, fs::path path, PrefCache seed) : SqlitePrefs(log, std::move(path)) {
        cache_ = std::move(seed);
    }

    ~SqlitePrefs() override {
        if (!conn_) return;
        checkpointer_.reset();
        unsaved_.insert(batched_.begin(), batched_.end()); // a batch still open at the end is saved as one
        flushUnsaved();
        // Leave a small file behind: fold the WAL in at quit, where a stall does not matter.
        sqlite3_wal_checkpoint_v2(conn_->db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

    // Takes the connection, prepares the statements and loads every row the session has not written
    // itself. Returns the failing result code, SQLITE_OK on success; on failure the store stays detached.
    int attach(std::unique_ptr<Connection> c) {
        conn_ = std::move(c);
        const int rc = load();
        if (rc != SQLITE_OK) {
            for (Statement* st : {&upsert_, &remove_, &removeAll_}) st->finalize();
            conn_.reset();
        }
        return rc;
    }

    [[nodiscard]] const PrefCache& cache() const { return cache_; }

private:
    int load() {
        int rc =
            upsert_.prepare(conn_->db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        if (rc == SQLITE_OK) rc = remove_.prepare(conn_->db, "DELETE FROM prefs WHERE key = ?1");
        if (rc == SQLITE_OK) rc = removeAll_.prepare(conn_->db, "DELETE FROM prefs");
        // IMMEDIATE: the write lock is taken before the first row, so a busy file fails the batch as a whole.
        if (rc == SQLITE_OK) rc = begin_.prepare(conn_->db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = commit_.prepare(conn_->db, "COMMIT");
        if (rc == SQLITE_OK) rc = rollback_.prepare(conn_->db, "ROLLBACK");
        if (rc != SQLITE_OK) return rc;
        Statement all;
        rc = all.prepare(conn_->db, "SELECT key, kind, value FROM prefs");
        if (rc != SQLITE_OK) return rc;
        std::size_t skipped = 0;
        while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = all.get();
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
            // What the session wrote before the file opened (or cleared) is newer than the file.
            if (unsavedAll_ || unsaved_.count(key)) continue;
            if (auto v = readValue(s)) cache_.set(key, std::move(*v));
            else ++skipped;
        }
        sqlite3_reset(all.get());
        if (rc != SQLITE_DONE) return rc;
        if (skipped)
            log_.write(LogLevel::Warning,
                       "profile " + path_ + ": ignored " + std::to_string(skipped) + " entries of an unknown kind");
        sqlite3_wal_hook(conn_->db, &SqlitePrefs::onWalCommit, this); // replaces the automatic checkpoint
        checkpointer_ = std::make_unique<Checkpointer>(path_);
        return SQLITE_OK;
    }

public:
    std::int32_t getInt(const std::string& key, std::int32_t def) override { return cache_.get(key, def); }
    float getFloat(const std::string& key, float def) override { return cache_.get(key, def); }
    std::string getString(const std::string& key, const std::string& def) override { return cache_.get(key, def); }
    void setInt(const std::string& key, std::int32_t v) override { set(key, v); }
    void setFloat(const std::string& key, float v) override { set(key, v); }
    void setString(const std::string& key, const std::string& v) override { set(key, v); }
    bool hasKey(const std::string& key) override { return cache_.has(key); }

    void deleteKey(const std::string& key) override {
        if (!cache_.erase(key) && !unsaved_.count(key) && !batched_.count(key)) return;
        write(key);
    }

    void deleteAll() override {
        cache_.clear();
        unsaved_.clear();
        batched_.clear(); // nothing of the batch is left to write: the clear removes it all
        if (!conn_) {
            unsavedAll_ = true;
            return;
        }
        int rc = removeAll_.run();
        if (rc != SQLITE_DONE) {
            unsavedAll_ = true;
            writeFailed("clear", rc);
        } else {
            unsavedAll_ = false;
            writeSucceeded();
        }
    }

    void beginBatch() override { ++batchDepth_; }

    void endBatch() override {
        if (batchDepth_ == 0 || --batchDepth_ > 0) return;
        std::vector<std::string> keys(batched_.begin(), batched_.end());
        batched_.clear();
        saveTogether(keys);
    }

    void maintenance() override {
        if (batchDepth_ > 0) return; // a retry must not commit half of an open batch
        if (!conn_ && !reattach()) return;
        flushUnsaved();
        if (std::string f = checkpointer_ ? checkpointer_->takeFailure() : ""; !f.empty())
            log_.write(LogLevel::Warning, "profile " + path_ + ": " + f);
        int rc = sqlite3_wal_checkpoint_v2(conn_->db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        // Busy means the worker is checkpointing right now: nothing is lost, the next call truncates.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            log_.write(LogLevel::Warning, "profile " + path_ + ": checkpoint failed: " + errorText(conn_->db, rc));
    }

private:
    static int onWalCommit(void* self, sqlite3* db, const char*, int pages) {
        auto* p = static_cast<SqlitePrefs*>(self);
        // Busy: the worker is checkpointing right now; the next commit tries again.
        if (pages >= kWalHardPages) sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else if (pages >= kCheckpointPages && p->checkpointer_) p->checkpointer_->request();
        return SQLITE_OK;
    }

    static std::optional<PrefValue> readValue(sqlite3_stmt* s) {
        const int type = sqlite3_column_type(s, 2);
        // Read as 64 bits: a 32-bit read of 4294967296 would see kind 0.
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) return std::nullopt;
        const sqlite3_int64 kind = sqlite3_column_int64(s, 1);
        if (kind < 0 || kind > static_cast<sqlite3_int64>(PrefKind::String)) return std::nullopt;
        switch (static_cast<PrefKind>(kind)) {
        case PrefKind::Int: {
            if (type != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return PrefValue(static_cast<std::int32_t>(v));
        }
        case PrefKind::Float:
            // SQLite stores a NaN as NULL; a float row can only be NULL that way.
            if (type == SQLITE_NULL) return PrefValue(std::numeric_limits<float>::quiet_NaN());
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
            return PrefValue(static_cast<float>(sqlite3_column_double(s, 2)));
        case PrefKind::String:
            if (type != SQLITE_TEXT) return std::nullopt;
            return PrefValue(
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2)));
        }
        return std::nullopt;
    }

    void set(const std::string& key, PrefValue v) {
        // Unchanged and already on disk (or on its way there with the open batch).
        if (!cache_.set(key, std::move(v)) && !unsaved_.count(key) && !batched_.count(key)) return;
        write(key);
    }

    void write(const std::string& key) {
        if (batchDepth_ > 0) {
            batched_.insert(key);
        } else if (unsaved_.empty() || (unsaved_.size() == 1 && unsaved_.count(key))) {
            save(key);
        } else {
            // Keys that failed to save earlier go with this one: a batch that did not commit stays whole.
            unsaved_.insert(key);
            flushUnsaved();
        }
    }

    // A detached store tries its file again; quietly, as the session was told once at start.
    bool reattach() {
        std::string why;
        OpenResult result;
        if (!prepareDir(file_.parent_path(), why)) return false;
        auto c = openChecked(file_, result, why);
        if (!c || attach(std::move(c)) != SQLITE_OK) return false;
        log_.write(LogLevel::Info, "profile " + path_ + " can be opened now: this session's progress is saved to it");
        return true;
    }

    // Writes what the cache holds for key (or deletes it when absent) and returns whether it committed.
    bool save(const std::string& key) {
        if (!conn_) {
            unsaved_.insert(key);
            return false;
        }
        const int rc = writeRow(key);
        if (rc != SQLITE_DONE) {
            unsaved_.insert(key);
            writeFailed("save '" + key + "'", rc);
            return false;
        }
        unsaved_.erase(key);
        writeSucceeded();
        return true;
    }

    // Writes the keys in one transaction: all of them reach the file, or none and all stay unsaved.
    bool saveTogether(const std::vector<std::string>& keys) {
        if (keys.empty()) return true;
        if (keys.size() == 1) return save(keys.front());
        if (!conn_) {
            unsaved_.insert(keys.begin(), keys.end());
            return false;
        }
        int rc = begin_.run();
        for (std::size_t i = 0; rc == SQLITE_DONE && i < keys.size(); ++i) rc = writeRow(keys[i]);
        if (rc == SQLITE_DONE) rc = commit_.run();
        if (rc != SQLITE_DONE) {
            // A full disk may have rolled the transaction back already; otherwise it is rolled back here.
            if (!sqlite3_get_autocommit(conn_->db)) rollback_.run();
            unsaved_.insert(keys.begin(), keys.end());
            writeFailed("save " + std::to_string(keys.size()) + " keys together", rc);
            return false;
        }
        for (const auto& k : keys) unsaved_.erase(k);
        writeSucceeded();
        return true;
    }

    // One row's upsert or delete, as the cache holds the key; the result code of the step.
    int writeRow(const std::string& key) {
        int rc;
        if (const PrefValue* v = cache_.find(key)) {
            sqlite3_stmt* s = upsert_.get();
            bindText(s, 1, key);
            sqlite3_bind_int(s, 2, static_cast<int>(kindOf(*v)));
            if (const auto* i = std::get_if<std::int32_t>(v)) sqlite3_bind_int(s, 3, *i);
            else if (const auto* f = std::get_if<float>(v)) sqlite3_bind_double(s, 3, *f);
            else bindText(s, 3, std::get<std::string>(*v));
            rc = upsert_.run();
        } else {
            bindText(remove_.get(), 1, key);
            rc = remove_.run();
        }
        return rc;
    }

    void flushUnsaved() {
        if (!conn_) return;
        if (unsavedAll_) {
            if (removeAll_.run() != SQLITE_DONE) return;
            unsavedAll_ = false;
            // The clear also removed what was saved since the one that failed: write back all the session holds.
            cache_.forEachKey([this](const std::string& k) { unsaved_.insert(k); });
        }
        // The keys of a batch that failed go back together, so the retry keeps them all or none.
        saveTogether(std::vector<std::string>(unsaved_.begin(), unsaved_.end()));
    }

    // One error per run of failures: a full disk must not flood the log with one line per coin.
    void writeFailed(const std::string& what, int rc) {
        ++failedWrites_;
        if (failedWrites_ == 1)
            log_.write(LogLevel::Error, "profile " + path_ + ": could not " + what + ": " + errorText(conn_->db, rc) +
                                            "; the value is kept for this session and retried later");
    }
    void writeSucceeded() {
        if (failedWrites_ > 0)
            log_.write(LogLevel::Info, "profile " + path_ + ": saving works again after " +
                                           std::to_string(failedWrites_) + " failed writes");
        failedWrites_ = 0;
    }

    std::unique_ptr<Connection> conn_; // none while detached
    LogSink& log_;
    fs::path file_;
    std::string path_;
    PrefCache cache_;
    Statement upsert_, remove_, removeAll_, begin_, commit_, rollback_;
    std::unordered_set<std::string> unsaved_; // keys whose cache entry (or absence) is not in the file yet
    std::unordered_set<std::string> batched_; // keys written inside the open batch, committed at its end
    int batchDepth_ = 0;
    bool unsavedAll_ = false; // a deleteAll that did not reach the file
    std::size_t failedWrites_ = 0;
    std::unique_ptr<Checkpointer> checkpointer_; // last: stopped first, before the connection closes
};

// ---------------------------------------------------------------------------------------------------------
// 4. Opening, damage and fallback

// A profile file is outside input: its schema must not run code on the game's writes (triggers, views,
// functions in defaults), nor may SQL through this connection change the file's structure behind SQLite.
void harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

// Ours is a file with nothing but the prefs table (or nothing yet). Anything else is another program's
// database, which we leave exactly as it is. Returns the first object that is not ours, or "".
std::string foreignObject(sqlite3* db, int& rc) {
    Statement q;
    rc = q.prepare(db, "SELECT type, name FROM sqlite_schema");
    if (rc != SQLITE_OK) return "";
    std::string found;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        const std::string t = type ? type : "", n = name ? name : "";
        if (t == "table" && n == "prefs") continue;
        found = t + " '" + n + "'";
        break;
    }
    sqlite3_reset(q.get());
    rc = (rc == SQLITE_DONE || rc == SQLITE_ROW) ? SQLITE_OK : rc;
    return found;
}

[[nodiscard]] bool isDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR: // e.g. a prefs table of another shape: the file is a database, not our store
    case SQLITE_SCHEMA: return true;
    default: return false; // busy, locked, I/O, permissions, memory: the file may be fine, leave it be
    }
}

// The file is created by us, not by SQLite, so it is 0600 whatever the umask; SQLite gives the WAL and
// shared-memory files the mode of the database file.
[[nodiscard]] bool createPrivateFile(const fs::path& path, std::string& why) {
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        why = std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

std::unique_ptr<Connection> openChecked(const fs::path& path, OpenResult& result, std::string& why) {
    result = OpenResult::Failed;
    if (!createPrivateFile(path, why)) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) result = OpenResult::ReadOnly;
        return nullptr;
    }
    // An older or copied-in file may be readable by others; one the player made read-only stays so.
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077))
        ::chmod(path.c_str(), st.st_mode & 0600);

    auto c = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(path.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(c->db, 1);
        sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
        harden(c->db);
        // Until the file has passed its checks, closing must neither fold the WAL into it nor delete the WAL:
        // a damaged file is moved aside together with the last writes its WAL holds.
        sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A truncated file opens and may answer simple queries; quick_check reads every page. Garbage fails
        // here already, with NOTADB.
        Statement check;
        rc = check.prepare(c->db, "PRAGMA quick_check");
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check.get());
            if (rc == SQLITE_ROW) {
                const char* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
                if (!first || std::strcmp(first, "ok") != 0) {
                    why = std::string("integrity check: ") + (first ? first : "no answer");
                    result = OpenResult::Damaged;
                    return nullptr;
                }
                rc = SQLITE_OK;
            }
            sqlite3_reset(check.get());
        }
    }
    // The shape is checked before anything is written, so a file that is not ours is moved aside untouched.
    if (rc == SQLITE_OK) {
        const std::string other = foreignObject(c->db, rc);
        if (rc == SQLITE_OK && !other.empty()) {
            why = "not a profile of this game: it holds " + other;
            result = OpenResult::Foreign;
            return nullptr;
        }
    }
    if (rc == SQLITE_OK && sqlite3_db_readonly(c->db, "main") == 1) {
        why = "the file is read-only";
        result = OpenResult::ReadOnly;
        return nullptr;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c->db,
                          "CREATE TABLE IF NOT EXISTS prefs("
                          "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                          "SELECT key, kind, value FROM prefs LIMIT 0;",
                          nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(c->db,
                          (std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; ") + kWalSizeLimit).c_str(),
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (why.empty()) why = errorText(c->db, rc);
        result = isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
        if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) result = OpenResult::ReadOnly;
        return nullptr;
    }
    sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    result = OpenResult::Ok;
    return c;
}

std::unique_ptr<SqlitePrefs> tryOpen(const fs::path& path, LogSink& log, OpenResult& result, std::string& why) {
    auto c = openChecked(path, result, why);
    if (!c) return nullptr;
    auto p = std::make_unique<SqlitePrefs>(log, path);
    if (int rc = p->attach(std::move(c)); rc != SQLITE_OK) {
        why = sqlite3_errstr(rc);
        result = isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
        return nullptr;
    }
    return p;
}

// What a store holds, in a store of the session's memory only.
std::unique_ptr<Prefs> toMemory(const PrefCache& cache) {
    auto m = makeMemoryPrefs();
    cache.forEachKey([&](const std::string& k) {
        const PrefValue* v = cache.find(k);
        if (const auto* i = std::get_if<std::int32_t>(v)) m->setInt(k, *i);
        else if (const auto* f = std::get_if<float>(v)) m->setFloat(k, *f);
        else m->setString(k, std::get<std::string>(*v));
    });
    return m;
}

[[nodiscard]] std::string timeStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the damaged file (and its WAL, which belongs to it) aside so a fresh store can start in its place.
[[nodiscard]] bool moveAside(const fs::path& path, fs::path& aside) {
    const std::string base = path.string() + ".broken-" + timeStamp();
    std::error_code ec;
    aside = base;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) return false;
    fs::rename(path.string() + "-wal", aside.string() + "-wal", ec);
    fs::remove(path.string() + "-shm", ec); // rebuilt from the WAL; stale, it would describe the old file
    return true;
}

bool prepareDir(const fs::path& dir, std::string& why) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    ::chmod(dir.c_str(), 0700);
    return true;
}

// A profile that cannot be written (a read-only folder or file), or not opened at all just now, is still the
// player's progress: read a private copy of it (the database with its WAL, so the latest writes count).
std::optional<PrefCache> readCopy(const fs::path& path, LogSink& log, std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::string tmpl = (fs::temp_directory_path(ec) / "plankway-profile-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return std::nullopt;
    const fs::path copy = fs::path(tmpl) / "profile.db";
    std::optional<PrefCache> out;
    fs::copy_file(path, copy, ec);
    if (!ec && fs::exists(path.string() + "-wal")) fs::copy_file(path.string() + "-wal", copy.string() + "-wal", ec);
    // The copies keep the originals' modes; a read-only one would refuse the WAL recovery.
    for (const fs::path& f : {copy, fs::path(copy.string() + "-wal")})
        if (!ec && fs::exists(f)) fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (!ec) {
        OpenResult result;
        std::string whyCopy;
        if (auto p = tryOpen(copy, log, result, whyCopy)) out = p->cache();
        else why += "; its copy cannot be read either (" + whyCopy + ")";
    } else {
        why += "; it cannot be copied (" + ec.message() + ")";
    }
    fs::remove_all(tmpl, ec);
    return out;
}

} // namespace

std::unique_ptr<Prefs> openSqlitePrefs(const std::filesystem::path& dir, LogSink& log) {
    const fs::path path = dir / "profile.db";
    std::string why;
    OpenResult result = OpenResult::Failed;
    if (prepareDir(dir, why)) {
        if (auto p = tryOpen(path, log, result, why)) return p;
        if (result == OpenResult::ReadOnly) {
            if (auto copy = readCopy(path, log, why)) {
                log.write(LogLevel::Warning,
                          "profile " + path.string() + " cannot be written (" + why +
                              "); playing on it, but the progress of this session will not be saved");
                return toMemory(*copy);
            }
            log.write(LogLevel::Error, "profile " + path.string() + " cannot be used (" + why +
                                           "); settings of this session will not be saved");
            return makeMemoryPrefs();
        }
        if (result == OpenResult::Damaged || result == OpenResult::Foreign) {
            fs::path aside;
            if (moveAside(path, aside)) {
                log.write(LogLevel::Warning, "profile " + path.string() + " could not be read (" + why +
                                                 "); moved it to " + aside.string() + " and started a fresh one");
                if (auto p = tryOpen(path, log, result, why)) return p;
            } else {
                why += "; could not move it aside";
            }
        }
    }
    // Space may come back (a full disk), a lock be let go: the session plays on what a copy of the file
    // holds, and the store tries the file again at every maintenance.
    std::string whyCopy;
    PrefCache seed = readCopy(path, log, whyCopy).value_or(PrefCache{});
    log.write(LogLevel::Error, "profile " + path.string() + " cannot be opened (" + why +
                                   "); this session is kept in memory and saved once the file can be opened");
    return std::make_unique<SqlitePrefs>(log, path, std::move(seed));
}

} // namespace pw
