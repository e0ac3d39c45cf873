#pragma once
// Keyboard, mouse and game controllers as one source of the touch rig, so the mission code sees
// the same named buttons and axes whatever the player holds (docs/desktop.md has the table).
//
// Presses shorter than a frame still count: a key that went down and up between two frames reads
// as held for one frame. Mouse movement adds up between frames and is read once.
#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kits/TouchSource.h"

namespace ws::desktop {

class DesktopInput : public kits::TouchSource {
public:
    DesktopInput();
    ~DesktopInput() override;

    // Feeds one SDL event; `playing` is whether the mouse steers the view (relative mode).
    void Handle(const SDL_Event& e, bool playing);
    // Lets every key and button go (focus lost, a panel took the pointer).
    void ReleaseAll();

    bool Button(std::string_view name) const override;
    float Axis(std::string_view name) const override;
    void FrameRead() override;

    // Look units per pixel of mouse movement (the stored sensitivity multiplies it in the kit).
    static constexpr float kMouseScale = 0.08f;

    // The player's key bindings (platform/KeyBindings.h): the action a key, by its scancode,
    // is bound to now, or null. Without it (tests without a store) the keys are the defaults.
    // The fixed keys (the arrows, the weapon numbers) come after it.
    std::function<const char*(int scancode)> boundAction;
    // The name the player's keyboard layout prints on the key at this place ("Z" at W's place on
    // AZERTY), or empty when SDL knows none.
    static std::string PrintedName(int scancode);

private:
    struct Held {
        bool down = false;
        bool tapped = false;
    };
    void Set(const std::string& name, bool down);
    const char* Bound(int scancode) const;  // the rig's button a key holds, or null
    void OpenControllers();

    std::map<std::string, Held, std::less<>> buttons_;
    float mouseX_ = 0, mouseY_ = 0, wheel_ = 0;
    std::map<std::string, float, std::less<>> sticks_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace ws::desktop
