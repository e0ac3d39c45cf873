#pragma once
// The base of every game and engine component.
//
// Lifecycle, in this order for each component:
//   Awake      once, when its object is first live in the hierarchy (at load, or first show)
//   OnEnable   every time it becomes live and enabled
//   Start      once, on the first frame it is live, before its first Update
//   Update     every frame while live and enabled
//   OnDisable  every time it stops being live or enabled
//   OnDestroy  once, when it goes away (end of the frame it was destroyed in, or scene change)
// Only classes that override Update are visited every frame, and those without a virtual call:
// the frame runs each stretch of one class's components through that class's own loop.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/SlabPool.h"

namespace ws {

class Component : public Object {
public:
    // Components of one size share slabs (platform/SlabPool.h): a frame's walk over them reads
    // memory in order.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    // An over-aligned component is a plain heap block.
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::align_val_t a) noexcept { ::operator delete(p, a); }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Destroyed this frame (it goes at the end of the frame) or earlier.
    bool destroyed() const { return destroyed_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnTriggerExit(GameObject& /*other*/) {}

    // Delayed calls of a registered no-argument operation, in game time. They keep running while
    // the object is hidden and end with the component.
    void Invoke(std::string_view method, float seconds);
    void InvokeRepeating(std::string_view method, float seconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Timed routines. Starting one on a component that is not live starts nothing (returns 0),
    // and writes a debug line.
    RoutineId StartCoroutine(Routine routine);
    // A registered routine, by its method name.
    RoutineId StartCoroutine(std::string_view method);
    RoutineId StartCoroutine(std::string_view method, int arg);
    RoutineId StartCoroutine(std::string_view method, float arg);
    RoutineId StartCoroutine(std::string_view method, std::string arg);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class engine::World;
    // Widest first, so the last four bytes are free for a derived class's first small field:
    // a component with three floats of its own takes 56 bytes, not 64.
    GameObject* owner_ = nullptr;
    uint64_t serial_ = 0;      // creation order within the world
    uint32_t routines_ = 0;    // entries it has in the world's list of timed routines
    std::uint16_t class_ = 0;  // its class in the world's table of classes
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not since
    bool destroyed_ = false;
    bool startQueued_ = false;  // waiting in the world's queue of Start steps
};

namespace detail {
template <class T>
constexpr bool HasOwnUpdate() {
    // An Update that cannot be named from here (private override) is treated as present.
    if constexpr (requires { &T::Update; })
        return !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
    else
        return true;
}

// One entry of the world's list of components to update each frame, in creation order.
struct UpdateEntry {
    Component* component;
    UpdateRun run;  // UpdateEach of the component's own class
};

// Updates `from[0]` and the entries after it while they are of class T (at most `count`), with
// T's Update called directly, so a short one is inlined into the loop. An Update that changes
// the list (shows, hides or destroys a component: `listVersion` moves on) ends the run; the
// caller finds its place again from `last`, the last one updated. Returns how many it updated.
template <class T>
std::size_t UpdateEach(const UpdateEntry* from, std::size_t count, const std::uint64_t& listVersion,
                       Component*& last) {
    const std::uint64_t version = listVersion;
    std::size_t i = 0;
    do {
        Component* c = from[i].component;
        ++i;
        // The entry holds a component whose exact class is T, so T's Update is the one a
        // virtual call would reach. An Update that cannot be named from here is called virtually.
        if constexpr (requires(T * t) { t->T::Update(); })
            static_cast<T*>(c)->T::Update();
        else
            c->Update();
        if (listVersion != version) {
            last = c;
            return i;
        }
    } while (i < count && from[i].run == &UpdateEach<T>);
    last = from[i - 1].component;
    return i;
}

template <class T>
constexpr UpdateRun UpdateRunOf() {
    if constexpr (HasOwnUpdate<T>())
        return &UpdateEach<T>;
    else
        return nullptr;
}
}  // namespace detail

}  // namespace ws
