// Scenario commands that touch the game window where a player would (docs/desktop.md):
//   mouse-click-at X Y   a left click, through the window's events, at pixel X Y of the frame
//                        (from the top left); what is drawn there gets it: an ad over the game,
//                        else the game's widget
//   finger-tap-at X Y    a finger put down and lifted there, through the window's events
#include <SDL.h>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "desktop/DesktopApp.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

// The window and a point of its frame, checked.
desktop::DesktopApp& At(const std::string& cmd, Args a, Vec2& p, int& w, int& h) {
    desktop::DesktopApp* win = desktop::DesktopApp::Current();
    if (!win) ScenarioDriver::Bad(cmd + " needs the game window; run without --headless");
    if (!ParseFloat(a[0], p.x) || !ParseFloat(a[1], p.y) || p.x < 0 || p.y < 0)
        ScenarioDriver::Bad(cmd + " needs pixel coordinates, got " + a[0] + " " + a[1]);
    w = h = 0;
    if (SDL_Window* sw = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(sw, &w, &h);
    if (p.x >= float(w) || p.y >= float(h))
        ScenarioDriver::Bad(cmd + " " + a[0] + " " + a[1] + " is outside the " + std::to_string(w) + "x" +
                            std::to_string(h) + " frame");
    return *win;
}

const bool registered = [] {
    ScenarioDriver::AddCommand("mouse-click-at", {2, 2, [](ScenarioDriver&, Args a) {
                                                      Vec2 p;
                                                      int w, h;
                                                      At("mouse-click-at", a, p, w, h).SendClick(p);
                                                  }});
    ScenarioDriver::AddCommand("finger-tap-at", {2, 2, [](ScenarioDriver&, Args a) {
                                                     Vec2 p;
                                                     int w, h;
                                                     desktop::DesktopApp& win =
                                                         At("finger-tap-at", a, p, w, h);
                                                     // The player taps what they see: the current state.
                                                     win.Render();
                                                     SDL_Event e{};
                                                     e.tfinger.fingerId = 7;
                                                     e.tfinger.x = p.x / float(w);
                                                     e.tfinger.y = p.y / float(h);
                                                     e.type = SDL_FINGERDOWN;
                                                     SDL_PushEvent(&e);
                                                     e.type = SDL_FINGERUP;
                                                     SDL_PushEvent(&e);
                                                     win.PumpEvents();
                                                 }});
    return true;
}();

}  // namespace
}  // namespace ws::app
