#pragma once
// Draws its object with a material. The headless runtime only keeps the link; the desktop
// front-end draws the named model with the material's textures, or the object's colliders as
// plain shapes while no model of that name exists.
#include <string>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Object.h"

namespace ws {

class Renderer : public Component {
public:
    // Shared with every other renderer that names the same material.
    Ref<Material> sharedMaterial;
    // A model of the content's models ("m4"), and which of its variants (a skin) to show.
    std::string model;
    std::string variant;
    // The tint of the plain shapes drawn in place of a missing model, "#RRGGBB[AA]"; empty: the
    // front-end's colour for the kind of object.
    std::string color;
};

}  // namespace ws
