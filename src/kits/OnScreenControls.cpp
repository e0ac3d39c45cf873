/*
 * Records what fingers do to the on-screen buttons and sticks until the rig reads it. Press,
 * Release and SetAxis change the lists, Button and Axis answer from them, and FrameRead ends a tap
 * once the frame has been read.
 */
#include "kits/OnScreenControls.h"

namespace ws::kits {

void OnScreenControls::Press(std::string_view button) {
    auto* it = Find(buttons_, button);
    if (!it) it = &buttons_.emplace_back(std::string(button), Finger{});
    // Only the change from up to down counts as a tap, so pressing a button that is already down
    // does not renew it.
    if (!it->second.down) it->second.tapped = true;
    it->second.down = true;
}

void OnScreenControls::Release(std::string_view button) {
    if (auto* it = Find(buttons_, button)) it->second.down = false;
}

void OnScreenControls::SetAxis(std::string_view axis, float value) {
    if (auto* it = Find(axes_, axis))
        it->second = value;
    else
        axes_.emplace_back(std::string(axis), value);
}

void OnScreenControls::ReleaseAll() {
    // Unlike Release, this also drops a tap that has not been read yet.
    buttons_.clear();
    axes_.clear();
}

bool OnScreenControls::Button(std::string_view name) const {
    const auto* it = Find(buttons_, name);
    return it && (it->second.down || it->second.tapped);
}

float OnScreenControls::Axis(std::string_view name) const {
    const auto* it = Find(axes_, name);
    return it ? it->second : 0.0f;
}

bool OnScreenControls::Idle() const {
    for (const auto& [name, f] : buttons_)
        if (f.down || f.tapped) return false;
    for (const auto& [name, value] : axes_)
        if (value != 0) return false;
    return true;
}

void OnScreenControls::FrameRead() {
    for (auto& [name, f] : buttons_) f.tapped = false;
}

}  // namespace ws::kits
