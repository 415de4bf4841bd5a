// The routine steps: the two waits, starting and stopping a component's routines, and step 6 of the frame.
#include "platform/core/routine.h"

#include "platform/core/check.h"
#include "platform/core/engine.h"

#include <algorithm>

namespace pw {

namespace {
// The routine being resumed; awaitables record their wake-up condition on it.
RoutineState* g_resuming = nullptr;
} // namespace

// Only the routine step resumes a routine, so a wait always has one: a wait without it is a coroutine
// resumed by hand.
void WaitSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
    PW_CHECK(g_resuming);
    Engine& e = Engine::current();
    g_resuming->waitingFrame = false;
    g_resuming->wakeAt = e.time().time + std::max(0.0f, seconds);
}

void WaitFrame::await_suspend(std::coroutine_handle<>) const noexcept {
    PW_CHECK(g_resuming);
    g_resuming->waitingFrame = true;
    g_resuming->wakeFrame = Engine::current().time().frameCount;
}

void Engine::addRoutine(std::shared_ptr<RoutineState> r) { routines_.push_back(std::move(r)); }

void Engine::resumeRoutine(RoutineState& s) {
    Engine& e = *this;
    RoutineState* outer = g_resuming;
    g_resuming = &s;
    Engine::RunningScope running(e, s.owner && !s.ownerLife.expired() ? s.owner : nullptr);
    s.running = true;
    try {
        s.handle.resume();
    } catch (const std::exception& ex) {
        s.done = true;
        if (s.owner && !s.ownerLife.expired()) e.reportThrow(*s.owner, "routine", ex.what());
    } catch (...) {
        s.done = true;
        if (s.owner && !s.ownerLife.expired()) e.reportThrow(*s.owner, "routine", "unknown exception");
    }
    s.running = false;
    g_resuming = outer;
    if (s.handle.done()) s.done = true;
}

RoutineHandle Component::startRoutine(Routine routine) {
    auto st = routine.state();
    st->owner = this;
    st->ownerLife = object().lifeToken();
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->done; }),
                    routines_.end());
    routines_.push_back(st);
    Engine& e = engine();
    e.addRoutine(st);
    e.resumeRoutine(*st);
    return RoutineHandle{st};
}

void Component::stopRoutine(const RoutineHandle& h) {
    if (auto s = h.state.lock()) s->done = true;
}

void Engine::runRoutines() {
    const double now = time_.time;
    const auto frame = time_.frameCount;
    const std::size_t n = routines_.size();
    // By pointer, not a copy of the shared one: the list holds every state until the sweep below, whatever
    // a resumed routine starts, and a late race has many routines waiting (two atomic counts each a frame).
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done || s->running || s->ownerLife.expired()) continue;
        bool due = s->waitingFrame ? (frame > s->wakeFrame && time_.deltaTime > 0) : (now >= s->wakeAt);
        if (due) resumeRoutine(*s);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& s) { return (s->done || s->ownerLife.expired()) && !s->running; }),
                    routines_.end());
}

} // namespace pw
