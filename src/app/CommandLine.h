#pragma once
// wavestrike [--headless] [--scenario FILE] [--transcript FILE|-] [--data-dir DIR]
//            [--content DIR] [--seed N] [--frame-step SECONDS]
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
    bool help = false;
};

// Parses argv; on a usage error returns nothing and sets `error`.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string Usage();
// $XDG_DATA_HOME/wavestrike, or ~/.local/share/wavestrike.
std::string DefaultDataDir();

}  // namespace ws::app
