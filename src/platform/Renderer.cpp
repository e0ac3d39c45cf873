#include "platform/Renderer.h"

#include "platform/Registry.h"

namespace ws {

WS_REGISTER(Renderer, Component) {
    c.Field("sharedMaterial", &Renderer::sharedMaterial)
        .Field("model", &Renderer::model)
        .Field("variant", &Renderer::variant);
}

}  // namespace ws
