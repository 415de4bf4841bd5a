#pragma once
// The preferences store: integers (32-bit), floats (32-bit) and strings under text keys, each read with a
// default for an absent key.
//
// Contract:
//   - A key holds one value of one type. A later set of another type replaces it. Reading a key with a type
//     other than the one last written returns the default, as if the key were absent (hasKey is still true).
//   - Keys and values are arbitrary UTF-8 text (quotes, SQL, long strings); they are bound as parameters.
//   - Floats round-trip exactly, including -0 and infinities; a NaN reads back as a NaN.
//   - Reads are served from memory; a write updates memory first, then the file.
//
// Durability of the file store (openSqlitePrefs): WAL journal with synchronous=NORMAL. A commit reaches the
// operating system before set*() returns, so the value survives a crash or SIGKILL of the game; it does not
// wait for the disk, so a power loss or kernel crash may roll back the last writes (the file itself stays
// consistent). synchronous=FULL would survive power loss too, but costs an fsync per write: measured about
// 200-260 us median against about 20 us (bench/prefs_bench.cpp, ext4), past the frame budget for a coin.
//
// Checkpoints never run inside a write: SQLite's automatic checkpoint (measured stalls of 11-16 ms) is off.
// A worker thread with its own connection copies the WAL into the database once it passes about 1 MB,
// alongside the game's writes (worst single write measured 0.5-0.7 ms), and maintenance() folds in and
// truncates the rest (about 5 ms; Engine::quit and every scene load call it). Only a burst of writes that
// outruns the worker (the log past about 4 MB) checkpoints inside a write, so the log stays near that bound.
//
// Failures never stop the game: a failed write (disk full, file locked by another process) logs an error
// and keeps the value in memory; maintenance() retries the unsaved keys, all of them in one commit, and opens
// a file that could not be opened at start.
//
// Writes that belong together (a purchase: the coins and what they bought) go inside a PrefsBatch: they
// read back at once, and reach the file in one commit when the outermost batch ends, so whatever stops the
// game between them, the file holds all of them or none.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pw {

class LogSink;

class Prefs {
public:
    virtual ~Prefs() = default;
    [[nodiscard]] virtual std::int32_t getInt(const std::string& key, std::int32_t def = 0) = 0;
    [[nodiscard]] virtual float getFloat(const std::string& key, float def = 0) = 0;
    [[nodiscard]] virtual std::string getString(const std::string& key, const std::string& def = "") = 0;
    virtual void setInt(const std::string& key, std::int32_t v) = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;
    [[nodiscard]] virtual bool hasKey(const std::string& key) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    // Idle-time maintenance (a WAL checkpoint); the app calls it where a stall does not matter.
    virtual void maintenance() {}
    // A batch of writes opens and closes; batches nest, and the outermost close commits. Use PrefsBatch.
    virtual void beginBatch() {}
    virtual void endBatch() {}
};

// One batch for the scope it lives in:
//   { PrefsBatch together(prefs); prefs.setInt("coins", 0); prefs.setInt("level", 2); } // one commit
class PrefsBatch {
public:
    explicit PrefsBatch(Prefs& p) : prefs_(p) { prefs_.beginBatch(); }
    ~PrefsBatch() { prefs_.endBatch(); }
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

private:
    Prefs& prefs_;
};

// An in-memory store for tests that do not care about durability.
std::unique_ptr<Prefs> makeMemoryPrefs();

// The durable store in <dir>/profile.db (created with mode 0600). A file that cannot be read as a store is
// renamed aside ("profile.db.broken-YYYYMMDD-HHMMSS"), a warning is logged, and a fresh store starts. Never
// fails: a file that cannot be written is played on in memory; one that cannot be opened just now (a full
// disk, a lock held elsewhere) logs an error, the session plays in memory on what a copy of it holds, and
// every maintenance() tries the file again, as a failed write is retried; once it opens, the session's
// writes are saved to it.
std::unique_ptr<Prefs> openSqlitePrefs(const std::filesystem::path& dir, LogSink& log);

// $XDG_DATA_HOME/plankway, default ~/.local/share/plankway.
std::filesystem::path defaultProfileDir();

} // namespace pw

namespace pw {
// Gameplay facade over the current engine's store. It reaches the store through Engine::current(), so
// platform/storage and platform/core lean on each other here, and only here: the engine owns the store, the
// facade finds it.
struct Preferences {
    static std::int32_t getInt(const std::string& key, std::int32_t def = 0);
    static float getFloat(const std::string& key, float def = 0);
    static std::string getString(const std::string& key, const std::string& def = "");
    static void setInt(const std::string& key, std::int32_t v);
    static void setFloat(const std::string& key, float v);
    static void setString(const std::string& key, const std::string& v);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    // The writes of this scope commit together: `auto together = Preferences::batch();`.
    [[nodiscard]] static PrefsBatch batch();
};
} // namespace pw
