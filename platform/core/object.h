#pragma once
// Scene objects, transforms, components and weak references.
//
// Sections:
//   1. Ref<T>      - weak reference that reads as missing once its object is gone
//   2. Transform   - local/world placement, parent and ordered children
//   3. Component   - behaviour attached to an object, with the engine's callbacks
//   4. Object      - name, tag, layer, active flag, transform and components
//
// Ownership: an object owns its children and its components. Root objects are owned by the Engine.
// Destruction is deferred to the end of the frame (Engine::destroy); until then the object still exists
// and still counts as a child of its parent.

#include "platform/core/check.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace pw {

class Engine;
class Object;
class Component;
class Transform;
class Collider;
struct Collision;
struct RoutineState;

using Vec3 = glm::vec3;
using Vec2 = glm::vec2;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// ---------------------------------------------------------------------------------------------------
// 1. Ref<T>
// ---------------------------------------------------------------------------------------------------

// The life token of an object. A Ref holds a weak pointer to it; the token dies when the object is
// really deleted (end of the frame it was destroyed in), so every Ref to it then reads as missing.
using LifeToken = std::shared_ptr<const char>;

// Weak reference to an Object, its Transform, or one of its Components.
// Usage: `if (auto* gm = managerRef.get()) gm->...;`  Never keep raw pointers across frames.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p); // defined below, once Object is complete
    Ref(T& p) : Ref(&p) {}

    [[nodiscard]] T* get() const noexcept { return life_.expired() ? nullptr : ptr_; }
    // Following a missing reference is a fault in the caller: it is logged (and then crashes as a null
    // pointer would). Where the object can be gone, test with get() first.
    T* operator->() const noexcept { return followed(); }
    T& operator*() const noexcept { return *followed(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool operator==(const Ref& o) const noexcept { return get() == o.get(); }
    bool operator==(const T* p) const noexcept { return get() == p; }
    void reset() noexcept {
        life_.reset();
        ptr_ = nullptr;
    }

    template <class U> Ref<U> as() const; // dynamic cast to another component type of the same reference

private:
    T* followed() const noexcept {
        T* p = get();
        if (!p) [[unlikely]]
            checkFailed(__FILE__, __LINE__, "a missing Ref followed");
        return p;
    }
    std::weak_ptr<const char> life_;
    T* ptr_ = nullptr;
    template <class U> friend class Ref;
};

// ---------------------------------------------------------------------------------------------------
// 2. Transform
// ---------------------------------------------------------------------------------------------------

// Something that wants to hear when a transform's world placement changes because code moved it (the
// physics layer keeps bodies in step this way). Called for the moved transform and its descendants.
// The rotation that faces `dir` across the ground (its height left out); no turn for no direction. A racer
// turning to a place or a camera stays upright this way.
Quat groundLookRotation(Vec3 dir);

class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    virtual void transformMoved(Transform& t) = 0;
    // The object of a watched transform moved to another layer (physics decides its pairs by layer).
    virtual void layerChanged(Transform&) {}
};

class Transform {
public:
    explicit Transform(Object& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] Object& object() const noexcept { return *object_; }

