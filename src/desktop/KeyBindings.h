#pragma once
// The keyboard's bindings: each action of the touch rig the game acts on, bound to a key by its
// place on the keyboard (its scancode), so W A S D sit under the left hand on AZERTY and QWERTZ
// boards too, and named as the player's layout prints that key (Z Q S D on AZERTY).
//
// Only actions something in the game reads are bound: an unbound action is neither bound nor
// listed. A rebinding (the settings screen) names the key by its scancode name
// (SDL_GetScancodeName: "W", "Left Shift", "Keypad 8"), which stays the same whatever the layout.
#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace ws::desktop {

class KeyBindings {
public:
    struct Binding {
        std::string action;      // the rig's button name ("Forward")
        std::string label;       // what the controls list calls it ("Move forward")
        SDL_Scancode key;        // rebindable
        SDL_Scancode alternate;  // a second, fixed key (the arrows), or SDL_SCANCODE_UNKNOWN
    };

    KeyBindings();  // the defaults

    const std::vector<Binding>& bindings() const { return bindings_; }
    // The action of the key at this place, or null.
    const char* ActionAt(SDL_Scancode code) const;
    // Binds `action` to the key named `scancodeName`; a key another action had is taken from it
    // (that action is left on its alternate or unbound). False with the reason when the action
    // or the key name is unknown.
    bool Bind(std::string_view action, std::string_view scancodeName, std::string& error);
    // The stored form of an action's key (its scancode name), and the name the player's layout
    // gives it ("Z" for the W place on AZERTY); empty for an unknown or unbound action.
    std::string ScancodeName(std::string_view action) const;
    std::string KeyName(std::string_view action) const;

private:
    std::vector<Binding> bindings_;
};

}  // namespace ws::desktop
