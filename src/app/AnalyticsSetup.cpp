/*
 * Builds the event delivery's settings in layers: the defaults of EventDelivery::Settings, then a
 * JSON settings file, then the command line's endpoint. The result reaches
 * EventDelivery::Configure only at the very end, and each error returns its message before that,
 * so a partly read file never takes effect.
 */
#include "app/AnalyticsSetup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sdk/EventDelivery.h"

namespace ws::app {

// A variable that is set but empty counts as unset. With neither XDG_CONFIG_HOME nor HOME, the
// path is relative to the working directory: ./.config/wavestrike/settings.json.
std::string DefaultSettingsFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/wavestrike/settings.json";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/wavestrike/settings.json";
}

std::string PrepareAnalytics(const Options& opts) {
    EventDelivery::Settings s;
    std::string file = opts.settingsFile;
    // A tool's run reads only the file it is given: the player's settings do not reach tests.
    if (file.empty() && !opts.IsToolRun()) {
        // The error_code overload reports an unreadable path as false instead of throwing. A
        // missing default file is fine, while a missing --settings file is an error below.
        std::error_code ec;
        if (std::filesystem::is_regular_file(DefaultSettingsFile(), ec)) file = DefaultSettingsFile();
    }
    if (!file.empty()) {
        std::ifstream in(file);
        if (!in) return "settings file " + file + " cannot be read";
        // The false turns exceptions off; bad JSON comes back as a discarded value, tested next.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return "settings file " + file + ": not a JSON object";
        // "analytics": {...} and "analytics.KEY" both name the same settings.
        nlohmann::json analytics = nlohmann::json::object();
        // Objects are walked in key order and "analytics" sorts before "analytics.endpoint", so
        // when both give a setting, the flat form wins.
        for (auto& [key, value] : doc.items()) {
            if (key == "analytics") {
                if (!value.is_object()) return "settings file " + file + ": \"analytics\" is not an object";
                for (auto& [k, v] : value.items()) analytics[k] = v;
            } else if (key.rfind("analytics.", 0) == 0) {
                // 10 is the length of "analytics.", which leaves "endpoint" from
                // "analytics.endpoint".
                analytics[key.substr(10)] = value;
            } else {
                // A misspelt section would otherwise leave the game quietly sending nothing.
                return "settings file " + file + ": unknown setting " + key + " (analytics)";
            }
        }
        // Both limits are allowed values. On failure it returns the message and leaves out alone,
        // so the setting keeps its default.
        auto number = [&](const std::string& key, double& out, double lo, double hi) -> std::string {
            const nlohmann::json& v = analytics[key];
            if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi)
                return "settings file " + file + ": analytics." + key + " needs a number from " +
                       nlohmann::json(lo).dump() + " to " + nlohmann::json(hi).dump();
            out = v.get<double>();
            return "";
        };
        for (auto& [key, value] : analytics.items()) {
            std::string err;
            double d = 0;
            if (key == "endpoint") {
                if (!value.is_string()) return "settings file " + file + ": analytics.endpoint is not text";
                s.endpoint = value.get<std::string>();
                if (std::string why = EventDelivery::CheckEndpoint(s.endpoint); !why.empty())
                    return "settings file " + file + ": analytics.endpoint: " + why;
            } else if (key == "store_cap_mb") {
                // Megabytes may be fractional: 0.5 becomes 524288 bytes.
                if ((err = number(key, d, 0.01, 1e5)).empty()) s.capBytes = int64_t(d * 1024 * 1024);
            } else if (key == "batch_interval_s") {
                if ((err = number(key, d, 0.01, 86400)).empty()) s.interval = d;
            } else if (key == "max_backoff_s") {
                if ((err = number(key, d, 0.01, 86400)).empty()) s.maxBackoff = d;
            } else if (key == "timeout_s") {
                if ((err = number(key, d, 0.1, 3600)).empty()) s.timeout = d;
            } else if (key == "quit_budget_s") {
                if ((err = number(key, d, 0, 60)).empty()) s.quitBudget = d;
            } else {
                return "settings file " + file + ": unknown setting analytics." + key +
                       " (endpoint, store_cap_mb, batch_interval_s, max_backoff_s, timeout_s, quit_budget_s)";
            }
            if (!err.empty()) return err;
        }
    }
    // Applied last so it wins. An invalid endpoint in the file has already stopped the run by now,
    // even if this one would have replaced it.
    if (!opts.analyticsEndpoint.empty()) {
        if (std::string why = EventDelivery::CheckEndpoint(opts.analyticsEndpoint); !why.empty())
            return "--analytics-endpoint: " + why;
        s.endpoint = opts.analyticsEndpoint;
    }
    EventDelivery::Configure(std::move(s));
    return "";
}

}  // namespace ws::app
