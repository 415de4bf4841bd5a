/*
 * Runs the scene tree: where transforms stand, when components wake, sleep and die, and which
 * addresses are still live. Poses are stored relative to the parent; a change raises a version
 * number down the subtree and tells the watchers, and world matrices and rotations are rebuilt on
 * demand when their version is out of date. Showing an object, by setActive, setParent or attach,
 * ends in the engine, which wakes components at once or holds them back during a build.
 * Destruction has two phases: destroy() marks and queues, and the destructor later takes down
 * children, components and address entries in that order.
 */
#include "platform/core/object.h"

#include "platform/core/check.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"

#include <algorithm>
#include <cstdint>
#include <cxxabi.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace pw {

namespace {
// Every live object, transform and component by address, so that a Ref made from a stale pointer reads as
// missing instead of reading the freed object. One thread runs every engine. Open addressing with linear
// probing: a level build registers thousands of addresses, and a node per entry was a tenth of its time.
class LiveAddresses {
public:
    void add(const void* key, const Object* owner) {
        // Keeps at least half the slots empty, which is what ends every probe loop below. With
        // 1024 slots the 512th entry still fits (512 * 2 = 1024) and the 513th doubles the table
        // first.
        if ((count_ + 1) * 2 > slots_.size()) grow();
        std::size_t i = home(key);
        while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask_;
        // A key already present keeps its slot and only has its owner replaced, so it must not be
        // counted twice.
        if (!slots_[i].key) ++count_;
        slots_[i] = {key, owner};
    }
    const Object* find(const void* key) const noexcept {
        // Before the first add there is no slot to probe, and mask_ is still 0.
        if (slots_.empty()) return nullptr;
        for (std::size_t i = home(key); slots_[i].key; i = (i + 1) & mask_)
            if (slots_[i].key == key) return slots_[i].owner;
        return nullptr;
    }
    void remove(const void* key) noexcept {
        if (slots_.empty()) return;
        std::size_t i = home(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return;
            i = (i + 1) & mask_;
        }
        // Backward shift: pull later entries of the run into the hole so no lookup stops short.
        for (std::size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            // An entry may fill the hole only if its home is not past the hole, counted around the
            // ring. With the hole at 5, an entry at 6 whose home is 6 stays (0 >= 1 fails), while
            // one at 7 whose home is 5 moves back (2 >= 2) and leaves the new hole at 7.
            const std::size_t h = home(slots_[j].key);
            if (((j - h) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --count_;
    }

private:
    // A null key marks a free slot, so null itself cannot be registered.
    struct Slot {
        const void* key = nullptr;
        const Object* owner = nullptr;
    };
    std::size_t home(const void* key) const noexcept {
        // The low three bits are dropped because aligned addresses barely differ there. The mask
        // stands in for a modulo, which works only while the slot count is a power of two.
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull >> 20) &
               mask_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        // The size starts at 1024 and doubles, so it stays a power of two. mask_ must be set and
        // count_ cleared before the entries are added again, since add() probes with the one and
        // recounts the other.
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.key) add(s.key, s.owner);
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

LiveAddresses& liveAddresses() {
    static LiveAddresses live;
    return live;
}
} // namespace

const Object* detail::liveOwner(const void* address) noexcept { return liveAddresses().find(address); }

// Returns the mangled text unchanged when demangling fails. The demangler allocates its result
// with malloc, hence the free, which accepts null. Only a leading pw:: is cut; one inside template
// arguments stays.
std::string demangledName(const char* mangled) {
    int status = 0;
    char* s = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && s) ? s : mangled;
    std::free(s);
    if (out.rfind("pw::", 0) == 0) out = out.substr(4);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Transform
// ---------------------------------------------------------------------------------------------------

void Transform::changed() { notifyTree(); }

// Every descendant's version must rise as well, since its cached world matrix includes this
// transform. A watcher with a move flag just finds the flag raised; without one it is called on
// the spot. The walk uses the live child list, so transformMoved must not add, remove or reparent
// children here.
void Transform::notifyTree() {
    ++version_;
    if (watcher_ && Silent::depth == 0) {
        if (moveFlag_) *moveFlag_ = true;
        else watcher_->transformMoved(*this);
    }
    for (Transform* c : children_) c->notifyTree();
}

// Takes a world position and stores it without telling this transform's own watcher; only the
// children, carried along, report a move. Under an unrotated, unscaled parent at (10, 0, 0), p =
// (12, 0, 0) is stored as (2, 0, 0).
void Transform::writeBack(const Vec3& p) {
    localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f)) : p;
    ++version_;
    for (Transform* c : children_) c->tellCarried();
}

void Transform::writeBack(const Vec3& p, const Quat& q) {
    placeAt(p, q);
    ++version_;
    for (Transform* c : children_) c->tellCarried();
}

// Does what notifyTree does, but ignores Silent::depth, so carried children are reported even
// while ordinary changes are silenced.
void Transform::tellCarried() {
    ++version_;
    if (watcher_) {
        if (moveFlag_) *moveFlag_ = true;
        else watcher_->transformMoved(*this);
    }
    for (Transform* c : children_) c->tellCarried();
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
}
void Transform::setLocalRotation(const Quat& q) {
    // mat4_cast and the inverse of a rotation expect a unit quaternion, so the length is restored
    // at each store.
    localRotation_ = glm::normalize(q);
    changed();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
}

namespace {
Quat quatFromEuler(const Vec3& deg) {
    // Z first, then X, then Y: yaw is applied last, the usual order for a y-up game.
    Vec3 r = glm::radians(deg);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
}
// Brings an angle into [0, 360): -30 becomes 330. Values from 359.9995 up snap to 0, so rounding
// noise just below a full turn does not read as almost 360.
float wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0;
    return d;
}
Vec3 eulerFromQuat(const Quat& q) {
    // Inverse of quatFromEuler (R = Ry * Rx * Rz).
    Mat4 m = glm::mat4_cast(q);
    float sx = -m[2][1];
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Away from the poles each angle has its own matrix terms. Near x = 90 or -90 degrees, yaw and
    // roll turn about the same line and cannot be told apart, so roll is set to 0 and yaw takes up
    // both: (90, 30, 10) comes back as (90, 20, 0), the same rotation.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return Vec3(wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z)));
}
} // namespace

