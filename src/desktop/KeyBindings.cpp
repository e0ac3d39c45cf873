/*
 * Keeps one table of actions, each with a rebindable key and a fixed alternate, and searches it by
 * scancode or by action. The constructor fills the table. Bind replaces a key and clears it from
 * the other rows, so a scancode leads to at most one action and ActionAt can stop at its first
 * match. Keys are stored and compared as scancodes; the keyboard layout matters only when KeyName
 * is asked for a name.
 */
#include "desktop/KeyBindings.h"

namespace ws::desktop {

KeyBindings::KeyBindings()
    : bindings_{
          {"Forward", "Move forward", SDL_SCANCODE_W, SDL_SCANCODE_UP},
          {"Left", "Move left", SDL_SCANCODE_A, SDL_SCANCODE_LEFT},
          {"Back", "Move back", SDL_SCANCODE_S, SDL_SCANCODE_DOWN},
          {"Right", "Move right", SDL_SCANCODE_D, SDL_SCANCODE_RIGHT},
          {"Reload", "Reload", SDL_SCANCODE_R, SDL_SCANCODE_UNKNOWN},
          {"Select Next Weapon", "Next weapon", SDL_SCANCODE_TAB, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 1", "Weapon 1", SDL_SCANCODE_1, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 2", "Weapon 2", SDL_SCANCODE_2, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 3", "Weapon 3", SDL_SCANCODE_3, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 4", "Weapon 4", SDL_SCANCODE_4, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 5", "Weapon 5", SDL_SCANCODE_5, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 6", "Weapon 6", SDL_SCANCODE_6, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 7", "Weapon 7", SDL_SCANCODE_7, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 8", "Weapon 8", SDL_SCANCODE_8, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 9", "Weapon 9", SDL_SCANCODE_9, SDL_SCANCODE_UNKNOWN},
          {"Select Weapon 0", "Weapon 10", SDL_SCANCODE_0, SDL_SCANCODE_UNKNOWN},
      } {}

const char* KeyBindings::ActionAt(SDL_Scancode code) const {
    // Empty slots hold SDL_SCANCODE_UNKNOWN as well, so without this test an unknown key would
    // match the first row with an empty slot, which is Reload in the default table.
    if (code == SDL_SCANCODE_UNKNOWN) return nullptr;
    for (const Binding& b : bindings_)
        if (b.key == code || b.alternate == code) return b.action.c_str();
    return nullptr;
}

bool KeyBindings::Bind(std::string_view action, std::string_view scancodeName, std::string& error) {
    Binding* target = nullptr;
    for (Binding& b : bindings_)
        if (b.action == action) target = &b;
    if (!target) {
        error = "no bindable action \"" + std::string(action) + "\"";
        return false;
    }
    // The copy into a std::string supplies the terminating zero SDL needs and a string_view may
    // lack. The name is resolved before any row changes, so a failure leaves the bindings as they
    // were.
    const SDL_Scancode code = SDL_GetScancodeFromName(std::string(scancodeName).c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
        error = "no key named \"" + std::string(scancodeName) + "\"";
        return false;
    }
    // Binding R to Forward, for example, clears Reload's key, and Reload has no alternate to fall
    // back on.
    for (Binding& b : bindings_) {
        if (&b == target) continue;
        if (b.key == code) b.key = SDL_SCANCODE_UNKNOWN;
        if (b.alternate == code) b.alternate = SDL_SCANCODE_UNKNOWN;
    }
    // The action's own alternate stays: Forward still answers to the up arrow.
    target->key = code;
    return true;
}

std::string KeyBindings::ScancodeName(std::string_view action) const {
    for (const Binding& b : bindings_)
        if (b.action == action && b.key != SDL_SCANCODE_UNKNOWN) return SDL_GetScancodeName(b.key);
    return "";
}

std::string KeyBindings::KeyName(std::string_view action) const {
    for (const Binding& b : bindings_)
        if (b.action == action && b.key != SDL_SCANCODE_UNKNOWN) {
            // Before the window opens SDL knows no layout: the key's place names it.
            const SDL_Keycode printed = SDL_GetKeyFromScancode(b.key);
            return printed == SDLK_UNKNOWN ? SDL_GetScancodeName(b.key) : SDL_GetKeyName(printed);
        }
    return "";
}

}  // namespace ws::desktop
