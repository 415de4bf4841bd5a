#include "platform/services/analytics.h"

#include "platform/services/background_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <system_error>
#include <utility>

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

// Read as well as written: the last byte tells whether the file ends inside a line. A link in the file's
// place (planted by another user, or left by a copy) is refused like the lock file's:
// the events go nowhere rather than through it into a file of the link's choosing.
int openForAppend(const std::filesystem::path& p) {
    return ::open(p.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// A file cut off inside a line (a crash mid-write, an edit) ends without its newline: the next event starts
// on a line of its own, so the garbage stays one unreadable line and the new line is whole.
bool endsInsideALine(int fd) {
    struct stat st {};
    char last = '\n';
    return ::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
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
    auto status = std::make_shared<DependencyStatus>(DependencyStatus::UnavailableMissing);
    checking_ = true;
    engine_.subsystem<BackgroundJobs>().run(
        [status, dir = folder_](const std::atomic<bool>&) { *status = checkFolder(dir); },
        [this, status, done = std::move(done)] {
            if (done) done(*status);
            checking_ = false;
            auto held = std::exchange(held_, {});
            if (collecting_)
                for (const std::string& line : held)
                    if (append(line)) ++written_;
        });
}

void AnalyticsClient::logEvent(const std::string& name, const nlohmann::ordered_json& params) {
    const bool hold = !collecting_ && checking_;
    if ((!collecting_ && !hold) || folder_.empty() || (hold && held_.size() >= kMaxHeld)) return;
    nlohmann::ordered_json line = {{"time", engine_.clock().now().toString()}, {"event", name}};
    if (params.is_object())
        for (auto it = params.begin(); it != params.end(); ++it) line[it.key()] = it.value();
    // Replacement characters in place of broken UTF-8: one odd text must not make the line unreadable.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (hold) held_.push_back(std::move(text));
    else if (append(text)) ++written_;
}

bool AnalyticsClient::append(const std::string& line) {
    const std::filesystem::path path = file();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > 0 && size + line.size() > maxBytes_) std::filesystem::rename(path, olderFile(), ec);
    bool ok = false;
    if (line.size() <= maxBytes_) {
        const int fd = openForAppend(path);
        if (fd >= 0) {
            const std::string text = endsInsideALine(fd) ? "\n" + line : line;
            ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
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