void Transform::setLocalEuler(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
Vec3 Transform::localEuler() const { return eulerFromQuat(localRotation_); }

// The cache is right only if every change to this transform or one above it has raised version_
// here, so code that writes a local field directly must follow it with changed() or a version
// bump. The local matrix scales first, then rotates, then moves.
Mat4 Transform::localToWorld() const {
    if (cachedVersion_ == version_) return cachedWorld_;
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.0f), localScale_);
    cachedWorld_ = parent_ ? parent_->localToWorld() * m : m;
    cachedVersion_ = version_;
    return cachedWorld_;
}

Vec3 Transform::position() const {
    // A transform's own rotation and scale do not move its origin, so the parent's matrix is
    // enough and this one's need not be rebuilt.
    if (!parent_) return localPosition_;
    return Vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f));
}

// Cached like the world matrix: physics asks every body's rotation every step, and walking up a racer's
// stack of planks each time was the larger part of a step.
Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (cachedRotationVersion_ != version_) {
        cachedRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        cachedRotationVersion_ = version_;
    }
    return cachedRotation_;
}

// Multiplies axis by axis and ignores rotation between levels: under a parent scaled (2, 1, 1), a
// child turned 90 degrees about y still reports 2 on x.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::setPosition(const Vec3& p) {
    if (!parent_) return setLocalPosition(p);
    // Inverting the parent's matrix requires non-zero scale on each axis of every transform above.
    setLocalPosition(Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f)));
}

void Transform::setRotation(const Quat& q) {
    if (!parent_) return setLocalRotation(q);
    setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    placeAt(p, q);
    changed();
}

// Only stores the local pose. The caller has to raise the versions afterwards, or the cached
// matrices keep the old place.
void Transform::placeAt(const Vec3& p, const Quat& q) {
    if (!parent_) {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    } else {
        localPosition_ = Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f));
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    }
}

