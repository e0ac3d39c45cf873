#pragma once
// The game window lives in its own module (libwavestrike-desktop.so beside the executable), loaded
// only when a window is wanted: a headless run never loads SDL, OpenGL, FreeType or the audio
// stack, and starts in a few milliseconds.
#include "app/CommandLine.h"
#include "engine/Runtime.h"

namespace ws::app {

// Loads the window module and plays the game in its window (a scenario, when given, first).
// Returns the process exit code; 2, with the reason on stderr, when there is no window to open.
int RunWindow(engine::Runtime& rt, const Options& opts);

// The module's entry point, looked up by this name.
using WindowMain = int (*)(engine::Runtime& rt, const Options& opts);
inline constexpr const char* kWindowModule = "libwavestrike-desktop.so";
inline constexpr const char* kWindowMain = "wavestrike_window_main";

}  // namespace ws::app
