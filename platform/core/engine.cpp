/*
 * Runs the game frame by frame and owns the tree of objects it works on. step() wraps runFrame(),
 * which takes input, then runs fixed steps, starts, updates, scheduled calls, routines, tweens,
 * late updates, destruction, scene loading and drawing in that order. Components enter the hook
 * lists when they awake and leave them in compactHookLists() after their deletion. Activation,
 * starts and destruction wait in queues of weak references, so callbacks may create or destroy
 * objects while a queue is worked through. A throw that escapes the frame ends in frameFault(),
 * which resets the frame's state and tries the recovery once.
 */
#include "platform/core/engine.h"

#include "platform/core/check.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/tween.h"
#include "platform/storage/prefs.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace pw {

Engine* Engine::current_ = nullptr;

Engine::Engine()
    : tweens_(std::make_unique<TweenRunner>()), resources_(std::make_unique<Resources>(*this)),
      scenes_(std::make_unique<SceneManager>(*this)) {
    // Set after the members are built, so a call to Engine::current() from one of their
    // constructors would not find this engine.
    current_ = this;
    const char* env = std::getenv("PLANKWAY_ASSETS");
    std::error_code ec;
    // A failed read sets ec, and findAssetDir then gets an empty path in place of the
    // executable's.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    resources_->setAssetDir(findAssetDir(env ? env : "", ec ? std::filesystem::path() : self, PLANKWAY_INSTALLED_ASSETS,
                                         PLANKWAY_ASSET_DIR));
    inputBackend_ = std::make_unique<ScriptedInput>();
}

Engine::~Engine() {
    Engine* previous = current_;
    // Callbacks run during teardown may ask for Engine::current() and must reach this engine, even
    // if another became current since. The earlier one is put back at the end.
    current_ = this;
    // Objects go before the subsystems: their onDisable may still talk to physics or audio.
    std::vector<Ref<Object>> roots(roots_.begin(), roots_.end());
    for (const Ref<Object>& r : roots)
        if (r) r->propagateActivation(false);
    // Whatever is still a root now (onDisable may have moved things) is deleted with its tree.
    while (!roots_.empty()) {
        // Taken off the list before the delete, so the loop gets shorter whatever the object's
        // teardown does to roots_.
        Object* r = roots_.back();
        roots_.pop_back();
        delete r;
    }
    // These lists hold raw pointers to components that are deleted by now; nothing may run them
    // again.
    updaters_.clear();
    lateUpdaters_.clear();
    fixedUpdaters_.clear();
    routines_.clear();
    invocations_.clear();
    tweens_.reset();
    subsystems_.clear();
    current_ = previous == this ? nullptr : previous;
}

Engine& Engine::current() {
    // Nothing to return safely: a call with no engine running is stopped where it is made.
    if (!current_) [[unlikely]] {
        // With current_ null, checkFailed() finds no engine log either and writes to stderr.
        checkFailed(__FILE__, __LINE__, "current_ (no engine is running)");
        std::abort();
    }
    return *current_;
}
Engine* Engine::currentOrNull() noexcept { return current_; }

void Engine::setPrefs(std::unique_ptr<Prefs> p) { prefs_ = std::move(p); }
Prefs& Engine::prefs() {
    // Without a call to setPrefs() the first use creates memory-backed prefs, so callers get a
    // valid reference.
    if (!prefs_) prefs_ = makeMemoryPrefs();
    return *prefs_;
}

// ---------------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------------

Object& Engine::create(const std::string& name, Transform* parent) {
    auto* o = new Object(*this, name);
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    } else {
        roots_.push_back(o);
    }
    // During a build the object stays dormant until the outermost BuildScope closes, so its awake
    // sees the finished tree.
    if (building()) pendingActivation_.push_back(Ref<Object>(o));
    return *o;
}

Object& instantiateEmpty(const std::string& name, Transform* parent) { return Engine::current().create(name, parent); }

