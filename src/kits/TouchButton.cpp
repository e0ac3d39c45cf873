/*
 * Registers TouchButton with its button and label, plus a check that reports an empty button name
 * as a problem.
 */
#include "platform/TouchButton.h"

#include "platform/Registry.h"

namespace ws {

WS_REGISTER(TouchButton, Component) {
    c.Field("button", &TouchButton::button)
        .Field("label", &TouchButton::label)
        .Check([](const TouchButton& b) -> FieldProblem {
            if (b.button.empty()) return {"button", "the name of a button the touch rig offers"};
            return {};
        });
}

}  // namespace ws
