/*
 * Maps actions to keys through a fixed table of defaults, overridden by entries in the preferences
 * store. Lookups read the store afresh through KeyOf, so a new binding takes effect without a
 * cache to refresh. UsName also decides which keys are bindable: one it returns empty text for is
 * refused by Bind and ignored when read from the store. The capture and the namer are hooks, empty
 * until set.
 */
#include "platform/KeyBindings.h"

#include "platform/PrefsStore.h"

namespace ws::KeyBindings {

namespace {

// USB HID keyboard usage ids.
constexpr int kA = 4, k1 = 30, k0 = 39, kRight = 79, kLeft = 80, kDown = 81, kUp = 82;

}  // namespace

const std::vector<Action>& Actions() {
    // Letters follow A in usage id order, so W is 4 + 22 = 26; 43 is Tab.
    static const std::vector<Action> table = {
        // What the character kit acts on; the weapon number keys stay on 1 to 0.
        {"Forward", "Move forward", kA + ('W' - 'A')}, {"Back", "Move back", kA + ('S' - 'A')},
        {"Left", "Move left", kA + ('A' - 'A')},       {"Right", "Move right", kA + ('D' - 'A')},
        {"Reload", "Reload", kA + ('R' - 'A')},        {"Select Next Weapon", "Next weapon", 43},
    };
    return table;
}

const Action* Find(std::string_view button) {
    for (const Action& a : Actions())
        if (a.button == button) return &a;
    return nullptr;
}

std::string StoreKey(std::string_view button) { return "Key " + std::string(button); }

int KeyOf(std::string_view button) {
    const Action* a = Find(button);
    if (!a) return 0;
    std::string key = StoreKey(button);
    PrefsStore& p = Prefs();
    if (!p.HasKey(key)) return a->defaultKey;
    int k = p.GetInt(key);
    // A stored number that names no key counts as missing, so the action keeps a usable default.
    return UsName(k).empty() ? a->defaultKey : k;
}

bool Bind(std::string_view button, int key) {
    const Action* a = Find(button);
    if (!a || UsName(key).empty()) return false;
    // Read before anything is stored, because the swap below hands this key to the other action.
    int old = KeyOf(button);
    if (old == key) return true;
    // With the defaults, binding Reload to W (26) stores R (21) for Forward, then 26 for Reload.
    // Without the first write both actions would sit on W.
    if (const Action* other = ActionOf(key); other && other != a)
        Prefs().SetInt(StoreKey(other->button), old);
    Prefs().SetInt(StoreKey(button), key);
    return true;
}

void ResetAll() {
    // Writes the defaults as entries instead of removing the stored ones, so HasKey is true for
    // each action afterwards.
    for (const Action& a : Actions()) Prefs().SetInt(StoreKey(a.button), a.defaultKey);
}

const Action* ActionOf(int key) {
    // Compares effective keys, stored or default, and the first match in table order wins.
    for (const Action& a : Actions())
        if (KeyOf(a.button) == key) return &a;
    return nullptr;
}

const Action* DefaultActionOf(int key) {
    for (const Action& a : Actions())
        if (a.defaultKey == key) return &a;
    return nullptr;
}

const char* FixedActionOf(int key) {
    static const char* const kWeapons[] = {
        "Select Weapon 1", "Select Weapon 2", "Select Weapon 3", "Select Weapon 4", "Select Weapon 5",
        "Select Weapon 6", "Select Weapon 7", "Select Weapon 8", "Select Weapon 9", "Select Weapon 0"};
    // The 0 key comes after 9 in usage ids, so 39 - 30 = 9 picks the last entry, "Select Weapon
    // 0".
    if (key >= k1 && key <= k0) return kWeapons[key - k1];
    switch (key) {
        case kUp:
            return "Forward";
        case kDown:
            return "Back";
        case kLeft:
            return "Left";
        case kRight:
            return "Right";
        default:
            return nullptr;
    }
}

namespace {
std::function<bool(int)>& Capture() {
    static std::function<bool(int)> c;
    return c;
}
}  // namespace

void SetCapture(std::function<bool(int key)> capture) { Capture() = std::move(capture); }

bool Offer(int key) {
    // A copy: the capture may clear itself while it runs.
    std::function<bool(int)> c = Capture();
    // The emptiness test comes first because calling an empty std::function throws.
    return c && c(key);
}

namespace {
std::function<std::string(int)>& Namer() {
    static std::function<std::string(int)> n;
    return n;
}
}  // namespace

void SetKeyNamer(std::function<std::string(int key)> namer) { Namer() = std::move(namer); }

std::string KeyName(int key) {
    // The namer is asked only about keys that have a US name, so an unbindable key stays nameless
    // whatever the layout. An empty answer falls back to the US name.
    if (Namer() && !UsName(key).empty())
        if (std::string n = Namer()(key); !n.empty()) return n;
    return UsName(key);
}

std::string UsName(int key) {
    if (key >= kA && key < kA + 26) return std::string(1, char('A' + key - kA));
    // Stops before k0: '1' + 9 would be ':', so 0 has its own case below.
    if (key >= k1 && key < k0) return std::string(1, char('1' + key - k1));
    switch (key) {
        case k0:
            return "0";
        case 40:
            return "Enter";
        case 42:
            return "Backspace";
        case 43:
            return "Tab";
        case 44:
            return "Space";
        case 45:
            return "-";
        case 46:
            return "=";
        case 47:
            return "[";
        case 48:
            return "]";
        case 51:
            return ";";
        case 52:
            return "'";
        case 54:
            return ",";
        case 55:
            return ".";
        case 56:
            return "/";
        case 57:
            return "Caps Lock";
        case kRight:
            return "Right";
        case kLeft:
            return "Left";
        case kDown:
            return "Down";
        case kUp:
            return "Up";
        case 224:
            return "Left Ctrl";
        case 225:
            return "Left Shift";
        case 226:
            return "Left Alt";
        case 228:
            return "Right Ctrl";
        case 229:
            return "Right Shift";
        case 230:
            return "Right Alt";
        default:
            return "";
    }
}

}  // namespace ws::KeyBindings
