#pragma once
// Work off the main thread, answered on it.
//
//   auto& jobs = engine.subsystem<BackgroundJobs>();
//   jobs.run([state](const std::atomic<bool>& cancel) { ... blocking work ... },
//            [state] { ... runs on the main thread, at the start of a later frame ... });
//
// The work runs on a thread of its own and touches only what it was given. When it returns, its `done`
// step runs at the beginning of the next frame (before the physics steps, so a routine waiting on it
// resumes in that same frame). Nothing here blocks a frame: a job still running is simply looked at again
// next frame.
//
// Shutdown: destroying the engine asks every running job to stop (the `cancel` flag it is handed) and waits
// for it; their `done` steps never run. Work that can take long must watch the flag.

#include "platform/core/engine.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace pw {

class BackgroundJobs final : public Subsystem {
public:
    using Work = std::function<void(const std::atomic<bool>& cancel)>;
    explicit BackgroundJobs(Engine& e) : engine_(e) {}
    ~BackgroundJobs() override;
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    void run(Work work, std::function<void()> done);
    // Jobs whose `done` step has not run yet.
    [[nodiscard]] std::size_t pending() const noexcept { return jobs_.size(); }

    void beginFrame() override;

private:
    struct Job {
        std::thread thread;
        std::function<void()> done;
        std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    };
    Engine& engine_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

} // namespace pw
