// Scenario commands that play the finger on the touch rig's on-screen controls (docs/input.md),
// and `input-scheme touch|keys|controller`: what the player plays with, for the texts that name
// controls (the window sets it from the last input).
#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "engine/Runtime.h"
#include "kits/TouchControls.h"

namespace ws::app {

namespace {

using Args = const std::vector<std::string>&;

// Looked up for each use and not kept, so a command acts on the rig that is current when it runs.
kits::TouchControls& Rig() { return kits::TouchControls::Current(); }

// Guards the screen calls below: Bad throws, so with an unknown name neither Press nor Release is
// reached and the scenario stops with code 2.
void NeedButton(const std::string& name) {
    if (!Rig().OffersButton(name)) ScenarioDriver::Bad("the touch rig offers no button \"" + name + "\"");
}

// Initialising this constant is what runs the registrations; its value carries no meaning.
const bool kRegistered = [] {
    ScenarioDriver::AddCommand(
        "input-scheme",
        {1, 1, [](ScenarioDriver& d, Args a) {
             using S = Input::Scheme;
             // The names are compared exactly, so "Touch" is refused and the scheme stays as it
             // was.
             if (a[0] == "touch")
                 d.runtime().inputScheme = S::Touch;
             else if (a[0] == "keys")
                 d.runtime().inputScheme = S::KeyboardMouse;
             else if (a[0] == "controller")
                 d.runtime().inputScheme = S::Controller;
             else
                 ScenarioDriver::Bad("expected touch, keys or controller, got \"" + a[0] + "\"");
         }});
    // Sends only the press and runs no frame. A scenario puts a frame command between hold and
    // release to let the game run with the button pressed.
    ScenarioDriver::AddCommand("hold", {1, 1, [](ScenarioDriver&, Args a) {
                                            NeedButton(a[0]);
                                            Rig().screen().Press(a[0]);
                                        }});
    ScenarioDriver::AddCommand("release", {1, 1, [](ScenarioDriver&, Args a) {
                                               NeedButton(a[0]);
                                               Rig().screen().Release(a[0]);
                                           }});
    ScenarioDriver::AddCommand("axis",
                               {2, 2, [](ScenarioDriver&, Args a) {
                                    if (!Rig().OffersAxis(a[0]))
                                        ScenarioDriver::Bad("the touch rig offers no axis \"" + a[0] + "\"");
                                    // May stay unset: when ParseFloat fails, Bad throws before
                                    // SetAxis could read it.
                                    float v;
                                    if (!ParseFloat(a[1], v))
                                        ScenarioDriver::Bad("expected a number, got \"" + a[1] + "\"");
                                    Rig().screen().SetAxis(a[0], v);
                                }});
    return true;
}();

}  // namespace

}  // namespace ws::app
