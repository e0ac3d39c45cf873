// Scenario commands of the game window (docs/desktop.md):
//   screenshot FILE     draws the current state and writes it as a PNG file
//   mouse-click PATH    a left click, through the window's events, at the centre of the shown object
//   focus-lost          the window loses the focus, as when the player switches away
//   dev-overlay on|off  the developer overlay, as F3 toggles it
#include "app/ScenarioDriver.h"
#include "desktop/DesktopApp.h"
#include "platform/RectTransform.h"
#include "platform/SceneObjects.h"

namespace ws::app {
namespace {

desktop::DesktopApp& Window() {
    desktop::DesktopApp* w = desktop::DesktopApp::Current();
    if (!w) ScenarioDriver::Bad("this command needs the game window; run without --headless");
    return *w;
}

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand("mouse-click", {1, 1, [](ScenarioDriver&, Args a) {
                                                   desktop::DesktopApp& w = Window();
                                                   GameObject* go = FindObject(a[0]);
                                                   Rect r;
                                                   if (!go || !w.Locate(*go, r))
                                                       ScenarioDriver::Fail("a shown object " + a[0], "none");
                                                   w.SendClick(r.Center());
                                               }});
    ScenarioDriver::AddCommand("dev-overlay",
                               {1, 1, [](ScenarioDriver&, Args a) {
                                    if (a[0] != "on" && a[0] != "off")
                                        ScenarioDriver::Bad("expected on or off, got \"" + a[0] + "\"");
                                    Window().ShowOverlay(a[0] == "on");
                                }});
    ScenarioDriver::AddCommand("focus-lost", {0, 0, [](ScenarioDriver&, Args) { Window().SendFocusLoss(); }});
    ScenarioDriver::AddCommand("screenshot", {1, 1, [](ScenarioDriver&, Args a) {
                                                  std::string error;
                                                  if (!Window().Screenshot(a[0], error))
                                                      ScenarioDriver::Bad(error);
                                              }});
    return true;
}();

}  // namespace
}  // namespace ws::app
