#pragma once
// The in-house analytics client: the game's events as JSON lines in a file of the profile folder, where the
// player can read them. Nothing is sent anywhere.
//
//   Analytics::checkAndFixDependenciesAsync([](DependencyStatus s) { ... });   // once, at start-up
//   Analytics::setAnalyticsCollectionEnabled(true);
//   Analytics::logEvent("race_finish", {{"level", 3}, {"place", 1}, {"coins", 40}});
//
// The dependency check runs on a worker: it creates the folder if need be and makes sure the events file
// can be written. Its answer is handed back on the main thread at the start of a later frame.
//
// Events are written only while collection is on; before that they are dropped, except while the check is
// on its way: those are held (the first kMaxHeld) and written, in order and with their own times, once its
// answer has been handed back and collection is on, so a race that starts before the worker answers keeps
// its events. Each line is one object:
// {"time":"YYYY-MM-DD HH:MM:SS","event":name, ...params}, time from the engine clock (local time). The file
// is bounded: when the next line would take it past maxBytes it is renamed to the older file (replacing the
// one before) and a fresh one begins, so the two together never hold more than twice maxBytes.
// Both files are created readable by the user only. A write that fails is dropped with one warning.

#include "platform/core/engine.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pw {

enum class DependencyStatus { Available, UnavailableMissing, UnavailablePermission };
[[nodiscard]] const char* toString(DependencyStatus s);

class AnalyticsClient final : public Subsystem {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOlderFileName = "analytics.1.jsonl";
    static constexpr std::size_t kDefaultMaxBytes = 256 * 1024;
    static constexpr std::size_t kMaxHeld = 256;

    explicit AnalyticsClient(Engine& e) : engine_(e) {}

    // The profile folder; without one the dependency check reports UnavailableMissing.
    void setFolder(std::filesystem::path dir) { folder_ = std::move(dir); }
    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    void setMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }
    [[nodiscard]] std::filesystem::path file() const { return folder_ / kFileName; }
    [[nodiscard]] std::filesystem::path olderFile() const { return folder_ / kOlderFileName; }

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
    void setCollectionEnabled(bool on) { collecting_ = on; }
    [[nodiscard]] bool collectionEnabled() const noexcept { return collecting_; }
    void logEvent(const std::string& name, const nlohmann::ordered_json& params);
    [[nodiscard]] std::size_t eventsWritten() const noexcept { return written_; }

    // The check itself, blocking; what the worker runs.
    static DependencyStatus checkFolder(const std::filesystem::path& dir);

private:
    bool append(const std::string& line);
    Engine& engine_;
    std::filesystem::path folder_;
    std::size_t maxBytes_ = kDefaultMaxBytes;
    bool collecting_ = false;
    bool checking_ = false;
    std::vector<std::string> held_; // lines logged while the check was on its way
    bool warned_ = false;
    std::size_t written_ = 0;
};

// Gameplay facade over the current engine's client.
struct Analytics {
    static void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    static void setAnalyticsCollectionEnabled(bool on);
    static void logEvent(const std::string& name,
                         const nlohmann::ordered_json& params = nlohmann::ordered_json::object());
};

} // namespace pw
