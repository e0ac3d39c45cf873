#pragma once
// wavestrike [--headless] [--scenario FILE] [--transcript FILE|-] [--data-dir DIR]
//            [--content DIR] [--seed N] [--frame-step SECONDS] [--check-content]
//            [--autoplay [--skill best|good|poor] [--reaction S] [--aim-error DEG] [--table FILE]
//             [--hours H] [--levels N] [--missions N] [--soak [--soak-journal]]]
//            [--ads simulated|none] [--ads-config FILE] [--ads-retry on|off]
//            [--screenshot FILE.png] [--bench-frames N] [--touch]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ws::app {

struct Options {
    bool headless = false;
    std::string scenario;
    std::string transcript;
    std::string dataDir;
    std::string contentDir;
    uint64_t seed = 1;
    double frameStep = 1.0 / 60.0;
    bool ads = true;        // false: the inert provider, no ad network
    std::string adsConfig;  // settings of the simulated ad networks, over content/config/ads.json
    bool adsRetry = true;   // stuck ad formats load again
    bool help = false;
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
    bool touch = false;
};

// Parses argv; on a usage error returns nothing and sets `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string Usage();
// $XDG_DATA_HOME/wavestrike, or ~/.local/share/wavestrike.
std::string DefaultDataDir();

}  // namespace ws::app
