#include "platform/services/background_jobs.h"

#include <exception>
#include <utility>

namespace pw {

BackgroundJobs::~BackgroundJobs() {
    for (auto& j : jobs_) j->cancel->store(true);
    for (auto& j : jobs_)
        if (j->thread.joinable()) j->thread.join();
}

void BackgroundJobs::run(Work work, std::function<void()> done) {
    auto job = std::make_unique<Job>();
    job->done = std::move(done);
    // The thread holds its own share of the flags: the job record may move in the list meanwhile.
    job->thread = std::thread([work = std::move(work), finished = job->finished, cancel = job->cancel] {
        try {
            work(*cancel);
        } catch (...) {
            // A worker has no one to tell; its `done` step reads whatever state the work left.
        }
        finished->store(true, std::memory_order_release);
    });
    jobs_.push_back(std::move(job));
}

void BackgroundJobs::beginFrame() {
    if (jobs_.empty()) return;
    // Taken out first: a `done` step may well start the next job.
    std::vector<std::unique_ptr<Job>> ready;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if ((*it)->finished->load(std::memory_order_acquire)) {
            ready.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& j : ready) {
        j->thread.join();
        if (!j->done) continue;
        try {
            j->done();
        } catch (const std::exception& e) {
            engine_.log().write(LogLevel::Error, std::string("background job step threw: ") + e.what());
        } catch (...) {
            engine_.log().write(LogLevel::Error, "background job step threw");
        }
    }
}

} // namespace pw
