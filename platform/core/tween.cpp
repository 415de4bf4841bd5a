/*
 * Runs timed changes to transforms and plain float values, frame by frame. The functions in
 * namespace tween go through make, which fills a TweenData, hands it to the engine's TweenRunner
 * and returns a Tween handle on the same shared data, so chained setters still change a tween that
 * is already listed. An update drops tweens whose target or owner is gone, adds the frame's time,
 * and lets advance turn elapsed time into an eased fraction that TweenData::apply writes.
 * Completions are collected during that pass and called after it.
 */
#include "platform/core/tween.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace pw {

// Expects t between 0 and 1 and maps 0 to 0 and 1 to 1, up to rounding. The Back curves leave that
// range on the way: OutBack at 0.5 gives 1 - 0.338 + 0.425 = 1.088, so whatever receives the
// result must bear values a little past its end points.
float applyEase(Ease e, float t) {
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    const float pi = glm::pi<float>();
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine: return std::sin(t * pi / 2.0f);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    return t;
}

enum class TweenKind { Move, MoveLocal, MoveY, Rotate, RotateLocal, LookAt, Scale, Value, Call };

struct TweenData {
    TweenKind kind;
    Ref<Object> target;
    // The component it serves; the tween dies with its object too.
    Ref<Component> owner;
    // Kept beside the component because alive() has to ask the object whether it is being
    // destroyed.
    Ref<Object> ownerObject;
    Vec3 fromV{0}, toV{0};
    Quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
    float fromF = 0, toF = 0;
    std::function<void(float)> setter;
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1; // -1 endless
    bool yoyo = false;
    bool unscaled = false;
    // Set by the first advance, after the start value was due to be read. Until then the from
    // fields of transform tweens hold defaults, not a real state.
    bool started = false;
    bool killed = false;
    bool done = false;
    std::function<void()> onComplete;

    // Target and owner both still there and not on their way out.
    [[nodiscard]] bool alive() const {
        Object* t = target.get();
        if (!t || t->isDestroyed()) return false;
        Object* o = ownerObject.get();
        return o && !o->isDestroyed();
    }

    // Logs what a setter or completion threw, naming the owning component.
    void report(const char* what, const char* msg) const {
        if (Component* c = owner.get()) Engine::current().reportThrow(*c, what, msg);
    }

    // Reads the start state once, when the delay is over. For LookAt the end rotation is worked
    // out here too, from the position at that moment, so later movement of the object does not
    // change where it turns.
    void capture(Transform& t) {
        switch (kind) {
        case TweenKind::Move: fromV = t.position(); break;
        case TweenKind::MoveLocal: fromV = t.localPosition(); break;
        case TweenKind::MoveY: fromV = t.position(); break;
        case TweenKind::Rotate: fromQ = t.rotation(); break;
        case TweenKind::RotateLocal: fromQ = t.localRotation(); break;
        case TweenKind::LookAt: {
            fromQ = t.rotation();
            Vec3 d = toV - t.position();
            // A target at the object's own position has no direction, and normalizing a zero
            // vector would give NaN, so the object keeps its rotation.
            toQ = glm::length(d) > 1e-6f ? glm::quatLookAtLH(glm::normalize(d), Vec3(0, 1, 0)) : fromQ;
            break;
        }
        case TweenKind::Scale: fromV = t.localScale(); break;
        default: break;
        }
    }

    void apply(Transform* t, float k) {
        switch (kind) {
        case TweenKind::Move: t->setPosition(glm::mix(fromV, toV, k)); break;
        case TweenKind::MoveLocal: t->setLocalPosition(glm::mix(fromV, toV, k)); break;
        case TweenKind::MoveY: {
            // x and z are read afresh and written back unchanged, so something else may move the
            // object sideways during the tween.
            Vec3 p = t->position();
            p.y = fromV.y + (toF - fromV.y) * k;
            t->setPosition(p);
            break;
        }
        case TweenKind::Rotate:
        case TweenKind::LookAt: t->setRotation(glm::slerp(fromQ, toQ, k)); break;
        case TweenKind::RotateLocal: t->setLocalRotation(glm::slerp(fromQ, toQ, k)); break;
        case TweenKind::Scale: t->setLocalScale(glm::mix(fromV, toV, k)); break;
        case TweenKind::Value:
            if (setter) setter(fromF + (toF - fromF) * k);
            break;
        case TweenKind::Call: break;
        }
    }
};

