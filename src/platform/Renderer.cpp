/*
 * Exposes the drawing fields by name and reports a scene value whose tint text does not parse.
 */
#include "platform/Renderer.h"

#include "platform/Color.h"
#include "platform/Registry.h"

namespace ws {

WS_REGISTER(Renderer, Component) {
    c.Field("sharedMaterial", &Renderer::sharedMaterial)
        .Field("model", &Renderer::model)
        .Field("variant", &Renderer::variant)
        .Field("color", &Renderer::color)
        .Check([](const Renderer& r) -> FieldProblem {
            // Empty passes unparsed, because it leaves the colour to the front-end.
            if (!r.color.empty() && !Color::Parse(r.color))
                return {"color", "a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
            return {};
        });
}

}  // namespace ws
