#pragma once
// The keyboard actions a player can bind to keys, in one table with their default keys: what the
// settings screen lists and changes, what the tutorial shows, and what the window's keyboard
// reads, with the few keys that are not rebindable (FixedActionOf). A key is a USB HID
// usage id (SDL's scancodes are these): where the key sits on the keyboard, whatever its layout,
// so W A S D stay under the left hand on an AZERTY keyboard too. Each action's key is stored
// under "Key <action>" ("Key Reload"); a missing entry means the action's default.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::KeyBindings {

struct Action {
    std::string button;  // the touch rig's button name the key holds ("Reload")
    std::string label;   // what the settings screen calls it ("Reload")
    int defaultKey = 0;  // USB HID usage id
};

// In the order the settings screen lists them.
const std::vector<Action>& Actions();
const Action* Find(std::string_view button);

std::string StoreKey(std::string_view button);  // "Key Reload"
// The key bound to the action: the stored one, else its default; 0 for a name not in the table.
int KeyOf(std::string_view button);
// Binds `key` to the action and stores it. A key another action held is given to this one, and
// that action takes this one's old key, so no two actions share a key. False (nothing stored)
// for an unknown action or a key without a name.
bool Bind(std::string_view button, int key);
// Every action back to its default key.
void ResetAll();
// The action bound to `key`, or null.
const Action* ActionOf(int key);
// The action whose default key `key` is, or null: the bindings before any was stored (a
// front-end's tests without a store).
const Action* DefaultActionOf(int key);
// The keys that stay where they are, beside the rebindable ones: the arrows, a second way to
// move, and the number row's 1 to 9 and 0, the weapon slots. The rig's button name of a fixed
// key, or null; a key the player bound to an action is that action's first.
const char* FixedActionOf(int key);

// What the player's keyboard prints on the key ("Z" at W's place on AZERTY) when the front-end
// has said (SetKeyNamer), else its US name; empty for a key the table has no name for (such a
// key cannot be bound).
std::string KeyName(int key);
// "R", "Space", "Left Shift", "Up": the key's name on a US keyboard, whatever the layout.
std::string UsName(int key);
void SetKeyNamer(std::function<std::string(int key)> namer);

// A screen waiting for the player's next key (the settings screen's rebinding) sets a capture;
// the front-end offers every key press to it first. Offer returns true when the capture took
// the key (it is then not played); an empty capture takes nothing.
void SetCapture(std::function<bool(int key)> capture);
bool Offer(int key);

}  // namespace ws::KeyBindings
