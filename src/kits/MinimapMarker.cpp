/*
 * Finds the marker's image, a child named "Marker" unless one is already assigned, and lets hide
 * switch it off; without an image, hiding does nothing.
 */
#include "platform/Minimap.h"
#include "platform/Registry.h"

namespace ws {

void MinimapMarker::Awake() {
    if (!markerImage)
        if (Transform* t = transform().Find("Marker")) markerImage = &t->gameObject();
}

void MinimapMarker::hide() {
    if (!markerImage) Awake();  // markers put together after their object woke
    if (GameObject* g = markerImage.get()) g->SetActive(false);
}

WS_REGISTER(MinimapMarker, Component) {
    c.Field("markerImage", &MinimapMarker::markerImage).Op("hide", &MinimapMarker::hide);
}

}  // namespace ws
