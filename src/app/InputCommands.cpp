// Scenario commands that play the finger on the touch rig's on-screen controls (docs/input.md).
#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "kits/TouchControls.h"

namespace ws::app {

namespace {

using Args = const std::vector<std::string>&;

kits::TouchControls& Rig() { return kits::TouchControls::Current(); }

void NeedButton(const std::string& name) {
    if (!Rig().OffersButton(name)) ScenarioDriver::Bad("the touch rig offers no button \"" + name + "\"");
}

const bool kRegistered = [] {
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
                                    float v;
                                    if (!ParseFloat(a[1], v))
                                        ScenarioDriver::Bad("expected a number, got \"" + a[1] + "\"");
                                    Rig().screen().SetAxis(a[0], v);
                                }});
    return true;
}();

}  // namespace

}  // namespace ws::app
