#pragma once
// The rig's on-screen buttons and sticks: a finger puts a button down and lifts it, a stick is
// dragged to a position and stays there until it is let go. The scenario driver plays the finger
// in headless runs; the desktop front-end turns clicks on the drawn controls into the same calls.
//
// A tap shorter than a frame (down and up before the rig reads) still counts: the button reads
// as held for the next frame read, then up.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kits/TouchSource.h"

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
    bool Idle() const override;

private:
    struct Finger {
        bool down = false;
        bool tapped = false;  // went down since the last frame read
    };
    // Only the few names ever pressed or dragged are here (none in most frames): a short list
    // searched in place costs less than hashing every name the rig asks about.
    std::vector<std::pair<std::string, Finger>> buttons_;
    std::vector<std::pair<std::string, float>> axes_;
    template <class List>
    static auto* Find(List& list, std::string_view name) {
        for (auto& entry : list)
            if (entry.first == name) return &entry;
        return static_cast<decltype(&list.front())>(nullptr);
    }
};

}  // namespace ws::kits