    // Local placement (relative to the parent).
    [[nodiscard]] const Vec3& localPosition() const noexcept { return localPosition_; }
    [[nodiscard]] const Quat& localRotation() const noexcept { return localRotation_; }
    [[nodiscard]] const Vec3& localScale() const noexcept { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEuler(const Vec3& degrees); // applied Z, then X, then Y (yaw last)
    [[nodiscard]] Vec3 localEuler() const;   // degrees, each in [0, 360)

    // World placement. Rotation ignores skew from non-uniform parent scale.
    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Quat rotation() const;
    [[nodiscard]] Vec3 lossyScale() const;
    [[nodiscard]] Mat4 localToWorld() const;
    [[nodiscard]] Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    [[nodiscard]] Vec3 euler() const; // world rotation in degrees
    void setEuler(const Vec3& degrees);

    // Axes of the world rotation: +z forward, +y up, +x right.
    [[nodiscard]] Vec3 forward() const;
    [[nodiscard]] Vec3 up() const;
    [[nodiscard]] Vec3 right() const;

    // Turns about an axis. Self: axis in local space (applied after the current rotation); World: world axis.
    enum class Space { Self, World };
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void translate(const Vec3& delta, Space space = Space::World);
    // Turns so that forward points at the target (up is world up).
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    // setPosition(p), then lookAt(target), as one move.
    void setPositionAndLookAt(const Vec3& p, const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

    [[nodiscard]] Vec3 transformPoint(const Vec3& local) const;
    [[nodiscard]] Vec3 inverseTransformPoint(const Vec3& world) const;
    [[nodiscard]] Vec3 transformDirection(const Vec3& local) const;

    // Hierarchy.
    [[nodiscard]] Transform* parent() const noexcept { return parent_; }
    // Re-parent. worldStays keeps the world placement; otherwise local values are kept as they are.
    // A null parent makes the object a root of the scene.
    void setParent(Transform* parent, bool worldStays = true);
    [[nodiscard]] int childCount() const noexcept { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* child(int index) const;
    [[nodiscard]] const std::vector<Transform*>& children() const noexcept { return children_; }
    [[nodiscard]] int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    [[nodiscard]] Transform* find(const std::string& name) const; // direct child by name; "a/b" walks down
    [[nodiscard]] bool isChildOf(const Transform& other) const;   // true for itself too
    [[nodiscard]] Transform& root();

    // Watchers hear about moves made by code (not about moves they make while `silent` is set).
    // `data` is the watcher's own record of this transform, handed back with it so that a move costs the
    // watcher no lookup.
    void setWatcher(TransformWatcher* w, void* data = nullptr) noexcept {
        watcher_ = w;
        watcherData_ = data;
        moveFlag_ = nullptr;
    }
    // A watcher that only needs to know that a move happened since it last looked (a carried plank rides on
    // its racer, and every move of the racer reaches each plank of its stack) can hand over a flag that a
    // move sets, in place of being called. Until the watcher takes it back, or is replaced.
    void setMoveFlag(bool* flag) noexcept { moveFlag_ = flag; }
    [[nodiscard]] TransformWatcher* watcher() const noexcept { return watcher_; }
    [[nodiscard]] void* watcherData() const noexcept { return watcherData_; }
    // Moves made inside a silent scope do not notify watchers (used by physics when it writes back).
    struct Silent {
        Silent() { ++depth; }
        ~Silent() { --depth; }
        static inline int depth = 0;
    };
    // A watcher writing back a placement it worked out itself (physics after a step): this transform's
    // watcher is not told, silent or not, but what hangs below it moved with it and its watchers are, each
    // by its flag or called, in the same walk that marks the subtree moved. Moves they make while told
    // follow the scope they are in. A racer's stack is walked once per step, not once to mark it and once
    // more to find who hangs on it.
    void writeBack(const Vec3& p);
    void writeBack(const Vec3& p, const Quat& q);

    // Bumped on every change of this transform or an ancestor; renderers and caches compare it.
    [[nodiscard]] std::uint64_t version() const noexcept { return version_; }

private:
    friend class Object;
    friend class Engine;
    void changed();
    void notifyTree();
    void tellCarried();                         // a descendant of a written-back transform
    void placeAt(const Vec3& p, const Quat& q); // the local placement of a world one, nobody told
    void detachFromParent();

    Object* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    TransformWatcher* watcher_ = nullptr;
    void* watcherData_ = nullptr;
    bool* moveFlag_ = nullptr;
    std::uint64_t version_ = 1;
    mutable std::uint64_t cachedVersion_ = 0;
    mutable Mat4 cachedWorld_{1.0f};
    mutable std::uint64_t cachedRotationVersion_ = 0;
    mutable Quat cachedRotation_{1, 0, 0, 0};
};

// ---------------------------------------------------------------------------------------------------
// 3. Component
// ---------------------------------------------------------------------------------------------------

// A timed routine (C++20 coroutine) returned by a component's routine function; see routine.h.
class Routine;
// Handle to a started routine, to stop it early.
struct RoutineHandle {
    std::weak_ptr<RoutineState> state;
};

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] Object& object() const noexcept { return *object_; }
    [[nodiscard]] Transform& transform() const noexcept;
    [[nodiscard]] Engine& engine() const noexcept;

    [[nodiscard]] bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool on);
    [[nodiscard]] bool isActiveAndEnabled() const noexcept;

