/*
 * Offers the stick's two axis names as fields and rejects an empty one; axisX is tested first, so
 * with both empty only axisX is reported.
 */
#include "platform/TouchStick.h"

#include "platform/Registry.h"

namespace ws {

WS_REGISTER(TouchStick, Component) {
    c.Field("axisX", &TouchStick::axisX)
        .Field("axisY", &TouchStick::axisY)
        .Check([](const TouchStick& s) -> FieldProblem {
            if (s.axisX.empty()) return {"axisX", "the name of an axis the touch rig offers"};
            if (s.axisY.empty()) return {"axisY", "the name of an axis the touch rig offers"};
            return {};
        });
}

}  // namespace ws