Object* Engine::findRoot(const std::string& name) const {
    // A root marked for destruction stays in roots_ until the end of the frame, so it is skipped
    // by its flag. Among equal names the earliest in the list wins.
    for (Object* r : roots_)
        if (r->name() == name && !r->isDestroyed()) return r;
    return nullptr;
}

void Engine::addRoot(Object& o) {
    // The destructor deletes each entry of roots_, so an object must not be listed twice.
    if (std::find(roots_.begin(), roots_.end(), &o) == roots_.end()) roots_.push_back(&o);
}
void Engine::removeRoot(Object& o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end()); }

Engine::BuildScope::BuildScope(Engine& e) : engine(e) { ++e.buildDepth_; }

// Scopes nest, and only the outermost one activates. The queue is moved out first: a callback that
// opens its own scope then fills an empty queue and has it activated when that scope closes,
// without disturbing this loop.
Engine::BuildScope::~BuildScope() {
    if (--engine.buildDepth_ > 0) return;
    auto pending = std::move(engine.pendingActivation_);
    engine.pendingActivation_.clear();
    // Parents were created before children, so this visits each tree top-down; objects already activated
    // through an ancestor are skipped.
    for (auto& ref : pending) {
        Object* o = ref.get();
        // A tree destroyed while it was built (a refused template) never comes alive.
        if (!o || !o->activeInHierarchy() || o->isDestroyed()) continue;
        bool allDone = true;
        for (auto& c : o->components_)
            if (!c->awoken_ || (c->enabled_ && !c->enabledCalled_)) allDone = false;
        // The loop below goes by index and rereads the size, because an awake may add components
        // to this object. It breaks off as soon as an awake leaves the object inactive.
        if (allDone) continue;
        // Activate this object's components only; its children are in the pending list too.
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            if (!engine.bringAlive(*o->components_[i])) break;
        o->activatedOnce_ = true;
    }
}

// Awakes and enables one component, as far as that has not happened yet. Each flag is set before
// its callback, so a callback that leads back here does not run twice. Returns false if awake left
// the object inactive; onEnable is then held back and the caller should stop. start is only queued
// here and runs in runStarts().
bool Engine::bringAlive(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        componentAwoken(c);
        guarded(c, "awake", [&] { c.awake(); });
        if (!c.object().activeInHierarchy()) return false;
    }
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        guarded(c, "onEnable", [&] { c.onEnable(); });
        if (!c.started_) scheduleStart(c);
    }
    return true;
}

// Registration happens once, at awake, and stays while the component is disabled; runHook() skips
// it then.
void Engine::componentAwoken(Component& c) {
    if (c.hooks_ & HookUpdate) updaters_.push_back(&c);
    if (c.hooks_ & HookLateUpdate) lateUpdaters_.push_back(&c);
    if (c.hooks_ & HookFixedUpdate) fixedUpdaters_.push_back(&c);
}

void Engine::scheduleStart(Component& c) { pendingStart_.push_back(Ref<Component>(&c)); }

// Marking an object twice does no harm: the entries are weak, and the second is empty once the
// first has deleted the object.
void Engine::markForDestruction(Object& o) { toDestroy_.emplace_back(&o); }

void Engine::objectDeleted(Object&) { --liveObjects_; }

// Must be called while the components still exist, as their flags are read here. The hook lists
// are only marked dirty, since erasing now would shift entries under a runHook() pass.
void Engine::componentsGone(const std::vector<std::unique_ptr<Component>>& list) {
    for (auto& c : list)
        if (c->awoken_ && c->hooks_) {
            deadComponents_.push_back(c.get());
            hookListsDirty_ = true;
        }
}

void Engine::walkTree(Object& o, const std::function<void(Object&)>& fn) {
    fn(o);
    // A copy, because fn may reparent objects during the walk. It is taken after fn(o), so
    // children that fn adds to o are still visited.
    auto kids = o.transform_.children_;
    for (Transform* ch : kids) walkTree(ch->object(), fn);
}

