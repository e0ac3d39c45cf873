/*
 * Builds the list of controls and writes it into the Text on the same object each time that object
 * is enabled; an object without a Text is left alone.
 */
#include "flow/KeysHelp.h"

#include <string>

#include "platform/KeyBindings.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace ws {

namespace {
std::string Key(const char* action) { return KeyBindings::KeyName(KeyBindings::KeyOf(action)); }
}  // namespace

std::string KeysHelp::Lines() {
    // Movement, reload and next weapon are looked up in the bindings; the mouse, arrow, number and
    // Esc wording is fixed text.
    std::string move = Key("Forward") + " " + Key("Left") + " " + Key("Back") + " " + Key("Right");
    return "Move:  " + move + " or the arrow keys\n" + "Look:  move the mouse\n" +
           "Fire:  left mouse button\n" + "Aim:  right mouse button (hold)\n" + "Reload:  " + Key("Reload") +
           "\n" + "Next weapon:  " + Key("Select Next Weapon") + ", or 1 to 9\n" + "Pause:  Esc";
}

void KeysHelp::OnEnable() {
    if (Text* t = gameObject().GetComponent<Text>()) t->text = Lines();
}

WS_REGISTER(KeysHelp, Component) {}

}  // namespace ws
