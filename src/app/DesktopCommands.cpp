// Scenario commands of the game window (docs/desktop.md):
//   screenshot FILE   draws the current state and writes it as a PNG file
#include "app/ScenarioDriver.h"
#include "desktop/DesktopApp.h"

namespace ws::app {
namespace {

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand("screenshot", {1, 1, [](ScenarioDriver&, Args a) {
                                                  desktop::DesktopApp* w = desktop::DesktopApp::Current();
                                                  if (!w)
                                                      ScenarioDriver::Bad(
                                                          "screenshot needs the game window; run without "
                                                          "--headless");
                                                  std::string error;
                                                  if (!w->Screenshot(a[0], error)) ScenarioDriver::Bad(error);
                                              }});
    return true;
}();

}  // namespace
}  // namespace ws::app