Tween& Tween::ease(Ease e) {
    if (d_) d_->ease = e;
    return *this;
}
Tween& Tween::delay(float s) {
    if (d_) d_->delay = std::max(0.0f, s);
    return *this;
}
Tween& Tween::loopsYoyo() { return loops(-1, true); }
Tween& Tween::loops(int count, bool yoyo) {
    if (d_) {
        // A count of 0 would never count as finished in advance, which treats loops above 0 as
        // finite and the rest as endless, so it becomes a single play.
        d_->loops = count == 0 ? 1 : count;
        d_->yoyo = yoyo;
    }
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    if (d_) d_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::unscaled() {
    if (d_) d_->unscaled = true;
    return *this;
}
void Tween::kill() {
    // Just flags the tween. The runner skips it from then on and removes it at the end of a pass,
    // which makes this usable from inside a setter while the list is being walked.
    if (d_) d_->killed = true;
}
bool Tween::active() const { return d_ && !d_->killed && !d_->done && d_->alive(); }

namespace {
Quat eulerQuat(const Vec3& deg) {
    Vec3 r = glm::radians(deg);
    // Degrees in, and the order matters: the rightmost factor acts first, so a vector is turned
    // about z, then x, then y.
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
}
// Shared start of the tween functions. init fills in the end values before the tween is listed;
// start values of transforms are left to capture. A refused call returns an empty Tween, whose
// setters do nothing, so a chain on it still works.
Tween make(Component& owner, Object& target, TweenKind kind, float duration,
           const std::function<void(TweenData&)>& init) {
    Engine& engine = target.engine();
    // From outside every callback nothing else vouches for the owner: one already on its way out means the
    // caller holds a component that is gone, and its completion would never run.
    PW_CHECK(engine.runningComponent() || !owner.object().isDestroyed(), Tween());
    auto d = std::make_shared<TweenData>();
    d->kind = kind;
    d->target = Ref<Object>(&target);
    d->owner = Ref<Component>(&owner);
    d->ownerObject = Ref<Object>(&owner.object());
    d->duration = std::max(0.0f, duration);
    init(*d);
    engine.tweens().add(d);
    return Tween(d);
}
} // namespace

namespace tween {
Tween move(Component& owner, Transform& t, const Vec3& to, float duration) {
    return make(owner, t.object(), TweenKind::Move, duration, [&](TweenData& d) { d.toV = to; });
}
Tween moveLocal(Component& owner, Transform& t, const Vec3& to, float duration) {
    return make(owner, t.object(), TweenKind::MoveLocal, duration, [&](TweenData& d) { d.toV = to; });
}
Tween moveY(Component& owner, Transform& t, float to, float duration) {
    return make(owner, t.object(), TweenKind::MoveY, duration, [&](TweenData& d) { d.toF = to; });
}
Tween rotate(Component& owner, Transform& t, const Vec3& toEuler, float duration) {
    return make(owner, t.object(), TweenKind::Rotate, duration, [&](TweenData& d) { d.toQ = eulerQuat(toEuler); });
}
Tween rotateLocal(Component& owner, Transform& t, const Vec3& toEuler, float duration) {
    return make(owner, t.object(), TweenKind::RotateLocal, duration, [&](TweenData& d) { d.toQ = eulerQuat(toEuler); });
}
Tween rotateQuat(Component& owner, Transform& t, const Quat& to, float duration) {
    return make(owner, t.object(), TweenKind::Rotate, duration, [&](TweenData& d) { d.toQ = to; });
}
Tween lookAt(Component& owner, Transform& t, const Vec3& target, float duration) {
    return make(owner, t.object(), TweenKind::LookAt, duration, [&](TweenData& d) { d.toV = target; });
}
Tween scale(Component& owner, Transform& t, const Vec3& to, float duration) {
    return make(owner, t.object(), TweenKind::Scale, duration, [&](TweenData& d) { d.toV = to; });
}
Tween value(Component& owner, float from, float to, float duration, std::function<void(float)> set) {
    return make(owner, owner.object(), TweenKind::Value, duration, [&](TweenData& d) {
        d.fromF = from;
        d.toF = to;
        d.setter = std::move(set);
    });
}
Tween delayedCall(Component& owner, float delay, std::function<void()> fn) {
    // Has no duration, so the first advance past the delay ends it and reports its completion. The
    // delay and the function sit in the ordinary fields: chaining delay() or onComplete() replaces
    // them.
    return make(owner, owner.object(), TweenKind::Call, 0, [&](TweenData& d) {
        d.delay = std::max(0.0f, delay);
        d.onComplete = std::move(fn);
    });
}
int kill(Transform& t) { return t.object().engine().tweens().kill(t.object(), false); }
int kill(Object& owner) { return owner.engine().tweens().kill(owner, false); }
int rewind(Transform& t) { return t.object().engine().tweens().kill(t.object(), true); }
} // namespace tween

void TweenRunner::add(std::shared_ptr<TweenData> d) {
    // A setter may start a tween while update walks tweens_. Appending there could reallocate the
    // vector under the loop, so it waits in added_.
    if (updating_) added_.push_back(std::move(d));
    else tweens_.push_back(std::move(d));
}

// Matches by target, not by owner, and returns how many tweens it stopped. Entries already killed
// or done may still be listed and are not counted twice.
int TweenRunner::kill(const Object& target, bool rewind) {
    int n = 0;
    auto visit = [&](std::vector<std::shared_ptr<TweenData>>& list) {
        for (auto& d : list) {
            if (d->killed || d->done || d->target.get() != &target) continue;
            // A tween still in its delay has changed nothing and has captured no start; applying
            // its default fromV would throw the object to the origin.
            if (rewind && d->started) {
                Transform* t = &d->target->transform();
                if (d->kind == TweenKind::Value && d->setter) d->setter(d->fromF);
                else d->apply(t, 0.0f);
            }
            d->killed = true;
            ++n;
        }
    };
    visit(tweens_);
    visit(added_);
    return n;
}

void TweenRunner::update(float dt, float unscaledDt) {
    updating_ = true;
    std::vector<std::shared_ptr<TweenData>> completions;
    for (auto& d : tweens_) {
        if (d->killed || d->done) continue;
        // Tested before the time step, so tweens of destroyed objects are dropped even while game
        // time stands still.
        if (!d->alive()) {
            d->killed = true;
            continue;
        }
        const float step = d->unscaled ? unscaledDt : dt;
        if (step <= 0) continue;
        d->elapsed += step;
        if (d->elapsed < d->delay) continue;
        try {
            if (advance(*d)) completions.push_back(d);
        } catch (const std::exception& e) {
            // A throw ends this one tween and the pass goes on with the next.
            d->killed = true;
            d->report("tween", e.what());
        } catch (...) {
            d->killed = true;
            d->report("tween", "unknown exception");
        }
    }
    // Removed after the loop, as erasing inside it would break the iteration. Finished tweens with
    // a completion stay alive through the pointers in completions.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& d) { return d->killed || d->done; }),
                  tweens_.end());
    updating_ = false;
    // Completion steps run after the pass so that tweens they start join the list in start order. One that
    // an earlier completion destroyed the target or owner of does not run.
    Engine& engine = Engine::current();
    for (auto& d : completions) {
        if (!d->alive()) continue;
        Engine::RunningScope running(engine, d->owner.get());
        try {
            d->onComplete();
        } catch (const std::exception& e) {
            d->report("tween completion", e.what());
        } catch (...) {
            d->report("tween completion", "unknown exception");
        }
    }
    for (auto& d : added_) tweens_.push_back(std::move(d));
    added_.clear();
}