void Engine::sendOnDestroy(Object& root) {
    walkTree(root, [&](Object& o) {
        for (auto& c : o.components_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    });
}

// Inactive objects and disabled components are included; having been awoken is enough.
void Engine::forEachAwokenComponent(const std::function<void(Component&)>& fn) {
    auto roots = roots_;
    for (Object* r : roots)
        walkTree(*r, [&](Object& o) {
            for (auto& c : o.components_)
                if (c->awoken_) fn(*c);
        });
}

void Engine::clearScene() {
    // Weak copies: a callback of one root may reparent another root under it, which then goes with it.
    std::vector<Ref<Object>> roots(roots_.begin(), roots_.end());
    for (const Ref<Object>& ref : roots) {
        Object* r = ref.get();
        if (!r || r->transform_.parent_) continue;
        // The survival flag does not spare a root that is already marked for destruction.
        if (r->survivesSceneLoad() && !r->isDestroyed()) continue;
        r->propagateActivation(false);
        sendOnDestroy(*r);
        // The callbacks above may have deleted this root or moved it under another, whose tree now
        // owns it.
        if (!ref || r->transform_.parent_) continue;
        removeRoot(*r);
        delete r;
    }
    // Done before new objects are built: a new component may get the address of a deleted one and
    // would be struck from the lists with it.
    if (hookListsDirty_) compactHookLists();
    // What was marked in the cleared scene went with it; a survivor marked for destruction still goes.
    toDestroy_.erase(std::remove_if(toDestroy_.begin(), toDestroy_.end(), [](const Ref<Object>& o) { return !o; }),
                     toDestroy_.end());
}

void Engine::reportThrow(Component& c, const char* what, const char* msg) noexcept {
    // Building the text can throw when memory is short, and leaving a noexcept function that way
    // would end the program.
    try {
        const std::string objectName = c.object_ ? c.object().name() : "?";
        log_.write(LogLevel::Error,
                   std::string(c.typeName()) + " on '" + objectName + "' threw in " + what + ": " + msg);
    } catch (...) {}
}

// ---------------------------------------------------------------------------------------------------
// Scheduled calls and routines
// ---------------------------------------------------------------------------------------------------

void Engine::addInvocation(Invocation inv) {
    inv.seq = ++invocationSeq_;
    invocations_.push_back(std::move(inv));
}

// A null name cancels each call of the component. Entries are only blanked; runInvocations()
// erases them at its end.
void Engine::cancelInvocations(const Component& c, const std::string* name) {
    for (auto& inv : invocations_)
        if (inv.owner.get() == &c && (!name || inv.name == *name)) inv.fn = nullptr;
}

bool Engine::hasInvocation(const Component& c, const std::string& name) const {
    for (auto& inv : invocations_)
        if (inv.fn && inv.owner.get() == &c && inv.name == name) return true;
    return false;
}

// Due calls are first taken out into run and then called, because a call may schedule another and
// so reallocate invocations_.
void Engine::runInvocations() {
    const double now = time_.time;
    // Due calls in the order of their due time, then of scheduling.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < invocations_.size(); ++i)
        if (invocations_[i].fn && invocations_[i].due <= now) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        auto& x = invocations_[a];
        auto& y = invocations_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    std::vector<Invocation> run;
    run.reserve(due.size());
    for (std::size_t i : due) {
        Invocation& inv = invocations_[i];
        if (inv.interval >= 0) {
            Invocation copy = inv;
            run.push_back(std::move(copy));
            inv.due += inv.interval;
            // One call per frame at most, and missed ones are dropped. With interval 0.5 and due
            // 1.0, a call at time 1.1 is next due at 1.5, but one at 3.0 is next due at 3.5. An
            // interval of 0 runs once a frame.
            if (inv.due <= now) inv.due = now + inv.interval;
        } else {
            run.push_back(std::move(inv));
            // A moved-from function need not be empty, so it is cleared by hand for the erase
            // below.
            inv.fn = nullptr;
        }
    }
    for (auto& inv : run) {
        Component* c = inv.owner.get();
        // The owner may have been deleted by an earlier call of this pass.
        if (!c || !inv.fn) continue;
        // A call cancelled by an earlier call of this step does not run.
        if (inv.interval >= 0 && !hasInvocation(*c, inv.name)) continue;
        guarded(*c, "scheduled call", [&] { inv.fn(); });
    }
    invocations_.erase(
        std::remove_if(invocations_.begin(), invocations_.end(), [](const Invocation& i) { return !i.fn || !i.owner; }),
        invocations_.end());
}

// ---------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------

void Engine::runHook(unsigned char hook) {
    auto& list = hook == HookUpdate ? updaters_ : hook == HookLateUpdate ? lateUpdaters_ : fixedUpdaters_;
    const char* what = hook == HookUpdate ? "update" : hook == HookLateUpdate ? "lateUpdate" : "fixedUpdate";
    const std::size_t n = list.size(); // components awoken during this pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        // Read by index, since an awake inside a hook can append to the list and reallocate it.
        Component* c = list[i];
        // Because of started_, no hook runs before the component's start has been called.
        if (!c->started_ || !c->enabled_ || !c->object_->activeInHierarchy()) continue;
        RunningScope running(*this, c);
        // The try is inside the loop, so one component that throws is logged and the rest still
        // run.
        try {
            if (hook == HookUpdate) c->update();
            else if (hook == HookLateUpdate) c->lateUpdate();
            else c->fixedUpdate();
        } catch (const std::exception& e) {
            reportThrow(*c, what, e.what());
        } catch (...) {
            reportThrow(*c, what, "unknown exception");
        }
    }
}

