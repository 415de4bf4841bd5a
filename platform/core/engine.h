#pragma once
// The engine runtime: owns the scene, runs the frame in its fixed order, and hosts the subsystems.
//
// Order of one frame (step):
//   1. input is sampled;
//   2. zero or more physics steps of 0.02 s game time: every fixedUpdate, then the subsystems' physics
//      step (the physics world steps and reports triggers and collisions);
//   3. pending start steps;
//   4. every update;
//   5. scheduled calls that are due;
//   6. timed routines that are due;
//   7. tweens;
//   8. every lateUpdate;
//   9. deferred destruction (and a pending scene switch);
//  10. rendering and audio through the subsystems (nothing in headless mode).
//
// Everything runs on one thread. A callback that throws is caught, logged with the component and object
// name, and the frame goes on. A throw that gets past them (a scene builder, a subsystem) stops the frame
// where it is: it is logged with the step, the subsystem or the scene that was running, and the recovery
// the game set runs (the game goes back to its lobby). A fault within 60 frames of the last recovery, or
// in the recovery itself, quits (quitRequested): the game cannot settle.
//
// Per-frame hooks (fixedUpdate, update, lateUpdate) run in the order the components woke. For a tree
// built at once that is creation order, parents before children; a component on a hidden object wakes,
// and so takes its place, when the object is first shown. The same steps give the same order every run.

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pw {

class TweenRunner;
struct TweenData;
struct RoutineState;
class Resources;
class SceneManager;
class Prefs;

// A service that takes part in the frame (physics, navigation, renderer, audio, UI). Created on first use
// through Engine::subsystem<T>(); subsystems run in the order they were created.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void beginFrame() {}              // after input is sampled, before physics
    virtual void physicsStep(float /*dt*/) {} // after every fixedUpdate of a step
    virtual void endFrame() {}                // after deferred destruction: draw, play, present
};

struct TimeState {
    float deltaTime = 0; // scaled frame time
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0; // game time since start (scaled)
    double unscaledTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.1f; // cap on game time consumed by physics in one frame (0.1 s = 5 steps)
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The one running engine; the static facades (Time, Input, ...) read it.
    [[nodiscard]] static Engine& current();
    [[nodiscard]] static Engine* currentOrNull() noexcept;

    // --- The frame. dt is the unscaled frame time in seconds.
    void step(float dt);
    // Runs after a frame that stopped on a throw, between frames (a scene can be loaded at once).
    void setRecovery(std::function<void()> recover) { recovery_ = std::move(recover); }
    void quit(); // sends onApplicationQuit to every component and sets quitRequested
    [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }
    void requestQuit() noexcept { quitRequested_ = true; }
    void applicationPause(bool paused);

    [[nodiscard]] TimeState& time() noexcept { return time_; }
    [[nodiscard]] InputState& input() noexcept { return input_; }
    void setInputBackend(std::unique_ptr<InputBackend> b) { inputBackend_ = std::move(b); }
    [[nodiscard]] InputBackend* inputBackend() const noexcept { return inputBackend_.get(); }
    // What the backend gave this frame, before anything took its presses (a replay writes it down).
    [[nodiscard]] const InputBackend::Sample& lastSample() const noexcept { return lastSample_; }
    // Game time not yet spent on physics steps: with the time state, where the frame rhythm stands (a
    // replay puts both back to start its race where it started).
    [[nodiscard]] double fixedAccumulator() const noexcept { return fixedAccumulator_; }
    void setFixedAccumulator(double a) noexcept { fixedAccumulator_ = a; }
    [[nodiscard]] LogSink& log() noexcept { return log_; }
    [[nodiscard]] RandomSource& random() noexcept { return random_; }
    [[nodiscard]] EngineClock& clock() noexcept { return clock_; }
    [[nodiscard]] TweenRunner& tweens() noexcept { return *tweens_; }
    [[nodiscard]] Resources& resources() noexcept { return *resources_; }
    [[nodiscard]] SceneManager& scenes() noexcept { return *scenes_; }
    [[nodiscard]] bool headless() const noexcept { return headless_; }
    void setHeadless(bool h) noexcept { headless_ = h; }

    // The preferences store; set by the app (or a test) before gameplay runs.
    void setPrefs(std::unique_ptr<Prefs> p);
    [[nodiscard]] Prefs& prefs();

