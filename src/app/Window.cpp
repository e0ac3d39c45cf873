#include "app/Window.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/ScenarioDriver.h"

#ifdef __EMSCRIPTEN__
// A web page loads no modules: the window is linked into the game (src/app/window/).
extern "C" int wavestrike_window_main(ws::engine::Runtime& rt, const ws::app::Options& opts);

namespace ws::app {
int RunWindow(engine::Runtime& rt, const Options& opts) { return wavestrike_window_main(rt, opts); }
}  // namespace ws::app
#else

namespace ws::app {
namespace {

// Beside the executable (a build folder), else where an installed tree keeps it.
std::filesystem::path ModulePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return kWindowModule;
    std::filesystem::path beside = exe.parent_path() / kWindowModule;
#ifdef WS_WINDOW_MODULE_FROM_BIN
    if (!std::filesystem::exists(beside, ec))
        return (exe.parent_path() / WS_WINDOW_MODULE_FROM_BIN / kWindowModule).lexically_normal();
#endif
    return beside;
}

// The window's scenario commands, known headless too so a scenario that needs the window says
// so; the window module puts the real ones in their place when it loads.
const bool registered = [] {
    struct Named {
        const char* name;
        int minArgs, maxArgs;
    };
    const std::vector<Named> commands = {
        {"screenshot", 1, 2},
        {"mouse-click", 1, 1},
        {"focus-lost", 0, 0},
        {"dev-overlay", 1, 1},
        {"finger", 1, 3},
        {"fingers-up", 0, 0},
        {"mouse-click-at", 2, 2},
        {"finger-tap-at", 2, 2},
        {"expect-banners-clear", 0, 1},
        {"expect-models-clear", 0, 0},
        {"expect-controls-apart", 0, 0},
        {"window-size", 2, 2},
    };
    for (const Named& c : commands) {
        std::string name = c.name;
        ScenarioDriver::AddCommand(
            name, {c.minArgs, c.maxArgs, [name](ScenarioDriver&, const std::vector<std::string>&) {
                       ScenarioDriver::Bad(name + " needs the game window; run without --headless");
                   }});
    }
    return true;
}();

}  // namespace

int RunWindow(engine::Runtime& rt, const Options& opts) {
    const std::filesystem::path path = ModulePath();
    // Kept loaded to the end of the process: the window's objects and registrations live in it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    WindowMain main = nullptr;
    if (module) main = reinterpret_cast<WindowMain>(dlsym(module, kWindowMain));
    if (!main) {
        const char* why = dlerror();
        std::cerr << "wavestrike: cannot open the game window: " << (why ? why : "no window module")
                  << "\nwavestrike: run with --headless to play without a window\n";
        return 2;
    }
    return main(rt, opts);
}

}  // namespace ws::app
#endif
