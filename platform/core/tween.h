#pragma once
// Tweens: move, rotate (world or local), look-at, scale of a transform, and plain float values.
//
//   tween::move(*this, body, posEndWin->position(), 0.8f).ease(Ease::OutSine).onComplete([this] { ... });
//   tween::scale(*this, text, Vec3(1.3f), 0.5f).onComplete([this] { tween::scale(*this, text, Vec3(0.8f), 0.5f); });
//
// - A tween belongs to its owner, the component named as the first argument (the one whose state it
//   serves, usually `*this`), as well as to its target. When either is destroyed, the tween dies silently,
//   without its completion. The owner is never guessed from whoever happens to be running: a method called
//   from outside, or by another component on this one's behalf, binds the tween to the component it names.
//   Starting one from outside any callback for an owner already destroyed is a caller's fault: it is
//   refused with a check.
// - A completion runs as its owner: a tween it starts names its owner again, a throw is logged with it.
// - A setter or completion that throws is logged with the owning component and object; the tween ends.
// - The start value is read when the tween first runs (after its delay), so a tween started from a
//   completion step continues from where the previous one ended.
// - Tweens run on game time (frozen at time scale 0) unless `.unscaled()`.
// - When two tweens drive the same property in one frame, the one started later wins (tweens run in the
//   order they were started).
// - Default easing is Ease::OutQuad.
// - `.loopsYoyo()` runs forever, forth and back; onComplete then never fires.
// - With reduced motion (the player's setting) a scale tween is a jump: its end value shows at once and it
//   completes when its time is up, so what waits for it keeps its timing; an endless one does not play.
//   Scale is what the game's pulses, pop-ins and coin flights are made of; moves and turns stay, the race
//   needs them.

#include "platform/core/object.h"

#include <functional>
#include <memory>
#include <vector>

namespace pw {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    OutBack,
    InBack,
    InOutBack,
    OutCubic
};
float applyEase(Ease e, float t);

struct TweenData;

// Builder handle returned by the tween functions. Setters return *this for chaining.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenData> d) : d_(std::move(d)) {}
    Tween& ease(Ease e);
    Tween& delay(float seconds);
    Tween& loopsYoyo();                 // endless forth-and-back
    Tween& loops(int count, bool yoyo); // count > 0 plays that many times; -1 endless
    Tween& onComplete(std::function<void()> fn);
    Tween& unscaled();
    void kill(); // stops without completing
    [[nodiscard]] bool active() const;

private:
    std::shared_ptr<TweenData> d_;
};

namespace tween {
Tween move(Component& owner, Transform& t, const Vec3& to, float duration);
Tween moveLocal(Component& owner, Transform& t, const Vec3& to, float duration);
Tween moveY(Component& owner, Transform& t, float to, float duration);
Tween rotate(Component& owner, Transform& t, const Vec3& toEulerDegrees, float duration);      // world rotation
Tween rotateLocal(Component& owner, Transform& t, const Vec3& toEulerDegrees, float duration); // local rotation
Tween rotateQuat(Component& owner, Transform& t, const Quat& to, float duration);
Tween lookAt(Component& owner, Transform& t, const Vec3& target, float duration);
Tween scale(Component& owner, Transform& t, const Vec3& to, float duration);
// A float driven from `from` to `to`, on the owner's object.
Tween value(Component& owner, float from, float to, float duration, std::function<void(float)> set);
// A call after a delay of game time, on the owner's object.
Tween delayedCall(Component& owner, float delay, std::function<void()> fn);

// Stops every tween of the target (completion steps do not run).
int kill(Transform& t);
int kill(Object& owner);
// Puts every tween of the target back to its start value and stops it.
int rewind(Transform& t);
} // namespace tween

// The engine's tween list. Step 7 of the frame.
class TweenRunner {
public:
    void add(std::shared_ptr<TweenData> d);
    void update(float dt, float unscaledDt);
    int kill(const Object& target, bool rewind);
    [[nodiscard]] std::size_t count() const noexcept { return tweens_.size(); }
    void setReducedMotion(bool on) noexcept { reducedMotion_ = on; }
    [[nodiscard]] bool reducedMotion() const noexcept { return reducedMotion_; }

private:
    bool advance(TweenData& d); // applies this frame's value; true when a completion is due
    std::vector<std::shared_ptr<TweenData>> tweens_;
    std::vector<std::shared_ptr<TweenData>> added_;
    bool updating_ = false;
    bool reducedMotion_ = false;
};

} // namespace pw
