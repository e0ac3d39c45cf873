#pragma once
// Finding, creating and destroying scene objects.
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace ws {

namespace detail {
// Every component of every live (not destroyed) object, in creation order.
const std::vector<Component*>& AllComponents();
}  // namespace detail

// The first live component (its object live in the hierarchy) whose type is T or derives from
// T, in creation order; null when there is none.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Component* c : detail::AllComponents())
        if (auto* t = dynamic_cast<T*>(c))
            if (includeInactive || c->gameObject().activeInHierarchy()) return t;
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : detail::AllComponents())
        if (auto* t = dynamic_cast<T*>(c))
            if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(t);
    return out;
}

// Live objects only.
GameObject* FindWithTag(std::string_view tag);
// By name, or by a path "Root/Child" from a scene root; live objects unless `includeHidden`.
GameObject* FindObject(std::string_view nameOrPath, bool includeHidden = false);

// A new, empty, shown object at the scene root.
GameObject* CreateObject(std::string name);
// A copy of the named asset template at a position; null (and a debug line) for an unknown name.
GameObject* Instantiate(std::string_view asset, Vec3 position, Quat rotation = {});
// Deferred to the end of the frame (or after `delaySeconds` of game time). Destroying an
// object destroys its children; destroying a component removes only it.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
// Keeps a root object (and its children) when the scene changes.
void DontDestroyOnLoad(GameObject* object);

}  // namespace ws
