#pragma once
// Scene objects, components and the generation-checked references between them.
//
// Raw pointers to objects are valid until the end of the current frame (destruction is deferred
// to the end of the frame). Anything kept across frames is held as a Ref<T>, which reads as
// null once its target is gone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"

namespace ws {

namespace engine {
class World;
}

class GameObject;
class Component;

struct ObjectId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    ObjectId id() const { return id_; }

protected:
    Object() = default;

private:
    friend class engine::World;
    ObjectId id_;
};

namespace detail {
// The live object behind an id, or null when it was destroyed (or never existed).
Object* Resolve(ObjectId id);
// Whether T overrides Component::Update (defined in Component.h).
template <class T>
constexpr bool HasOwnUpdate();
// The loop that updates a run of components of one class (defined in Component.h).
struct UpdateEntry;
using UpdateRun = std::size_t (*)(const UpdateEntry* from, std::size_t count,
                                  const std::uint64_t& listVersion, Component*& last);
template <class T>
constexpr UpdateRun UpdateRunOf();
using TypeTest = bool (*)(const Component*);
template <class T>
bool IsA(const Component* c) {
    if constexpr (std::is_base_of_v<T, Component>)
        return true;
    else
        return dynamic_cast<const T*>(c) != nullptr;
}
// Whether the component's class is `type` or derives from it: `isA` (IsA of that type) decides
// once per class and the world keeps the answer, so a lookup by type reads a short list instead
// of walking the class hierarchy for each component it passes.
bool ClassIs(const Component& c, const std::type_info& type, TypeTest isA);
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return ClassIs(*c, typeid(T), &IsA<T>) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? p->id() : ObjectId{}) {}
    T* get() const { return static_cast<T*>(detail::Resolve(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }

private:
    ObjectId id_;
};

// Position, rotation and scale relative to the parent; part of every GameObject.
class Transform {
public:
    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        if (Same(localPosition_, p)) return;
        localPosition_ = p;
        Touched();
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat r) {
        const Quat n = r.Normalized();
        if (Same(localRotation_, n)) return;
        localRotation_ = n;
        Touched();
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        if (Same(localScale_, s)) return;
        localScale_ = s;
        Touched();
    }

    Vec3 position() const;  // world space
    void SetPosition(Vec3 world);
    Quat rotation() const;  // world space
    void SetRotation(Quat world);
    void SetPositionAndRotation(Vec3 p, Quat r) {
        SetPosition(p);
        SetRotation(r);
    }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 TransformPoint(Vec3 local) const;

    // Rotates about an axis given in this transform's own space.
    void Rotate(Vec3 localAxis, float degrees) {
        SetLocalRotation(localRotation_ * Quat::AngleAxis(degrees, localAxis));
    }
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
    void LookAt(const Transform& target) { LookAt(target.position()); }

    Transform* parent() const;
    // Keeps the world position and rotation.
    void SetParent(Transform* parent);
    int childCount() const;
    Transform* GetChild(int index) const;  // null when out of range
    Transform* Find(std::string_view childPath) const;

    // When this transform's own placement or parent last changed, on one clock that every change
    // of any transform moves on.
    uint64_t changedAt() const { return changedAt_; }
    static uint64_t Clock() { return clock_; }

    // The objects whose transforms changed since the last take, each once, into `out` (its old
    // contents go): whatever keeps a copy of world placements (physics) looks again at those
    // objects and their children only. By id, as some may be gone by then. The list keeps up to
    // kMaxChanged objects; past that `complete` comes back false and the taker looks at
    // everything. Returns the take's number: a taker that finds a gap since its own last take
    // knows that another took changes in between.
    static constexpr size_t kMaxChanged = 4096;
    static uint64_t TakeChanged(std::vector<ObjectId>& out, bool& complete);

private:
    inline void Touched();
    // A write of the very value held (to the bit: -0 is not 0) is no change: a standing crowd
    // facing a standing player moves nothing that has to be looked at again.
    template <class T>
    static bool Same(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    static inline uint64_t clock_ = 0;  // main loop only
    static inline std::vector<ObjectId> changed_;
    static inline bool changedOverflowed_ = false;
    static inline uint64_t takes_ = 0;
    friend class GameObject;
    friend class engine::World;
    GameObject* owner_ = nullptr;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    uint64_t changedAt_ = 0;
    uint64_t listedIn_ = ~uint64_t{0};  // the take whose list has this object
};

class GameObject final : public Object {
public:
    ~GameObject() override;
    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    // Show / hide. Hiding runs the deactivation step of every component that was live and stops
    // their timed routines; showing runs the activation steps.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // "Root/Child/Grandchild" from the scene root.
    std::string Path() const;

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* p = c.get();
        Attach(std::move(c), detail::UpdateRunOf<T>());
        return p;
    }
    // By registered class name; null when the name is unknown.
    Component* AddComponent(std::string_view className);
    std::vector<Component*> components() const;

    // Calls the registered no-argument operation of that name on every component that has one.
    void SendMessage(std::string_view method);

    bool keepAcrossScenes() const { return keep_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class engine::World;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    void Attach(std::unique_ptr<Component> c, detail::UpdateRun update);
    // GetComponentsInChildren's walk, into one list.
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool keep_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
};

inline void Transform::Touched() {
    changedAt_ = ++clock_;
    if (listedIn_ == takes_) return;
    const ObjectId id = owner_ ? owner_->id() : ObjectId{};
    if (!id) return;  // not in the world yet: whoever takes it up looks at it whole
    listedIn_ = takes_;
    if (changed_.size() < kMaxChanged)
        changed_.push_back(id);
    else
        changedOverflowed_ = true;
}

inline uint64_t Transform::TakeChanged(std::vector<ObjectId>& out, bool& complete) {
    out.clear();
    out.swap(changed_);
    complete = !changedOverflowed_;
    changedOverflowed_ = false;
    return ++takes_;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (includeInactive || activeInHierarchy()) CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    for (auto& c : components_)
        if (auto* t = detail::As<T>(c.get())) out.push_back(t);
    // Below a live object a child is live when it is shown itself.
    for (auto* ch : children_)
        if (includeInactive || (ch->activeSelf_ && !ch->destroyed_))
            ch->CollectInChildren(out, includeInactive);
}

}  // namespace ws

// Components complete the object model; anything that includes objects may use them.
#include "platform/Component.h"
