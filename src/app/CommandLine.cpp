#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

#include "app/ValueText.h"

namespace ws::app {

std::string Usage() {
    return "usage: wavestrike [--headless] [--scenario FILE] [--transcript FILE|-] [--data-dir DIR]\n"
           "                  [--content DIR] [--seed N] [--frame-step SECONDS] [--check-content]\n"
           "                  [--autoplay [--skill best|good|poor] [--reaction SECONDS] [--aim-error "
           "DEGREES]\n"
           "                              [--table FILE.csv] [--hours H] [--levels N] [--missions N] "
           "[--soak]]\n"
           "                  [--ads simulated|none] [--ads-config FILE] [--ads-retry on|off]\n"
           "                  [--screenshot FILE.png] [--bench-frames N] [--touch]\n"
           "Without --headless the game opens its window (it needs a display and OpenGL 3.3).\n";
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
        } else if (a == "--check-content") {
            o.checkContent = true;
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
        } else if (a == "--ads") {
            if (!value(v)) return {};
            if (v != "simulated" && v != "none") {
                error = "--ads needs simulated or none, got \"" + v + "\"";
                return {};
            }
            o.ads = v == "simulated";
        } else if (a == "--ads-config") {
            if (!value(o.adsConfig)) return {};
        } else if (a == "--ads-retry") {
            if (!value(v)) return {};
            if (v != "on" && v != "off") {
                error = "--ads-retry needs on or off, got \"" + v + "\"";
                return {};
            }
            o.adsRetry = v == "on";
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return {};
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--bench-frames") {
            if (!value(v)) return {};
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.benchFrames);
            if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || o.benchFrames < 1) {
                error = "--bench-frames needs a frame count above 0, got \"" + v + "\"";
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
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--soak") {
            o.soak = true;
        } else if (a == "--soak-journal") {
            o.soakJournal = true;
        } else if (a == "--skill") {
            if (!value(o.skill)) return {};
            if (o.skill != "best" && o.skill != "good" && o.skill != "poor") {
                error = "--skill needs best, good or poor, got \"" + o.skill + "\"";
                return {};
            }
        } else if (a == "--table") {
            if (!value(o.table)) return {};
        } else if (a == "--levels" || a == "--missions") {
            if (!value(v)) return {};
            int n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || n < 1 || (a == "--levels" && n > 15)) {
                error = a +
                        (a == "--levels" ? " needs a whole number from 1 to 15"
                                         : " needs a whole number above 0") +
                        ", got \"" + v + "\"";
                return {};
            }
            (a == "--levels" ? o.levels : o.missions) = n;
        } else if (a == "--reaction" || a == "--aim-error" || a == "--hours") {
            if (!value(v)) return {};
            char* end = nullptr;
            double f = std::strtod(v.c_str(), &end);
            if (v.empty() || end != v.c_str() + v.size() || !(f >= 0 && f < 1e6)) {
                error = a + " needs a number of at least 0, got \"" + v + "\"";
                return {};
            }
            (a == "--reaction" ? o.reaction : a == "--aim-error" ? o.aimError : o.hours) = f;
        } else {
            error = "unknown option \"" + a + "\"";
            return {};
        }
    }
    if ((o.soak || !o.table.empty() || o.hours >= 0 || o.levels != 15 || o.missions > 0) && !o.autoplay) {
        error = "--soak, --table, --hours, --levels and --missions go with --autoplay";
        return {};
    }
    if (o.soakJournal && !o.soak) {
        error = "--soak-journal goes with --soak";
        return {};
    }
    if (o.autoplay && !o.scenario.empty()) {
        error = "--autoplay and --scenario cannot be used together";
        return {};
    }
    if (o.headless && (!o.screenshot.empty() || o.benchFrames > 0 || o.touch)) {
        error = std::string(!o.screenshot.empty() ? "--screenshot"
                            : o.benchFrames > 0   ? "--bench-frames"
                                                  : "--touch") +
                " needs the game window; leave out --headless";
        return {};
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    if (o.contentDir.empty()) o.contentDir = std::string(WS_SOURCE_DIR) + "/content";
    return o;
}

}  // namespace ws::app