Vec3 Transform::euler() const { return eulerFromQuat(rotation()); }
void Transform::setEuler(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }

Vec3 Transform::forward() const { return glm::normalize(rotation() * Vec3(0, 0, 1)); }
Vec3 Transform::up() const { return glm::normalize(rotation() * Vec3(0, 1, 0)); }
Vec3 Transform::right() const { return glm::normalize(rotation() * Vec3(1, 0, 0)); }

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Multiplying on the right turns about the axis as the object carries it; on the left, about
    // the axis fixed in the world. The axis must not be zero, since it is normalised.
    if (space == Space::Self) setLocalRotation(localRotation_ * r);
    else setRotation(r * rotation());
}

void Transform::translate(const Vec3& delta, Space space) {
    // A Self delta is turned but not scaled: (0, 0, 2) on an object of scale 3 moves it 2 world
    // units along its forward.
    setPosition(position() + (space == Space::World ? delta : rotation() * delta));
}

Quat groundLookRotation(Vec3 dir) {
    dir.y = 0;
    // With height removed, a direction straight up or down has no heading left. The result is then
    // no rotation at all (w comes first), not a NaN from normalising zero.
    if (glm::length(dir) < 1e-5f) return Quat(1, 0, 0, 0);
    return glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)); // forward is +z, which is our forward
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it was.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    // Looking almost along the up vector leaves no sideways axis to build the rotation from, so +z
    // stands in: with up = (0, 1, 0), this covers a target straight overhead or below.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    // quatLookAtLH: forward is +z, which is our forward.
    setRotation(glm::quatLookAtLH(dir, up));
}

void Transform::setPositionAndLookAt(const Vec3& p, const Vec3& target, const Vec3& worldUp) {
    // As setPosition then lookAt would leave it, with one move told to the watchers instead of two.
    localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1.0f)) : p;
    // The position is mapped back through the parent instead of using p, so it carries the same
    // rounding that position() would give lookAt.
    const Vec3 at = parent_ ? Vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
    Vec3 dir = target - at;
    if (glm::length(dir) >= 1e-6f) {
        dir = glm::normalize(dir);
        Vec3 up = worldUp;
        if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
        const Quat q = glm::quatLookAtLH(dir, up);
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    }
    changed();
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * glm::vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}
Vec3 Transform::transformDirection(const Vec3& local) const { return rotation() * local; }

// Leaves the transform in neither a child list nor the root list, so the caller must put it in one
// straight away, as setParent does.
void Transform::detachFromParent() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    } else {
        object_->engine().removeRoot(*object_);
    }
}

void Transform::setParent(Transform* newParent, bool worldStays) {
    if (newParent == parent_) return;
    PW_CHECK(!newParent || !newParent->isChildOf(*this)); // a cycle: the tree would lose the pair
    // Activity and world pose all depend on parent_, so they have to be read before the detach.
    const bool wasActive = object_->activeInHierarchy();
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    else object_->engine().addRoot(*object_);
    if (worldStays) {
        if (parent_) {
            localPosition_ = Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(wp, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            Vec3 ps = parent_->lossyScale();
            // Divides out the new parent's scale: world scale 6 under a parent of 2 gives local 3.
            // An axis where the parent's scale is 0 has no answer, so the world value is kept
            // there.
            localScale_ =
                Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // The move is announced before any activation, so awake and onEnable callbacks already find
    // the object in its new place.
    changed();
    const bool nowActive = object_->activeInHierarchy();
    if (wasActive != nowActive) object_->propagateActivation(nowActive);
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (!parent_) {
        const auto& roots = object_->engine().roots();
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == object_) return static_cast<int>(i);
        return 0;
    }
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i] == this) return static_cast<int>(i);
    return 0;
}

// The index counts positions after this child has been taken out: in A, B, C, moving A to 1 gives
// B, A, C. Values out of range go to the nearest end, and a root is left where it is. No version
// changes, since order does not affect the pose.
void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->childCount());
}

