// Scenario commands of the game window (docs/desktop.md):
//   screenshot FILE     draws the current state and writes it as a PNG file
//   mouse-click PATH    a left click, through the window's events, at the centre of the shown object
//   focus-lost          the window loses the focus, as when the player switches away
//   dev-overlay on|off  the developer overlay, as F3 toggles it
//   finger PATH [DX DY] a finger put down at the centre of the shown object, moved by DX, DY
//                       pixels and held there
//   fingers-up          every finger lifted
//   expect-banners-clear [MIN]  no banner covers a control the player can reach (exit 1 naming
//                       each one), with at least MIN banners on screen (default 0)
//   expect-models-clear no model of the interface (the armory's gun) drawn over a control the
//                       player can reach (exit 1 naming each one)
//   expect-controls-apart  no two controls the player can reach overlap, and the window's edge
//                       cuts none of them nor the letters of a text (exit 1 naming them)
//   expect-texts-apart  no two interface texts the player sees have their letters over each
//                       other (exit 1 naming them)
//   window-size W H     the window resized to W x H pixels
//   press-key NAME [shift]  a key pressed and let go through the window's events, by its place
//                       (SDL's scancode name: Tab, Down, Return, Escape, W)
//   pad-button NAME     a controller's button pressed and let go (SDL's name: a, b, dpdown, start)
//   expect-focus PATH|none  the control the keyboard or a controller presses next is the one on
//                       that object (none: no focus shown)
#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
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
    ScenarioDriver::AddCommand(
        "finger", {1, 3, [](ScenarioDriver&, Args a) {
                       desktop::DesktopApp& w = Window();
                       if (a.size() == 2) ScenarioDriver::Bad("finger takes PATH or PATH DX DY");
                       float dx = 0, dy = 0;
                       if (a.size() == 3 && (!ParseFloat(a[1], dx) || !ParseFloat(a[2], dy)))
                           ScenarioDriver::Bad("expected pixels, got \"" + a[1] + " " + a[2] + "\"");
                       GameObject* go = FindObject(a[0]);
                       Rect r;
                       if (!go || !w.Locate(*go, r)) ScenarioDriver::Fail("a shown object " + a[0], "none");
                       w.SendFinger(r.Center(), r.Center() + Vec2{dx, dy});
                   }});
    ScenarioDriver::AddCommand("fingers-up", {0, 0, [](ScenarioDriver&, Args) { Window().SendFingersUp(); }});
    ScenarioDriver::AddCommand("focus-lost", {0, 0, [](ScenarioDriver&, Args) { Window().SendFocusLoss(); }});
    ScenarioDriver::AddCommand(
        "expect-banners-clear",
        {0, 1, [](ScenarioDriver&, Args a) {
             int least = 0;
             if (!a.empty() && (!ParseInt(a[0], least) || least < 0))
                 ScenarioDriver::Bad("expected a number of banners, got \"" + a[0] + "\"");
             int banners = 0;
             bool fullScreenAd = false;
             std::vector<std::string> over = Window().BannersOverControls(banners, fullScreenAd);
             if (fullScreenAd) ScenarioDriver::Fail("a screen without a full-screen ad", "one up");
             if (banners < least)
                 ScenarioDriver::Fail("at least " + std::to_string(least) + " banners on screen",
                                      std::to_string(banners));
             if (!over.empty()) {
                 std::string got;
                 for (const std::string& o : over) got += (got.empty() ? "" : "; ") + o;
                 ScenarioDriver::Fail("no banner over a control", got);
             }
         }});
    ScenarioDriver::AddCommand("expect-models-clear",
                               {0, 0, [](ScenarioDriver&, Args) {
                                    std::vector<std::string> over = Window().ModelsOverControls();
                                    if (over.empty()) return;
                                    std::string got;
                                    for (const std::string& o : over) got += (got.empty() ? "" : "; ") + o;
                                    ScenarioDriver::Fail("no interface model over a control", got);
                                }});
    ScenarioDriver::AddCommand("expect-controls-apart",
                               {0, 0, [](ScenarioDriver&, Args) {
                                    std::vector<std::string> over = Window().ControlsOverlapping();
                                    if (over.empty()) return;
                                    std::string got;
                                    for (const std::string& o : over) got += (got.empty() ? "" : "; ") + o;
                                    ScenarioDriver::Fail(
                                        "no two controls over each other, none cut by the edge", got);
                                }});
    ScenarioDriver::AddCommand("expect-texts-apart",
                               {0, 0, [](ScenarioDriver&, Args) {
                                    std::vector<std::string> over = Window().TextsOverlapping();
                                    if (over.empty()) return;
                                    std::string got;
                                    for (const std::string& o : over) got += (got.empty() ? "" : "; ") + o;
                                    ScenarioDriver::Fail("no two texts' letters over each other", got);
                                }});
    ScenarioDriver::AddCommand("window-size", {2, 2, [](ScenarioDriver&, Args a) {
                                                   int w = 0, h = 0;
                                                   if (!ParseInt(a[0], w) || !ParseInt(a[1], h) || w < 200 ||
                                                       h < 200 || w > 8192 || h > 8192)
                                                       ScenarioDriver::Bad(
                                                           "expected a window size of 200 to 8192 "
                                                           "pixels a side, got " +
                                                           a[0] + " " + a[1]);
                                                   Window().Resize(w, h);
                                               }});
    ScenarioDriver::AddCommand("press-key",
                               {1, 2, [](ScenarioDriver&, Args a) {
                                    if (a.size() == 2 && a[1] != "shift")
                                        ScenarioDriver::Bad("expected shift, got \"" + a[1] + "\"");
                                    if (!Window().SendKey(a[0], a.size() == 2))
                                        ScenarioDriver::Bad("no key named \"" + a[0] + "\"");
                                }});
    ScenarioDriver::AddCommand("pad-button",
                               {1, 1, [](ScenarioDriver&, Args a) {
                                    if (!Window().SendPadButton(a[0]))
                                        ScenarioDriver::Bad("no controller button \"" + a[0] + "\"");
                                }});
    ScenarioDriver::AddCommand("expect-focus",
                               {1, 1, [](ScenarioDriver&, Args a) {
                                    desktop::DesktopApp& w = Window();
                                    w.Render();
                                    GameObject* got = w.Focused();
                                    const std::string name = got ? got->Path() : "none";
                                    if (a[0] == "none" ? got != nullptr : (!got || got != FindObject(a[0])))
                                        ScenarioDriver::Fail("the focus on " + a[0], name);
                                }});
    ScenarioDriver::AddCommand(
        "screenshot", {1, 2, [](ScenarioDriver&, Args a) {
                           if (a.size() == 2 && a[1] != "without-enemies")
                               ScenarioDriver::Bad("screenshot FILE [without-enemies], got \"" + a[1] + "\"");
                           std::string error;
                           if (!Window().Screenshot(a[0], error, a.size() == 2)) ScenarioDriver::Bad(error);
                       }});
    return true;
}();

}  // namespace
}  // namespace ws::app
