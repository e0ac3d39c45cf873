// wavestrike: the game. Headless (--headless) it runs at a fixed frame step with no window and
// no audio device, driven by a scenario file when one is given.
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/AdsSetup.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/ScenarioDriver.h"
#include "engine/Runtime.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
    using namespace ws;
    std::string error;
    auto opts = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::cerr << "wavestrike: " << error << "\n" << app::Usage();
        return 2;
    }
    if (opts->help) {
        std::cout << app::Usage();
        return 0;
    }
    engine::RuntimeConfig cfg;
    cfg.dataDir = opts->dataDir;
    cfg.contentDir = opts->contentDir;
    cfg.transcript = opts->transcript;
    cfg.keepTranscript = !opts->scenario.empty();
    cfg.seed = opts->seed;
    cfg.frameStep = opts->frameStep;
    cfg.lockstepWeb = opts->headless;
    cfg.lockstepEvents = opts->headless;

    app::Game::Install();
    app::PrepareAds(*opts);
    std::unique_ptr<engine::Runtime> rt;
    try {
        rt = app::Game::Start(cfg);
    } catch (const std::exception& e) {
        std::cerr << "wavestrike: " << e.what() << "\n";
        return 2;
    }
    if (std::string err = app::StartAds(*rt, *opts); !err.empty()) {
        std::cerr << "wavestrike: " << err << "\n";
        return 2;
    }

    if (!opts->scenario.empty()) {
        int code = app::ScenarioDriver(*rt, opts->scenario).Run();
        app::Game::Shutdown(rt);
        return code;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (opts->autoplay) {
        int code = app::RunAutoplay(*rt, *opts, g_stop);
        app::Game::Shutdown(rt);
        return code;
    }
    if (!opts->headless)
        std::cerr << "wavestrike: the desktop window is not built yet; running without one at real time\n";
    auto next = std::chrono::steady_clock::now();
    while (!rt->quitRequested() && !g_stop) {
        app::Game::Frame(*rt);
        if (!opts->headless) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(cfg.frameStep));
            std::this_thread::sleep_until(next);
        }
    }
    app::Game::Shutdown(rt);
    return 0;
}