// Each part of a path such as "body/arm" matches direct children only. When several children share
// a name, a failed search below one goes on to the next.
Transform* Transform::find(const std::string& name) const {
    auto slash = name.find('/');
    std::string head = name.substr(0, slash);
    for (Transform* c : children_) {
        if (c->object().name() == head) {
            if (slash == std::string::npos) return c;
            if (Transform* t = c->find(name.substr(slash + 1))) return t;
        }
    }
    return nullptr;
}

// A transform counts as a child of itself, which is how setParent's check also rejects making an
// object its own parent.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// ---------------------------------------------------------------------------------------------------
// Component
// ---------------------------------------------------------------------------------------------------

Component::~Component() {
    // The engine shares ownership of routine states, so a state can outlive this component; the
    // flag marks it as finished.
    for (auto& r : routines_) r->done = true;
}

// Works only once Object::attach has set object_, so a component's constructor must not call this,
// nor invoke and the other calls that go through it.
Engine& Component::engine() const noexcept { return object_->engine(); }

bool Component::isActiveAndEnabled() const noexcept { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // Before its awake, or while its object is hidden, a component only records the flag; no
    // callback runs here.
    if (!awoken_ || !object_->activeInHierarchy()) return;
    Engine& e = engine();
    if (on && !enabledCalled_) {
        // Set before the callback, so an onEnable that calls setEnabled(false) still gets its
        // matching onDisable.
        enabledCalled_ = true;
        e.guarded(*this, "onEnable", [&] { onEnable(); });
        if (!started_) e.scheduleStart(*this);
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        e.guarded(*this, "onDisable", [&] { onDisable(); });
    }
}

void Component::invoke(const std::string& name, float delay, std::function<void()> fn) {
    Engine& e = engine();
    // Due in scaled game time, so the wait stretches in slow motion. A negative delay counts as 0,
    // and the interval of -1 marks a single call.
    e.addInvocation({Ref<Component>(this), name, e.time().time + std::max(0.0f, delay), -1.0f, std::move(fn), 0});
}

void Component::invokeRepeating(const std::string& name, float delay, float interval, std::function<void()> fn) {
    Engine& e = engine();
    // A negative interval would mean "once", so the floor keeps a repeating call repeating: an
    // interval of 0 becomes 0.0001 s.
    e.addInvocation({Ref<Component>(this), name, e.time().time + std::max(0.0f, delay), std::max(interval, 1e-4f),
                     std::move(fn), 0});
}

void Component::cancelInvoke(const std::string& name) { engine().cancelInvocations(*this, &name); }
void Component::cancelInvoke() { engine().cancelInvocations(*this, nullptr); }
bool Component::isInvoking(const std::string& name) const { return engine().hasInvocation(*this, name); }

// ---------------------------------------------------------------------------------------------------
// Object
// ---------------------------------------------------------------------------------------------------

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)), transform_(*this) {
    engine.objectCreated();
    liveAddresses().add(this, this);
    liveAddresses().add(&transform_, this);
}

Object::~Object() {
    // Children first, so their components still see this object while they go.
    auto kids = transform_.children_;
    for (Transform* c : kids) {
        // Unlinked before the delete, so a walk up the parents during the child's teardown ends at
        // the child.
        c->parent_ = nullptr;
        delete &c->object();
    }
    transform_.children_.clear();
    // The engine's hook lists hold raw component pointers, so it must hear of these while they are
    // still valid.
    engine_->componentsGone(components_);
    auto& live = liveAddresses();
    // Component addresses leave the table before their destructors run, while the object and its
    // transform stay registered until the components are gone.
    for (auto& c : components_) live.remove(static_cast<const void*>(c.get()));
    components_.clear();
    live.remove(&transform_);
    live.remove(this);
    engine_->objectDeleted(*this);
}

void Object::setTag(std::string t) { tag_ = std::move(t); }

