#pragma once
// The rig's on-screen buttons and sticks: a finger puts a button down and lifts it, a stick is
// dragged to a position and stays there until it is let go. The scenario driver plays the finger
// in headless runs; the desktop front-end turns clicks on the drawn controls into the same calls.
//
// A tap shorter than a frame (down and up before the rig reads) still counts: the button reads
// as held for the next frame read, then up.
#include <string>
#include <string_view>

#include "kits/TouchSource.h"
#include "platform/NameMap.h"

namespace ws::kits {

class OnScreenControls : public TouchSource {
public:
    void Press(std::string_view button);
    void Release(std::string_view button);
    void SetAxis(std::string_view axis, float value);  // 0 lets the stick go
    void ReleaseAll();

    bool Button(std::string_view name) const override;
    float Axis(std::string_view name) const override;
    void FrameRead() override;

private:
    struct Finger {
        bool down = false;
        bool tapped = false;  // went down since the last frame read
    };
    NameMap<Finger> buttons_;
    NameMap<float> axes_;
};

}  // namespace ws::kits
