#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

#include "app/ValueText.h"

namespace ws::app {

std::string Usage() {
    return "usage: wavestrike [--headless] [--scenario FILE] [--transcript FILE|-] [--data-dir DIR]\n"
           "                  [--content DIR] [--seed N] [--frame-step SECONDS]\n";
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/wavestrike";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/wavestrike";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scenario") {
            if (!value(o.scenario)) return {};
        } else if (a == "--transcript") {
            if (!value(o.transcript)) return {};
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return {};
        } else if (a == "--content") {
            if (!value(o.contentDir)) return {};
        } else if (a == "--seed") {
            if (!value(v)) return {};
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.seed);
            if (r.ec != std::errc{} || r.ptr != v.data() + v.size()) {
                error = "--seed needs a whole number, got \"" + v + "\"";
                return {};
            }
        } else if (a == "--frame-step") {
            if (!value(v)) return {};
            char* end = nullptr;
            double f = std::strtod(v.c_str(), &end);
            if (v.empty() || end != v.c_str() + v.size() || !(f > 0 && f <= 1)) {
                error = "--frame-step needs seconds between 0 and 1, got \"" + v + "\"";
                return {};
            }
            o.frameStep = f;
        } else {
            error = "unknown option \"" + a + "\"";
            return {};
        }
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    if (o.contentDir.empty()) o.contentDir = std::string(WS_SOURCE_DIR) + "/content";
    return o;
}

}  // namespace ws::app