    // Looks up a sibling component of the same object.
    template <class T> [[nodiscard]] T* getComponent() const;

    // A small number a layer gives the base class of its own components (in that class's constructor),
    // so a walk over every component of a scene picks out its kind without a cast per component. 0: none.
    [[nodiscard]] unsigned char family() const noexcept { return family_; }

    // --- The engine's callbacks. Override only what the component needs: per-frame work is opt-in, the
    // engine only visits components whose class overrides update / lateUpdate / fixedUpdate.
    virtual void awake() {}                             // once, when the object first becomes active
    virtual void onEnable() {}                          // after awake, and at every re-activation
    virtual void onDisable() {}                         // on deactivation and before destruction
    virtual void start() {}                             // once, before the first frame step it is active
                                                        // (never on an object destroyed before then)
    virtual void update() {}                            // every frame
    virtual void lateUpdate() {}                        // every frame, after routines and tweens
    virtual void fixedUpdate() {}                       // every physics step, before the world steps
    virtual void onTriggerEnter(Collider& /*other*/) {} // another collider entered a trigger of ours
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*c*/) {}
    virtual void onCollisionExit(const Collision& /*c*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {} // the object is being deleted (end of frame)

    // --- Scheduled calls, by name, on game time. They run the function when due, so the function reads
    // the state of that moment. Several pending calls of one name may coexist.
    void invoke(const std::string& name, float delay, std::function<void()> fn);
    void invokeRepeating(const std::string& name, float delay, float interval, std::function<void()> fn);
    void cancelInvoke(const std::string& name);
    void cancelInvoke(); // all of this component's
    [[nodiscard]] bool isInvoking(const std::string& name) const;

    // --- Timed routines. The routine starts at once and runs up to its first wait. It keeps running while
    // its object is hidden and ends with its object.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& h);

    [[nodiscard]] const char* typeName() const noexcept { return typeName_; }

private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable ran and no onDisable since
    const char* typeName_ = "Component";
    std::vector<std::shared_ptr<RoutineState>> routines_;
    unsigned char hooks_ = 0; // which per-frame callbacks the class overrides (Engine::Hook bits)

protected:
    unsigned char family_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// 4. Object
// ---------------------------------------------------------------------------------------------------

class Object {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] Engine& engine() const noexcept { return *engine_; }
    [[nodiscard]] Transform& transform() noexcept { return transform_; }
    [[nodiscard]] const Transform& transform() const noexcept { return transform_; }

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
    void setTag(std::string t);
    [[nodiscard]] bool compareTag(const std::string& t) const noexcept { return tag_ == t; }
    [[nodiscard]] int layer() const noexcept { return layer_; }
    void setLayer(int layer); // 0..31

    // Own flag and the effective state (own flag and every ancestor's).
    [[nodiscard]] bool activeSelf() const noexcept { return active_; }
    [[nodiscard]] bool activeInHierarchy() const noexcept;
    void setActive(bool on);

    // Components. The first call of a type's add for an active object (outside a template build) runs its
    // awake and onEnable at once.
    template <class T, class... Args> T& addComponent(Args&&... args);
    template <class T> [[nodiscard]] T* getComponent() const;
    template <class T> [[nodiscard]] T* getComponentInChildren(bool includeHidden = false) const;
    template <class T> [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeHidden = false) const;
    template <class T> [[nodiscard]] T* getComponentInParent() const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept { return components_; }

    // Marks the object for destruction at the end of this frame (with its children).
    void destroy();
    // True from destroy() on, for the object and everything below it (they go together). The walk up is
    // as short as the tree is deep: cheap enough for a test before every use.
    [[nodiscard]] bool isDestroyed() const noexcept;
    [[nodiscard]] LifeToken::weak_type lifeToken() const noexcept { return life_; }

    // Keeps the object (a root) alive across scene loads. Returns false, and destroys this object, when
    // another live surviving object registered under the same key exists already.
    bool dontDestroyOnLoad(const std::string& key);
    [[nodiscard]] bool survivesSceneLoad() const noexcept { return !surviveKey_.empty(); }

    // Free-form renderer/physics payload slots are components; no other data lives here.

private:
    friend class Transform;
    friend class Engine;
    template <class T> friend class Ref;
    Component& attach(std::unique_ptr<Component> c, const char* typeName, unsigned char hooks);
    void propagateActivation(bool nowActive);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    bool activatedOnce_ = false;
    std::string surviveKey_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_ = std::make_shared<const char>('\0');
};

// ---------------------------------------------------------------------------------------------------
// Template definitions
// ---------------------------------------------------------------------------------------------------

namespace detail {
// The object that owns a live object, transform or component at this address; null when nothing live is
// there (a pointer kept past its object's deletion). Looked up, never read through the pointer.
const Object* liveOwner(const void* address) noexcept;
template <class T> const void* addressOf(T* p) {
    if constexpr (std::is_same_v<T, Object> || std::is_same_v<T, Transform>) return p;
    else return static_cast<const Component*>(p);
}
} // namespace detail

template <class T> Ref<T>::Ref(T* p) {
    if (!p) return;
    if (const Object* owner = detail::liveOwner(detail::addressOf(p))) {
        ptr_ = p;
        life_ = owner->lifeToken();
    }
}

template <class T> template <class U> Ref<U> Ref<T>::as() const {
    Ref<U> r;
    if (T* p = get()) {
        if (U* u = dynamic_cast<U*>(p)) {
            r.ptr_ = u;
            r.life_ = life_;
        }
    }
    return r;
}

// Which callbacks a component class overrides, found at compile time, so the engine visits only those.
enum HookBits : unsigned char { HookUpdate = 1, HookLateUpdate = 2, HookFixedUpdate = 4 };
template <class T> constexpr unsigned char hooksOf() {
    unsigned char h = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) h |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) h |= HookFixedUpdate;
    return h;
}

std::string demangledName(const char* mangled);

template <class T, class... Args> T& Object::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
    static const std::string name = demangledName(typeid(T).name());
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...), name.c_str(), hooksOf<T>()));
}

// A component of a final type can only be of that very type: one look at its type replaces the walk of
// its class tree that a cast does (the UI lays out every shown element this way every frame).
template <class T> T* componentAs(Component* c) {
    if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
}

template <class T> T* Object::getComponent() const {
    for (auto& c : components_)
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T> T* Object::getComponentInChildren(bool includeHidden) const {
    if (!includeHidden && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* ch : transform_.children())
        if (auto* t = ch->object().getComponentInChildren<T>(includeHidden)) return t;
    return nullptr;
}

template <class T> std::vector<T*> Object::getComponentsInChildren(bool includeHidden) const {
    std::vector<T*> out;
    std::function<void(const Object&)> walk = [&](const Object& o) {
        if (!includeHidden && !o.activeInHierarchy()) return;
        for (auto& c : o.components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        for (Transform* ch : o.transform_.children()) walk(ch->object());
    };
    walk(*this);
    return out;
}

template <class T> T* Object::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->object().getComponent<T>()) return c;
    return nullptr;
}

template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }

inline Transform& Component::transform() const noexcept { return object_->transform(); }

} // namespace pw