    // --- Objects.
    // Creates an active object under parent (or as a root). Inside a template build (see BuildScope) its
    // components wait for their awake until the build ends.
    Object& create(const std::string& name, Transform* parent = nullptr);
    void destroy(Object& o) { o.destroy(); }
    [[nodiscard]] const std::vector<Object*>& roots() const noexcept { return roots_; }
    [[nodiscard]] Object* findRoot(const std::string& name) const;
    // Deletes every root that does not survive scene loads, at once (used by the scene manager).
    void clearScene();

    // While a BuildScope is alive, activation of new objects is held back; when the outermost scope ends,
    // the built objects awake (whole trees at once, so awake sees siblings built after it).
    struct BuildScope {
        explicit BuildScope(Engine& e);
        ~BuildScope();
        Engine& engine;
    };

    // --- Subsystems.
    template <class T> T& subsystem() {
        auto it = subsystemIndex_.find(std::type_index(typeid(T)));
        if (it != subsystemIndex_.end()) return static_cast<T&>(*subsystems_[it->second]);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        subsystemIndex_[std::type_index(typeid(T))] = subsystems_.size();
        subsystems_.push_back(std::move(s));
        return ref;
    }
    template <class T> [[nodiscard]] T* findSubsystem() const {
        auto it = subsystemIndex_.find(std::type_index(typeid(T)));
        return it == subsystemIndex_.end() ? nullptr : static_cast<T*>(subsystems_[it->second].get());
    }

    // The component whose callback, routine, scheduled call or tween completion is running (null between
    // them).
    [[nodiscard]] Component* runningComponent() const noexcept { return running_; }
    struct RunningScope {
        RunningScope(Engine& e, Component* c) : engine(e), previous(e.running_) { e.running_ = c; }
        ~RunningScope() { engine.running_ = previous; }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;
        Engine& engine;
        Component* previous;
    };

    // Runs fn, catching and logging what it throws, naming the component.
    template <class F> void guarded(Component& c, const char* what, F&& fn) noexcept {
        RunningScope running(*this, &c);
        try {
            fn();
        } catch (const std::exception& e) {
            reportThrow(c, what, e.what());
        } catch (...) {
            reportThrow(c, what, "unknown exception");
        }
    }

    // Statistics for tests and benchmarks.
    [[nodiscard]] std::size_t liveObjectCount() const noexcept { return liveObjects_; }

    // True between the start of a frame and its deferred-destruction step: objects must not be deleted.
    [[nodiscard]] bool inFrame() const noexcept { return inFrame_; }

private:
    // The engine's inside, for the object model (Object, Transform, Component) and the tweens only:
    // gameplay never calls these.
    friend class Object;
    friend class Transform;
    friend class Component;
    friend struct TweenData;

    // Brings c alive where its object is active: wakes it the first time (awake), then enables it when it
    // is enabled and not yet (onEnable) and queues its start. False when its awake hid its object: the
    // caller then leaves the rest of the object (its later components, its children) for the next showing.
    bool bringAlive(Component& c);
    // Resumes a routine up to its next wait, as its owner; a throw ends it and is logged.
    void resumeRoutine(RoutineState& s);

    void componentAwoken(Component& c);
    void scheduleStart(Component& c);
    void addRoot(Object& o);
    void removeRoot(Object& o);
    void markForDestruction(Object& o);
    [[nodiscard]] bool building() const noexcept { return buildDepth_ > 0; }
    void deferActivation(Object& o) {
        if (pendingActivation_.empty() || pendingActivation_.back().get() != &o)
            pendingActivation_.push_back(Ref<Object>(o));
    }
    struct Invocation {
        Ref<Component> owner;
        std::string name;
        double due;
        float interval; // < 0: once
        std::function<void()> fn;
        std::uint64_t seq;
    };
    void addInvocation(Invocation inv);
    void cancelInvocations(const Component& c, const std::string* name);
    [[nodiscard]] bool hasInvocation(const Component& c, const std::string& name) const;
    void addRoutine(std::shared_ptr<RoutineState> r);
    void objectCreated() noexcept { ++liveObjects_; }
    void objectDeleted(Object& o);
    void componentsGone(const std::vector<std::unique_ptr<Component>>& list);
    void reportThrow(Component& c, const char* what, const char* msg) noexcept;