// Affects this object alone; children keep their own layers. Setting the current layer again does
// not call the watcher.
void Object::setLayer(int layer) {
    PW_CHECK(layer >= 0 && layer <= 31);
    if (layer == layer_) return;
    layer_ = layer;
    if (TransformWatcher* w = transform_.watcher()) w->layerChanged(transform_);
}

bool Object::activeInHierarchy() const noexcept {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->object().active_) return false;
    return true;
}

void Object::setActive(bool on) {
    if (on == active_) return;
    // Under a hidden parent both readings are false, so only the flag changes and the callbacks
    // wait until the parent is shown.
    const bool was = activeInHierarchy();
    active_ = on;
    const bool now = activeInHierarchy();
    if (was != now) propagateActivation(now);
}

void Object::propagateActivation(bool nowActive) {
    Engine& e = *engine_;
    if (nowActive && e.building()) {
        // The build scope activates the whole tree when it ends, one object at a time: list the shown
        // subtree, which may have been built before the scope.
        e.deferActivation(*this);
        for (Transform* t : transform_.children_)
            if (t->object_->active_) t->object_->propagateActivation(true);
        return;
    }
    if (nowActive) activatedOnce_ = true;
    // Copy: a callback may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The loop reads the live list by index, so a component added by a callback is reached
        // too. The pointer stays good if the list regrows, because each component is allocated
        // separately.
        Component* c = components_[i].get();
        if (nowActive) {
            if (!e.bringAlive(*c)) return; // awake hid its own object
        } else if (c->enabledCalled_) {
            // Cleared first, so a callback that hides the object again cannot cause a second
            // onDisable.
            c->enabledCalled_ = false;
            e.guarded(*c, "onDisable", [&] { c->onDisable(); });
        }
    }
    auto kids = transform_.children_;
    for (Transform* t : kids) {
        // A callback below may hide this object or one above it: the rest of the tree then waits.
        if (nowActive && !activeInHierarchy()) return;
        Object& o = t->object();
        // A child with its own flag off was not showing and has nothing to change. One that a
        // callback moved to another parent is skipped, as setParent has already settled its
        // activation.
        if (o.active_ && o.transform_.parent_ == &transform_) o.propagateActivation(nowActive);
    }
}

Component& Object::attach(std::unique_ptr<Component> c, const char* typeName, unsigned char hooks) {
    Component& ref = *c;
    // The owner must be in place before bringAlive below, since awake and onEnable may already ask
    // for the object or the engine.
    ref.object_ = this;
    ref.typeName_ = typeName;
    ref.hooks_ = hooks;
    components_.push_back(std::move(c));
    // The key is the address of the Component base, which can differ from the derived object's;
    // ~Object removes it by the same pointer type.
    liveAddresses().add(static_cast<const void*>(&ref), this);
    // Inside a template build an active object that already woke is not in the build's list: put it there,
    // so the new component wakes with the build.
    if (activeInHierarchy() && engine_->building()) engine_->deferActivation(*this);
    if (activeInHierarchy() && !engine_->building()) engine_->bringAlive(ref);
    return ref;
}

// Only the object passed to destroy() carries the mark, so the walk up is what makes its
// descendants count as destroyed before they are deleted.
bool Object::isDestroyed() const noexcept {
    for (const Transform* t = &transform_; t; t = t->parent_)
        if (t->object_->destroyed_) return true;
    return false;
}

// The object stays usable until the engine deletes it. The early return keeps a second call from
// queuing it twice.
void Object::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    engine_->markForDestruction(*this);
}

// The first live root to hold a key keeps it: a later object asking for the same key is marked for
// destruction and gets false, so its caller should stop setting it up. A holder already marked
// does not count.
bool Object::dontDestroyOnLoad(const std::string& key) {
    for (Object* r : engine_->roots()) {
        if (r != this && !r->destroyed_ && r->surviveKey_ == key) {
            destroy();
            return false;
        }
    }
    // Survival is decided per root when a scene is cleared, so a nested object has to become a
    // root, keeping its place in the world.
    if (transform_.parent()) transform_.setParent(nullptr, true);
    surviveKey_ = key;
    return true;
}

} // namespace pw
