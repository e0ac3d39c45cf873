#include "kits/OnScreenControls.h"

namespace ws::kits {

void OnScreenControls::Press(std::string_view button) {
    auto it = buttons_.find(button);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(button), Finger{}).first;
    if (!it->second.down) it->second.tapped = true;
    it->second.down = true;
}

void OnScreenControls::Release(std::string_view button) {
    auto it = buttons_.find(button);
    if (it != buttons_.end()) it->second.down = false;
}

void OnScreenControls::SetAxis(std::string_view axis, float value) {
    auto it = axes_.find(axis);
    if (it == axes_.end())
        axes_.emplace(std::string(axis), value);
    else
        it->second = value;
}

void OnScreenControls::ReleaseAll() {
    buttons_.clear();
    axes_.clear();
}

bool OnScreenControls::Button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && (it->second.down || it->second.tapped);
}

float OnScreenControls::Axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void OnScreenControls::FrameRead() {
    for (auto& [name, f] : buttons_) f.tapped = false;
}

}  // namespace ws::kits
