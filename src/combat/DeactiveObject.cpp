/*
 * Walks two lists in a fixed order and skips empty references, so an object in both ends up shown.
 */
#include "combat/DeactiveObject.h"

#include "platform/Registry.h"

namespace ws {

void DeactiveObject::DeactiveObj() {
    for (auto& r : Object)
        if (GameObject* g = r.get()) g->SetActive(false);
    for (auto& r : ActivateObject)
        if (GameObject* g = r.get()) g->SetActive(true);
}

void DeactiveObject::DeactiveObj(float time) { Invoke("DeactiveObj", time); }

// Both overloads share one name, so the casts are needed to pick each of them.
WS_REGISTER(DeactiveObject, Component) {
    c.Field("Object", &DeactiveObject::Object)
        .Field("ActivateObject", &DeactiveObject::ActivateObject)
        .Op("DeactiveObj", static_cast<void (DeactiveObject::*)()>(&DeactiveObject::DeactiveObj))
        .Op("DeactiveObj", static_cast<void (DeactiveObject::*)(float)>(&DeactiveObject::DeactiveObj));
}

}  // namespace ws