bool TweenRunner::advance(TweenData& d) {
    Transform* t = &d.target->transform();
    if (!d.started) {
        d.started = true;
        d.capture(*t);
    }
    // Time past the delay counts: with a delay of 0.5 and steps of 0.2, the first run comes at
    // elapsed 0.6 and starts 0.1 into the motion.
    const float run = d.elapsed - d.delay;
    // Keeps the division below from dividing by zero. Such a tween jumps to its end value and
    // completes once, whatever its loops say.
    if (d.duration <= 0) {
        d.done = true;
        d.apply(t, 1.0f);
        return static_cast<bool>(d.onComplete);
    }
    const float cycles = run / d.duration;
    const bool finished = d.loops > 0 && cycles >= static_cast<float>(d.loops);
    if (reducedMotion_ && d.kind == TweenKind::Scale) {
        if (d.loops < 0) {
            d.done = true; // an endless pulse stays where it starts
            return false;
        }
        // The jump goes where the full motion would have ended: a yoyo of 2 loops comes back to
        // its start (0), one of 3 ends at the target (1).
        d.apply(t, d.yoyo && d.loops % 2 == 0 ? 0.0f : 1.0f);
        if (finished) d.done = true;
        return finished && d.onComplete;
    }
    float local;
    int cycle;
    // A finished tween is pinned to the end of its last cycle. With 2 loops and cycles at 2.1,
    // cycle is 1 and local 1, so a late frame does not overshoot.
    if (finished) {
        cycle = d.loops - 1;
        local = 1.0f;
    } else {
        cycle = static_cast<int>(cycles);
        local = cycles - static_cast<float>(cycle);
    }
    // Odd cycles run backwards: cycles of 1.25 gives cycle 1 and local 0.25, turned to 0.75. Done
    // before easing, so the way back retraces the same curve.
    if (d.yoyo && (cycle % 2 == 1)) local = 1.0f - local;
    if (finished) d.done = true;
    d.apply(t, applyEase(d.ease, local));
    return finished && d.onComplete;
}

} // namespace pw
