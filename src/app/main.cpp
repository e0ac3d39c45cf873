// wavestrike: the game. With a display it opens the game window and plays at the real clock;
// headless (--headless) it runs at a fixed frame step with no window and no audio device. Either
// way a scenario file can drive it.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AdsSetup.h"
#include "app/AnalyticsSetup.h"
#include "app/Autoplay.h"
#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/ContentPath.h"
#include "app/Game.h"
#include "app/ScenarioDriver.h"
#include "app/Window.h"
#include "engine/Runtime.h"

#ifdef __EMSCRIPTEN__
#include "desktop/WebPage.h"
#endif

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
int Play(ws::engine::Runtime& rt, const ws::app::Options& opts);
int CheckContent(ws::engine::RuntimeConfig cfg);
}  // namespace

namespace {

int Play(ws::engine::Runtime& rt, const ws::app::Options& opts) {
    using namespace ws;
    // The game in its window (the autoplay bot too, at the real clock); headless as fast as it goes.
    if (!opts.headless) return app::RunWindow(rt, opts);
    if (!opts.scenario.empty()) return app::ScenarioDriver(rt, opts.scenario).Run();
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (opts.autoplay) return app::RunAutoplay(rt, opts, g_stop);
    while (!rt.quitRequested() && !g_stop) app::Game::Frame(rt);
    return 0;
}

// Every scene and asset read and built once, nothing run: the check content tools and tests use.
int CheckContent(ws::engine::RuntimeConfig cfg) {
    using namespace ws;
    std::string tmpl = (std::filesystem::temp_directory_path() / "wavestrike-check-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::cerr << "wavestrike: cannot make a scratch folder in " << std::filesystem::temp_directory_path()
                  << "\n";
        return 2;
    }
    cfg.dataDir = tmpl;
    cfg.transcript.clear();
    cfg.loadFirstScene = false;
    int rc = 0;
    try {
        engine::Runtime rt(cfg);
        rt.content()->CheckAll(rt.world());
        std::cout << cfg.contentDir.string() << ": " << rt.content()->scenes().size() << " scenes checked\n";
    } catch (const std::exception& e) {
        std::cerr << "wavestrike: " << e.what() << "\n";
        rc = 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}

// A tool's run plays on a fresh folder of its own, removed at exit, so it never touches the
// player's save; `path` is empty when the folder cannot be made.
struct ScratchData {
    std::filesystem::path path;
    ScratchData() {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "wavestrike-data-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchData() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace ws;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = app::ParseCommandLine(args, error);
    if (!opts) {
        std::cerr << "wavestrike: " << error << "\nwavestrike: see wavestrike --help\n";
        return 2;
    }
    if (opts->help) {
        std::cout << app::Usage();
        return 0;
    }
    if (opts->version) {
        std::cout << app::VersionText();
        return 0;
    }
    const app::ContentSearch content = app::FindContent(opts->contentDir, std::getenv("WAVESTRIKE_CONTENT"),
                                                        app::ProgramDir(), WS_INSTALLED_CONTENT);
    if (content.found.empty()) {
        std::cerr << "wavestrike: " << content.Error() << "\n";
        return 2;
    }
    engine::RuntimeConfig cfg;
    cfg.contentDir = content.found;
    cfg.transcript = opts->transcript;
    cfg.keepTranscript = !opts->scenario.empty();
    cfg.seed = opts->seed;
    cfg.frameStep = opts->frameStep;
    cfg.lockstepWeb = opts->headless;
    cfg.lockstepEvents = opts->headless;
    // A person at the window on a first run goes to level 1's tutorial; runs that a scenario or
    // the bot drive start on the main menu, as every test expects.
    cfg.firstRunTutorial = !opts->headless && opts->scenario.empty() && !opts->autoplay;
    cfg.version = app::kVersion;
    cfg.lockstepPrefs = opts->headless;
    if (opts->checkContent) return CheckContent(cfg);

    std::optional<ScratchData> scratch;
    if (!opts->dataDir.empty()) {
        cfg.dataDir = opts->dataDir;
    } else if (opts->IsToolRun()) {
        scratch.emplace();
        if (scratch->path.empty()) {
            std::cerr << "wavestrike: cannot make a scratch data folder in "
                      << std::filesystem::temp_directory_path().string() << "\n";
            return 2;
        }
        cfg.dataDir = scratch->path;
        // The first line says where: stderr when stdout carries the transcript.
        (opts->transcript == "-" ? std::cerr : std::cout)
            << "wavestrike: data folder " << cfg.dataDir.string()
            << " (scratch, removed at exit; --data-dir DIR keeps one)" << std::endl;
    } else {
        // The player's own game: the save, and the log in the state folder.
        cfg.dataDir = app::DefaultDataDir();
        cfg.logFile = std::filesystem::path(app::DefaultStateDir()) / "wavestrike.log";
    }
    cfg.logHeader = {
        "---- " + std::string(app::VersionText().substr(0, app::VersionText().size() - 1)) + " started",
        "options: " + app::Describe(args), "data folder: " + cfg.dataDir.string(),
        "content folder: " + cfg.contentDir.string()};

    app::Game::Install();
    app::PrepareAds(*opts);
    std::string settingsProblem;
    if (std::string err = app::PrepareAnalytics(*opts); !err.empty()) {
#ifdef __EMSCRIPTEN__
        // The page's settings.json is the site's, which the player cannot mend: the game plays
        // on the default settings (nothing is sent; the events wait in the save) and the page
        // says why.
        desktop::web::SettingsProblem(err);
        settingsProblem = err + "; the game plays without sending its usage statistics";
#else
        std::cerr << "wavestrike: " << err << "\n";
        return 2;
#endif
    }
    std::unique_ptr<engine::Runtime> rt;
    try {
        rt = app::Game::Start(cfg);
    } catch (const std::exception& e) {
        std::cerr << "wavestrike: " << e.what() << "\n";
        return 2;
    }
    if (!settingsProblem.empty()) rt->Note(settingsProblem, engine::Runtime::LogLevel::error);
    if (std::string err = app::StartAds(*rt, *opts); !err.empty()) {
        std::cerr << "wavestrike: " << err << "\n";
        rt->Note(err, engine::Runtime::LogLevel::error);
        app::Game::Shutdown(rt);
        return 2;
    }

    // A scene or asset is read when it is first loaded: bad data found then ends the run as bad
    // data found at start does.
    int code = 2;
    try {
        code = Play(*rt, *opts);
    } catch (const engine::ContentError& e) {
        std::cerr << "wavestrike: " << e.what() << "\n";
        rt->Note(e.what(), engine::Runtime::LogLevel::error);
    }
    rt->Note("exit code " + std::to_string(code),
             code == 0 ? engine::Runtime::LogLevel::info : engine::Runtime::LogLevel::error);
    rt->LeaveObjectsToExit();
    app::Game::Shutdown(rt);
    return code;
}
