// Scenario commands that click the game window where a player would (docs/desktop.md):
//   mouse-click-at X Y   a left click, through the window's events, at pixel X Y of the frame
//                        (from the top left); what is drawn there gets it: an ad over the game,
//                        else the game's widget
#include <SDL.h>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "desktop/DesktopApp.h"

namespace ws::app {
namespace {

const bool registered = [] {
    using Args = const std::vector<std::string>&;
    ScenarioDriver::AddCommand(
        "mouse-click-at",
        {2, 2, [](ScenarioDriver&, Args a) {
             desktop::DesktopApp* w = desktop::DesktopApp::Current();
             if (!w) ScenarioDriver::Bad("mouse-click-at needs the game window; run without --headless");
             float x = 0, y = 0;
             if (!ParseFloat(a[0], x) || !ParseFloat(a[1], y) || x < 0 || y < 0)
                 ScenarioDriver::Bad("mouse-click-at needs pixel coordinates, got " + a[0] + " " + a[1]);
             int dw = 0, dh = 0;
             if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(win, &dw, &dh);
             if (x >= float(dw) || y >= float(dh))
                 ScenarioDriver::Bad("mouse-click-at " + a[0] + " " + a[1] + " is outside the " +
                                     std::to_string(dw) + "x" + std::to_string(dh) + " frame");
             w->SendClick({x, y});
         }});
    return true;
}();

}  // namespace
}  // namespace ws::app
