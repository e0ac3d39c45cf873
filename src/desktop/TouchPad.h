#pragma once
// Fingers on the phone's controls: a finger that lands on an on-screen button holds the rig's
// button until it lifts; one that lands on a stick drives its two axes by how far it has moved
// from where it landed (half the stick's size is full deflection). Several fingers at once, as on
// a phone: move with one thumb, look and fire with the other.
#include <map>
#include <string>

#include "platform/RectTransform.h"

namespace ws::kits {
class OnScreenControls;
}

namespace ws::desktop {

class TouchPad {
public:
    explicit TouchPad(kits::OnScreenControls& screen) : screen_(screen) {}

    // A finger lands on a button (its rig name) or a stick (its axes and rectangle).
    void PressButton(long finger, const std::string& button);
    void GrabStick(long finger, const std::string& axisX, const std::string& axisY, const Rect& stick,
                   Vec2 at);
    // Whether the finger holds a control.
    bool Holds(long finger) const { return fingers_.count(finger) > 0; }
    void Move(long finger, Vec2 at);
    void Lift(long finger);
    void LiftAll();

private:
    struct Finger {
        std::string button, axisX, axisY;
        Vec2 origin;
        float reach = 1;
    };
    kits::OnScreenControls& screen_;
    std::map<long, Finger> fingers_;
};

}  // namespace ws::desktop
