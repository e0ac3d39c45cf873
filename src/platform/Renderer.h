#pragma once
// Draws its object with a material. The headless runtime only keeps the link; the desktop
// front-end draws the object's model with the material's textures.
#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Object.h"

namespace ws {

class Renderer : public Component {
public:
    // Shared with every other renderer that names the same material.
    Ref<Material> sharedMaterial;
};

}  // namespace ws
