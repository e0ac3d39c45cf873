#pragma once
// The touch-controls kit: on-screen buttons and sticks read by name, once per frame.
//
// The rig samples its input sources (its own on-screen controls, and on the desktop the
// keyboard, mouse and gamepad) at the start of every frame; all reads in a frame agree. A name
// the rig does not offer reads as not held and 0.
#include <string_view>

namespace ws::TouchInput {

bool GetButton(std::string_view name);      // down this frame
bool GetButtonDown(std::string_view name);  // went down this frame
bool GetButtonUp(std::string_view name);    // went up this frame
float GetAxis(std::string_view name);       // smoothed
float GetAxisRaw(std::string_view name);    // as the sources give it

// The pointer cursor over the controls (shown unless hidden).
bool cursorHidden();
void SetCursorHidden(bool hidden);

}  // namespace ws::TouchInput
