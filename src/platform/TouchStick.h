#pragma once
// An on-screen stick of the touch rig, where the scene puts it: a finger that lands on it and
// drags sets the two named axes (-1..1, up is +1) by how far it moved from where it landed, up to
// half the stick's size; lifting the finger lets them go.
#include <string>

#include "platform/Component.h"

namespace ws {

class TouchStick : public Component {
public:
    std::string axisX;  // axis names the rig offers ("Joystick Move X")
    std::string axisY;
};

}  // namespace ws
