#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine playGame::countDownStart() {
//       while (countDown >= 0) {
//           ...
//           co_await waitSeconds(0.5f); // seconds of game time: frozen while the time scale is 0
//           co_await nextFrame();       // resumes in the next frame's routine step
//       }
//   }
//   startRoutine(countDownStart()); // a Routine is [[nodiscard]]: called without startRoutine it never runs
//
// A routine starts at once and runs up to its first wait. A wait resumes on the first routine step past its
// deadline. The routine belongs to its component: it keeps running while the object is hidden, and it ends
// (its frame is destroyed without resuming) when the object is destroyed or stopRoutine is called.

#include <coroutine>
#include <exception>
#include <memory>

namespace pw {

class Component;

struct RoutineState {
    std::coroutine_handle<> handle;
    double wakeAt = 0;           // game time
    std::uint64_t wakeFrame = 0; // frame number for nextFrame
    bool waitingFrame = false;
    bool done = false;
    bool running = false;
    Component* owner = nullptr;
    std::weak_ptr<const char> ownerLife;
    ~RoutineState() {
        if (handle) handle.destroy();
    }
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        // Raw: the state owns the coroutine frame (and so this promise), not the other way round.
        RoutineState* state = nullptr;
        Routine get_return_object() {
            auto s = std::make_shared<RoutineState>();
            s->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            state = s.get();
            return Routine(std::move(s));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept { state->done = true; }
        void unhandled_exception() {
            state->done = true;
            throw;
        }
    };

    explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    [[nodiscard]] std::shared_ptr<RoutineState> state() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

// Awaitables. They read the engine's current game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};
// Not `wait`: that name belongs to the process wait of <sys/wait.h>.
inline WaitSeconds waitSeconds(float seconds) { return WaitSeconds{seconds}; }
inline WaitFrame nextFrame() { return WaitFrame{}; }

} // namespace pw