    void runFrame(float dt);
    // The last-resort catch of a frame: logs what was running, tidies the frame's state, recovers.
    void frameFault(const char* msg) noexcept;
    void quitAfterFault(const std::string& why) noexcept;
    [[nodiscard]] std::string stageName() const;
    void runFixedSteps();
    void runStarts();
    void runHook(unsigned char hook);
    void runInvocations();
    void runRoutines();
    void runDestruction();
    void compactHookLists();
    // Calls fn on o, then on its subtree top-down. Each child list is copied before it is walked, so a
    // callback that adds, removes or reparents children does not upset the walk.
    void walkTree(Object& o, const std::function<void(Object&)>& fn);
    // onDestroy for every component of the tree, just before it is deleted.
    void sendOnDestroy(Object& root);
    // fn for every awoken component of every object, roots in order, each tree top-down.
    void forEachAwokenComponent(const std::function<void(Component&)>& fn);

    static Engine* current_;
    TimeState time_;
    InputState input_;
    std::unique_ptr<InputBackend> inputBackend_;
    InputBackend::Sample lastSample_;
    LogSink log_;
    RandomSource random_;
    EngineClock clock_;
    std::unique_ptr<TweenRunner> tweens_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Prefs> prefs_;
    bool headless_ = true;
    bool quitRequested_ = false;
    double fixedAccumulator_ = 0;

    std::vector<Object*> roots_;
    std::vector<Ref<Object>> pendingActivation_;
    std::vector<Ref<Component>> pendingStart_;
    // Components with per-frame hooks, in awake order; dead entries are compacted between frames.
    // Raw pointers: a dying component is reported (componentsGone) and removed before the next pass.
    std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_;
    std::vector<Component*> deadComponents_;
    std::vector<Invocation> invocations_;
    std::uint64_t invocationSeq_ = 0;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Ref<Object>> toDestroy_;
    int buildDepth_ = 0;
    std::size_t liveObjects_ = 0;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::unordered_map<std::type_index, std::size_t> subsystemIndex_;
    bool hookListsDirty_ = false;
    bool inFrame_ = false;
    Component* running_ = nullptr;
    // What the frame is doing, for the last-resort report.
    const char* stage_ = nullptr;
    const Subsystem* stageSubsystem_ = nullptr;
    std::function<void()> recovery_;
    static constexpr std::uint64_t kSettleFrames = 60;
    std::uint64_t recoveredAt_ = 0; // frame of the last recovery (0: none)
};

// --- Static facades over the current engine, for gameplay code.
struct Time {
    static float deltaTime() { return Engine::current().time().deltaTime; }
    static float unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
    static float fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
    static float timeScale() { return Engine::current().time().timeScale; }
    static void setTimeScale(float s) { Engine::current().time().timeScale = s < 0 ? 0 : s; }
    static double time() { return Engine::current().time().time; }
    static double unscaledTime() { return Engine::current().time().unscaledTime; }
    static std::uint64_t frameCount() { return Engine::current().time().frameCount; }
};

// The pointer as gameplay sees it: keys or a stick that steer count as a held, moving pointer (input.h).
struct Input {
    static bool pointerHeld() {
        auto& s = Engine::current().input();
        return (s.held && !s.claimedByUi) || s.steering();
    }
    static bool pointerPressed() {
        auto& s = Engine::current().input();
        return s.pressed && !s.claimedByUi;
    }
    static bool pointerReleased() {
        auto& s = Engine::current().input();
        return (s.released && !s.claimedByUi) || s.steerReleased;
    }
    static bool pausePressed() { return Engine::current().input().pausePressed; }
    static bool backPressed() { return Engine::current().input().backPressed; }
    // "Mouse X": horizontal pointer movement since the previous frame, in axis units (see input.h).
    static float axis(const std::string& name) { return Engine::current().input().axis(name); }
    static Vec2 pointerPosition() { return Engine::current().input().position; }
};

struct Log {
    static void info(const std::string& s) { Engine::current().log().write(LogLevel::Info, s); }
    static void warning(const std::string& s) { Engine::current().log().write(LogLevel::Warning, s); }
    static void error(const std::string& s) { Engine::current().log().write(LogLevel::Error, s); }
};

struct Random {
    // Uniform integer in [min, max); returns min when the range is empty.
    static int range(int min, int max) { return Engine::current().random().range(min, max); }
    // Uniform float in [min, max].
    static float range(float min, float max) { return Engine::current().random().range(min, max); }
    static float value() { return Engine::current().random().range(0.0f, 1.0f); }
    static void seed(std::uint64_t s) { Engine::current().random().seed(s); }
};

struct Clock {
    static DateTime now() { return Engine::current().clock().now(); }
};

// Objects of the current engine.
Object& instantiateEmpty(const std::string& name, Transform* parent = nullptr);

} // namespace pw
