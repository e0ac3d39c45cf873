#pragma once
// Finding, creating and destroying scene objects.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace ws {

namespace detail {
// Every component of every live (not destroyed) object, in creation order.
const std::vector<Component*>& AllComponents();
// The components whose class passes `isA` (the classes deriving from `type`), one list per exact
// class, each in creation order. Kept up to date by the world, so a lookup visits only those.
const std::vector<const std::vector<Component*>*>& ComponentsOfType(std::type_index type, TypeTest isA);
uint64_t CreationOrder(const Component& c);
}  // namespace detail

// The first live component (its object live in the hierarchy) whose type is T or derives from
// T, in creation order; null when there is none.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    Component* best = nullptr;
    for (const std::vector<Component*>* list : detail::ComponentsOfType(typeid(T), &detail::IsA<T>)) {
        for (Component* c : *list) {
            if (best && detail::CreationOrder(*c) > detail::CreationOrder(*best)) break;
            if (includeInactive || c->gameObject().activeInHierarchy()) {
                best = c;
                break;
            }
        }
    }
    return best ? dynamic_cast<T*>(best) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<Component*> found;
    for (const std::vector<Component*>* list : detail::ComponentsOfType(typeid(T), &detail::IsA<T>))
        for (Component* c : *list)
            if (includeInactive || c->gameObject().activeInHierarchy()) found.push_back(c);
    std::sort(found.begin(), found.end(), [](const Component* a, const Component* b) {
        return detail::CreationOrder(*a) < detail::CreationOrder(*b);
    });
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
    return out;
}

// Live objects only.
GameObject* FindWithTag(std::string_view tag);
// By name, or by a path "Root/Child" from a scene root; live objects unless `includeHidden`.
// The first in creation order. A lookup in an index by name, not a walk over the scene.
GameObject* FindObject(std::string_view nameOrPath, bool includeHidden = false);
// Every object at that name or path, in creation order.
std::vector<GameObject*> FindObjects(std::string_view nameOrPath, bool includeHidden = false);

// A new, empty, shown object at the scene root.
GameObject* CreateObject(std::string name);
// A copy of the named asset template at a position; null (and a debug line) for an unknown name.
GameObject* Instantiate(std::string_view asset, Vec3 position, Quat rotation = {});
// Deferred to the end of the frame (or after `delaySeconds` of game time). Destroying an
// object destroys its children; destroying a component removes only it.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
// Shows or hides the object a reference points at; nothing when it is gone.
inline void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* g = object.get()) g->SetActive(shown);
}
// Keeps a root object (and its children) when the scene changes.
void DontDestroyOnLoad(GameObject* object);

}  // namespace ws
