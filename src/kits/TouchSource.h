#pragma once
// One source of touch-rig input: the rig's own on-screen controls, and on the desktop the
// keyboard, mouse and gamepad. The rig asks every source about every name it offers at the start
// of each frame, then tells it the frame has been read.
#include <string_view>

namespace ws::kits {

class TouchSource {
public:
    virtual ~TouchSource() = default;
    // Whether this source holds the named button down.
    virtual bool Button(std::string_view name) const = 0;
    // This source's part of the named axis (0 when it does not drive it).
    virtual float Axis(std::string_view name) const = 0;
    // After the rig has read a frame: a source that latches short taps clears them here.
    virtual void FrameRead() {}
    // Nothing held down and every axis at 0: the rig need not ask about each name this frame.
    virtual bool Idle() const { return false; }
};

}  // namespace ws::kits