void Engine::runStarts() {
    // Starts may enable further components; those start in this pass too.
    for (std::size_t guard = 0; guard < 8 && !pendingStart_.empty(); ++guard) {
        // Up to eight rounds, each with its own batch; what is queued after that waits for the
        // next frame. A component skipped as inactive leaves the queue, and bringAlive() queues it
        // again at its next onEnable.
        auto pending = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& r : pending) {
            Component* c = r.get();
            // An object destroyed before its first frame (a duplicate that removed itself in awake) never starts.
            if (!c || c->started_ || c->object().isDestroyed() || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            guarded(*c, "start", [&] { c->start(); });
        }
    }
}

void Engine::runFixedSteps() {
    const float fixed = time_.fixedDeltaTime;
    fixedAccumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
    const float frameDelta = time_.deltaTime;
    int steps = 0;
    // Adding 0.5 rounds to the nearest count, so a quotient of 4.9999 still gives 5 steps.
    const int maxSteps = static_cast<int>(time_.maximumDeltaTime / fixed + 0.5f);
    // The small tolerance keeps rounding in the sums from delaying a step by a frame.
    while (fixedAccumulator_ >= fixed - 1e-7 && steps < maxSteps) {
        fixedAccumulator_ -= fixed;
        ++steps;
        time_.inFixedStep = true;
        // Code in a fixed step reads the step length as deltaTime; the frame's own value is put
        // back after the physics.
        time_.deltaTime = fixed;
        stage_ = "fixedUpdate";
        runHook(HookFixedUpdate);
        stage_ = "physics step";
        for (std::size_t i = 0; i < subsystems_.size(); ++i) {
            stageSubsystem_ = subsystems_[i].get();
            subsystems_[i]->physicsStep(fixed);
        }
        stageSubsystem_ = nullptr;
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    if (steps == maxSteps && fixedAccumulator_ > fixed) fixedAccumulator_ = 0; // drop what the cap cut off
}

void Engine::runDestruction() {
    // Destroying may destroy more (onDestroy of a component); loop until nothing is left. Entries are weak:
    // an object destroyed after its parent in the same frame is already gone with the parent.
    while (!toDestroy_.empty()) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (const Ref<Object>& ref : batch) {
            Object* o = ref.get();
            if (!o) continue;
            Transform* parent = o->transform_.parent_;
            if (parent && parent->object().isDestroyed()) continue; // goes with its ancestor
            // Order matters: the tree is deactivated, then told of its destruction, then detached
            // so that no parent keeps a pointer to it, and deleted last.
            if (o->activeInHierarchy()) o->propagateActivation(false);
            sendOnDestroy(*o);
            o->transform_.detachFromParent();
            delete o;
        }
    }
}

