#pragma once
// The command line: one table of options (CommandLine.cpp) that both parses and prints --help.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ws::app {

struct Options {
    bool headless = false;
    std::string scenario;
    std::string transcript;
    std::string dataDir;     // empty: the player's save for a plain run, a scratch folder for the tools
    std::string contentDir;  // empty: found by FindContent (ContentPath.h)
    uint64_t seed = 1;
    double frameStep = 1.0 / 60.0;
    bool ads = true;                // false: the inert provider, no ad network
    std::string adsConfig;          // settings of the simulated ad networks, over content/config/ads.json
    bool adsRetry = true;           // stuck ad formats load again
    std::string analyticsEndpoint;  // the OTLP/HTTP logs collector the analytics events go to
    std::string settingsFile;       // settings (JSON); see app/AnalyticsSetup.h
    bool help = false;
    bool version = false;
    // Read and build every scene and asset of the content folder, then exit.
    bool checkContent = false;
    // The autoplay bot (docs/autoplay.md).
    bool autoplay = false;
    std::string skill = "best";
    double reaction = -1;  // seconds; < 0: the skill's own
    double aimError = -1;  // degrees; < 0: the skill's own
    std::string table;     // CSV of the missions played
    double hours = -1;     // simulated hours to stop after; < 0: the campaign's end (soak: 1)
    bool soak = false;
    bool soakJournal = false;  // the soak writes a `stored KEY=VALUE` line for each saved change
    int levels = 15;           // a mode counts as complete when its first `levels` levels are won
    int missions = -1;         // missions to stop after; < 0: no such limit
    // The window: a picture after the scenario, a timed run of frames, the phone's controls.
    std::string screenshot;
    int benchFrames = 0;
    int fpsCap = -1;  // frames per second at most in the window; 0 none; -1 the display's rate
    bool touch = false;

    // A tool's run (a scenario, the bot, a picture, a timed run): it must not touch the player's
    // save, so without --data-dir it plays on a fresh scratch folder.
    bool IsToolRun() const { return !scenario.empty() || autoplay || !screenshot.empty() || benchFrames > 0; }
};

// Parses argv (without the program name); on a usage error returns nothing and sets `error`.
// --help and --version come back as options with `help` / `version` set.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
// The --help text, printed from the same table the parser reads.
std::string Usage();
// "wavestrike VERSION (commit HASH)".
std::string VersionText();
// The options as given, one line, for the log's run header.
std::string Describe(const std::vector<std::string>& args);
// $XDG_DATA_HOME/wavestrike, or ~/.local/share/wavestrike.
std::string DefaultDataDir();
// $XDG_STATE_HOME/wavestrike, or ~/.local/state/wavestrike: the player's game's log.
std::string DefaultStateDir();

}  // namespace ws::app
