/*
 * Keeps a map from finger to the control it holds and turns it into button presses and axis values
 * on the on-screen controls. A press or a grab first lifts whatever the finger held before, a move
 * changes axes for a stick only, and a lift undoes the finger's effect before its entry goes.
 */
#include "desktop/TouchPad.h"

#include <algorithm>
#include <cmath>

#include "kits/OnScreenControls.h"

namespace ws::desktop {

void TouchPad::PressButton(long finger, const std::string& button) {
    Lift(finger);
    fingers_[finger] = {button, "", "", {}, 1};
    screen_.Press(button);
}

void TouchPad::GrabStick(long finger, const std::string& axisX, const std::string& axisY, const Rect& stick,
                         Vec2 at) {
    Lift(finger);
    // The reach is half the shorter side: a stick 200 by 160 gives 80, so 40 to the right sets x
    // to 0.5. The floor of 1 keeps Move from dividing by zero.
    fingers_[finger] = {"", axisX, axisY, at, std::max(1.0f, std::min(stick.w, stick.h) / 2)};
}

void TouchPad::Move(long finger, Vec2 at) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end() || it->second.axisX.empty()) return;
    const Finger& f = it->second;
    Vec2 d = (at - f.origin) / f.reach;
    if (d.Length() > 1) d = d.Normalized();
    screen_.SetAxis(f.axisX, d.x);
    screen_.SetAxis(f.axisY, -d.y);  // the screen's y grows downwards; up is +1
}

void TouchPad::Lift(long finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    if (!it->second.button.empty()) {
        // Another finger may still hold the same button.
        bool other = false;
        for (const auto& [id, f] : fingers_) other |= id != finger && f.button == it->second.button;
        if (!other) screen_.Release(it->second.button);
    } else {
        screen_.SetAxis(it->second.axisX, 0);
        screen_.SetAxis(it->second.axisY, 0);
    }
    fingers_.erase(it);
}

void TouchPad::LiftAll() {
    while (!fingers_.empty()) Lift(fingers_.begin()->first);
}

}  // namespace ws::desktop