// The dead pointers are sorted for the binary search and only compared, never followed, as their
// components are gone. remove_if keeps the order of the remaining ones, and so the order of
// updates.
void Engine::compactHookLists() {
    std::sort(deadComponents_.begin(), deadComponents_.end());
    auto dead = [&](Component* c) { return std::binary_search(deadComponents_.begin(), deadComponents_.end(), c); };
    for (auto* list : {&updaters_, &lateUpdaters_, &fixedUpdaters_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    deadComponents_.clear();
    hookListsDirty_ = false;
}

void Engine::step(float dt) {
    // With several engines alive, the one being stepped is the current one.
    current_ = this;
    try {
        runFrame(dt);
    } catch (const std::exception& e) {
        frameFault(e.what());
    } catch (...) {
        frameFault("unknown exception");
    }
}

void Engine::runFrame(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    // A timeScale of 0 stops time and deltaTime, while unscaledTime and the clock go on.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    ++time_.frameCount;
    clock_.advanceTo(time_.unscaledTime);
    inFrame_ = true;

    // 1. Input.
    stage_ = "input";
    {
        InputBackend::Sample s = inputBackend_ ? inputBackend_->sample() : InputBackend::Sample{};
        lastSample_ = s;
        // Press and release come from comparing with the previous frame, so the old state is read
        // before it is overwritten.
        const bool wasHeld = input_.held;
        input_.pressed = s.held && !wasHeld;
        input_.released = !s.held && wasHeld;
        // Zero on the frame of the press, or the jump from the last release point would count as a
        // drag. The release frame still reports its movement.
        input_.delta = (wasHeld || s.held) && !input_.pressed ? s.position - input_.position : Vec2(0);
        input_.position = s.position;
        input_.held = s.held;
        input_.windowWidth = s.windowWidth;
        input_.windowHeight = s.windowHeight;
        // A claim lasts from the press to the release, including the release frame.
        if (input_.pressed || (!input_.held && !input_.released)) input_.claimedByUi = false;
        const float steer = std::clamp(s.steer, -1.0f, 1.0f);
        input_.steerReleased = input_.steer != 0 && steer == 0;
        input_.steer = steer;
        // Uses the real dt, so steering ignores timeScale: steer 0.5 at a keyDragSpeed of 800 over
        // 0.02 seconds gives 8 pixels.
        input_.steerPixels = steer * input_.keyDragSpeed * dt;
        const float side = s.position.x < s.windowWidth * 0.5f ? -1.0f : 1.0f;
        input_.holdPixels = input_.holdToTurn && s.held ? side * input_.keyDragSpeed * dt : 0.0f;
        input_.mainPressed = s.main;
        input_.pausePressed = s.pause;
        input_.backPressed = s.back;
    }
    stage_ = "frame start";
    for (std::size_t i = 0; i < subsystems_.size(); ++i) {
        stageSubsystem_ = subsystems_[i].get();
        subsystems_[i]->beginFrame();
    }
    stageSubsystem_ = nullptr;

    runFixedSteps(); // 2.
    stage_ = "start";
    // Before the update, so a component started here gets its first update in the same frame, but
    // its first fixedUpdate in a later one.
    runStarts(); // 3.
    stage_ = "update";
    runHook(HookUpdate); // 4.
    stage_ = "scheduled calls";
    runInvocations(); // 5.
    stage_ = "routines";
    runRoutines(); // 6.
    stage_ = "tweens";
    tweens_->update(time_.deltaTime, time_.unscaledDeltaTime); // 7.
    stage_ = "lateUpdate";
    runHook(HookLateUpdate); // 8.
    stage_ = "deferred destruction";
    // Objects marked during the frame stay whole through lateUpdate and go here together.
    runDestruction(); // 9.
    inFrame_ = false;
    // Cleared before the scene load for the same reason of reused addresses, and again after it
    // for what the load deleted.
    if (hookListsDirty_) compactHookLists();
    stage_ = "scene load";
    scenes_->frameEnd();
    if (hookListsDirty_) compactHookLists();
    stage_ = "drawing";
    if (!headless_)
        for (std::size_t i = 0; i < subsystems_.size(); ++i) {
            stageSubsystem_ = subsystems_[i].get();
            subsystems_[i]->endFrame(); // 10.
        }
    stageSubsystem_ = nullptr;
    stage_ = nullptr;
}

std::string Engine::stageName() const {
    std::string where = stage_ ? stage_ : "between frames";
    if (const Subsystem* s = stageSubsystem_) {
        const char* mangled = typeid(*s).name();
        int status = 0;
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        where += std::string(" of ") + (status == 0 && name ? name : mangled);
        // __cxa_demangle allocates the name with malloc, so it is freed here; on failure it is
        // null, which free accepts.
        std::free(name);
    }
    if (!scenes_->building().empty()) where += " (building scene \"" + scenes_->building() + "\")";
    return where;
}

void Engine::quitAfterFault(const std::string& why) noexcept {
    // Set before the logging, so the quit stands even if writing the line throws.
    quitRequested_ = true;
    try {
        log_.write(LogLevel::Error, why + ": quitting");
    } catch (...) {}
}

void Engine::frameFault(const char* msg) noexcept {
    // The report comes first, because stageName() reads the stage and scene name that are reset
    // below.
    try {
        log_.write(LogLevel::Error,
                   "frame " + std::to_string(time_.frameCount) + " stopped in " + stageName() + ": " + msg);
    } catch (...) {}
    // The frame is over where it stopped: put back what only lasts for the length of one.
    inFrame_ = false;
    time_.inFixedStep = false;
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    running_ = nullptr;
    stage_ = nullptr;
    stageSubsystem_ = nullptr;
    scenes_->abandonBuild();
    if (hookListsDirty_) compactHookLists();
    // Without a recovery the fault is only logged, and the next step() runs a new frame.
    if (!recovery_) return;
    // A fault straight after a recovery, or in it, means the game cannot settle: it ends instead of looping.
    if (recoveredAt_ > 0 && time_.frameCount - recoveredAt_ < kSettleFrames) {
        quitAfterFault("the game faults again straight after recovering");
        return;
    }
    // Noted before the recovery runs, so that a fault in the frames after it is measured from
    // here. With kSettleFrames at 60 and a recovery at frame 100, a fault at 130 quits and one at
    // 200 recovers again.
    recoveredAt_ = time_.frameCount;
    try {
        recovery_();
    } catch (const std::exception& e) {
        quitAfterFault(std::string("the recovery threw: ") + e.what());
    } catch (...) {
        quitAfterFault("the recovery threw: unknown exception");
    }
    scenes_->abandonBuild();
}

void Engine::applicationPause(bool paused) {
    forEachAwokenComponent(
        [&](Component& c) { guarded(c, "onApplicationPause", [&] { c.onApplicationPause(paused); }); });
}

void Engine::quit() {
    forEachAwokenComponent([&](Component& c) { guarded(c, "onApplicationQuit", [&] { c.onApplicationQuit(); }); });
    // After the callbacks, so that prefs they write are already in when maintenance runs.
    if (prefs_) prefs_->maintenance();
    quitRequested_ = true;
}

} // namespace pw
