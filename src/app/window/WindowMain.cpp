// The window module's entry point (loaded by app/Window.cpp when a window is wanted): the
// game in its window, the bot playing there, a window benchmark or a screenshot.
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>

#include "app/AdsSetup.h"
#include "app/Autoplay.h"
#include "app/Game.h"
#include "app/ScenarioDriver.h"
#include "app/Window.h"
#include "desktop/DesktopApp.h"
#include "flow/MainMenus.h"

// The game in its window; a scenario, when given, plays first at the fixed frame step.
extern "C" int wavestrike_window_main(ws::engine::Runtime& rt, const ws::app::Options& opts) {
    using namespace ws;
    desktop::DesktopOptions dopt;
    dopt.pauseCall = "GamePlay.Pause";
    dopt.vsync = opts.benchFrames == 0;
    dopt.fpsCap = opts.fpsCap;
    dopt.touch = opts.touch;
    dopt.frame = [](engine::Runtime& r, double dt) { app::Game::Frame(r, dt); };
    // The bot plays in the window too, at the real clock, through the same inputs.
    std::unique_ptr<app::AutoplayRun> bot;
    if (opts.autoplay) {
        bot = std::make_unique<app::AutoplayRun>(rt, opts);
        if (!bot->ok()) return 2;
        dopt.frame = [run = bot.get()](engine::Runtime& r, double dt) {
            if (!run->BeforeFrame()) {
                r.Quit();
                return;
            }
            app::Game::Frame(r, dt);
            run->AfterFrame();
        };
    }
    desktop::DesktopApp window(rt, dopt);
    std::string error;
    if (!window.Open(error)) {
        std::cerr << "wavestrike: cannot open the game window: " << error
                  << "; run with --headless to play without a window\n";
        return 2;
    }
    if (bot) {
        int finished = 0;
        window.Run([&] { finished = bot->Finish(); });
        return finished;
    }
    int code = 0;
    if (!opts.scenario.empty()) code = app::ScenarioDriver(rt, opts.scenario).Run();
    if (code != 0) return code;
    if (opts.benchFrames > 0) {
        std::string report;
        window.Bench(opts.benchFrames, report);
        std::cout << report;
    } else if (opts.scenario.empty() && opts.screenshot.empty()) {
        if (opts.ads) app::PersonWatchesAds();
        // A person at a keyboard can hit Delete by accident: the menu asks before it erases.
        MainMenus::confirmErase = true;
        window.Run();
    } else if (opts.scenario.empty()) {
        app::Game::Frame(rt);  // a picture of the first frame
    }
    if (!opts.screenshot.empty() && !window.Screenshot(opts.screenshot, error)) {
        std::cerr << "wavestrike: " << error << "\n";
        return 2;
    }
    return 0;
}

// The loader looks it up by name: the types must agree.
static_assert(std::is_same_v<decltype(&wavestrike_window_main), ws::app::WindowMain>);
