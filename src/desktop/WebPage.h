#pragma once
// The window's side of the web page (the build with Emscripten only): the canvas sized to the
// page at a capped device pixel ratio, and the page's events that the window system does not
// send -- a hidden tab or a closed page (focus loss: the mission pauses, sound stops, the stores
// flush), the phone held upright (the game waits under the page's "turn your phone" picture), the
// browser's back gesture (the phone's back key). The page's script (web/page.js) calls the
// functions below; they reach the game only through the window, as the desktop's events do.
#ifdef __EMSCRIPTEN__
#include <string>

namespace ws::desktop {

class SdlWindow;

namespace web {

// A phone with a ratio of 3 would draw nine times the pixels of its screen's size in points;
// twice is sharp and affordable.
inline constexpr double kMaxPixelRatio = 2.0;

// Sizes the canvas to its place on the page; called before each frame.
void FitCanvas(SdlWindow& window);
// The game's first frame is drawn: the page takes its loading screen away and hands on what it
// knows (the phone held upright).
void Started();
// The game has ended (the exit dialog's "yes"): the page shows its closing screen.
void Closed();
// The page's settings.json cannot be used (`why`): the page says so; the game plays on.
void SettingsProblem(const std::string& why);
// What the page found when it opened the save folder: empty, or why progress will not be kept
// (logged once).
void ReportStorage();

}  // namespace web
}  // namespace ws::desktop

#endif
