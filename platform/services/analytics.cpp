/*
 * Checks that the events file can be written and appends events to it, one JSON object per line.
 * The check runs as a background job and passes its result to the caller through shared state,
 * while events are written directly on the calling thread. Each event goes from logEvent() to
 * append(), which first moves a full file aside. The static facade at the end forwards to the
 * current engine's client.
 */
#include "platform/services/analytics.h"

#include "platform/services/background_jobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <system_error>

namespace pw {

const char* toString(DependencyStatus s) {
    switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "UnavailableOther";
}

namespace {

// O_APPEND puts each write at the current end of the file, O_CLOEXEC keeps the descriptor out of
// programs the process starts, and the mode counts only when the file is created.
int openForAppend(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

} // namespace

DependencyStatus AnalyticsClient::checkFolder(const std::filesystem::path& dir) {
    if (dir.empty()) return DependencyStatus::UnavailableMissing;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) return DependencyStatus::UnavailablePermission;
    // Opening the file is the real test of write access; it leaves an empty file behind if there
    // was none.
    const int fd = openForAppend(dir / kFileName);
    if (fd < 0) return DependencyStatus::UnavailablePermission;
    ::close(fd);
    return DependencyStatus::Available;
}

void AnalyticsClient::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Shared by the worker and the answer. If the work throws, the job still finishes and this
    // starting value is what gets reported. The folder is copied, so the worker does not touch the
    // client.
    auto status = std::make_shared<DependencyStatus>(DependencyStatus::UnavailableMissing);
    engine_.subsystem<BackgroundJobs>().run(
        [status, dir = folder_](const std::atomic<bool>&) { *status = checkFolder(dir); },
        [status, done = std::move(done)] {
            if (done) done(*status);
        });
}

void AnalyticsClient::logEvent(const std::string& name, const nlohmann::ordered_json& params) {
    if (!collecting_ || folder_.empty()) return;
    nlohmann::ordered_json line = {{"time", engine_.clock().now().toString()}, {"event", name}};
    if (params.is_object())
        for (auto it = params.begin(); it != params.end(); ++it) line[it.key()] = it.value();
    // Replacement characters in place of broken UTF-8: one odd text must not make the line unreadable.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (append(text)) ++written_;
}

bool AnalyticsClient::append(const std::string& line) {
    const std::filesystem::path path = file();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // With a limit of 262144 bytes, a file of 262100 takes a line of 44 but is renamed before one
    // of 45. A missing file sets ec and an empty one has nothing to keep, so neither is renamed.
    if (!ec && size > 0 && size + line.size() > maxBytes_) std::filesystem::rename(path, olderFile(), ec);
    bool ok = false;
    if (line.size() <= maxBytes_) {
        const int fd = openForAppend(path);
        if (fd >= 0) {
            // A short write counts as a failure, so the event is not added to written_.
            ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            ::close(fd);
        }
    }
    if (!ok && !warned_) {
        warned_ = true;
        engine_.log().write(LogLevel::Warning, "analytics: cannot write " + path.string() + "; events are dropped");
    }
    return ok;
}

void Analytics::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    Engine::current().subsystem<AnalyticsClient>().checkAndFixDependencies(std::move(done));
}

void Analytics::setAnalyticsCollectionEnabled(bool on) {
    Engine::current().subsystem<AnalyticsClient>().setCollectionEnabled(on);
}

void Analytics::logEvent(const std::string& name, const nlohmann::ordered_json& params) {
    // Unlike the two calls above, this one tolerates having no engine or no client, and the event
    // is then dropped.
    if (Engine* e = Engine::currentOrNull())
        if (auto* client = e->findSubsystem<AnalyticsClient>()) client->logEvent(name, params);
}

} // namespace pw
