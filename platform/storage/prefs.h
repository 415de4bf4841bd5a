#pragma once
// The preferences store: integers (32-bit), floats (32-bit) and strings under text keys, each read with a
// default for an absent key. Every write is durable when it returns (see sqlite_prefs.cpp for the mode).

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
};

// An in-memory store for tests that do not care about durability.
std::unique_ptr<Prefs> makeMemoryPrefs();

// The durable store in <dir>/profile.db (created with mode 0600). A file that cannot be opened or read as
// a store is renamed aside ("profile.db.broken-YYYYMMDD-HHMMSS"), a warning is logged, and a fresh store
// starts. Never fails: at worst it falls back to memory with an error in the log.
std::unique_ptr<Prefs> openSqlitePrefs(const std::filesystem::path& dir, LogSink& log);

// $XDG_DATA_HOME/plankway, default ~/.local/share/plankway.
std::filesystem::path defaultProfileDir();

} // namespace pw

namespace pw {
// Gameplay facade over the current engine's store.
struct Preferences {
    static std::int32_t getInt(const std::string& key, std::int32_t def = 0);
    static float getFloat(const std::string& key, float def = 0);
    static std::string getString(const std::string& key, const std::string& def = "");
    static void setInt(const std::string& key, std::int32_t v);
    static void setFloat(const std::string& key, float v);
    static void setString(const std::string& key, const std::string& v);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
};
} // namespace pw
