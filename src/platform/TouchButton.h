#pragma once
// An on-screen button of the touch rig, where the scene puts it: a finger on it holds the rig's
// button of that name ("Fire", "Jump"). The desktop front-end draws it when the phone's controls
// are on (`--touch`, or a touch screen in use); headless runs play the rig by name instead.
#include <string>

#include "platform/Component.h"

namespace ws {

class TouchButton : public Component {
public:
    std::string button;  // a button name the rig offers
    std::string label;   // what the button shows; the name when empty
};

}  // namespace ws
