#pragma once
// The analytics delivery's settings, from the command line and the settings file, for the runs
// this process starts (sdk/EventDelivery.h).
#include <string>

#include "app/CommandLine.h"

namespace ws::app {

// Reads --settings FILE (else, for the player's own game, $XDG_CONFIG_HOME/wavestrike/
// settings.json when it is there) and --analytics-endpoint, which wins over the file. Returns
// why they cannot be used, or empty.
//
//   {"analytics": {"endpoint": "http://host:4318/v1/logs", "store_cap_mb": 5}}
//
// Keys of "analytics" (also written flat, "analytics.endpoint"): endpoint, store_cap_mb,
// batch_interval_s, max_backoff_s, timeout_s, quit_budget_s. An unknown key is an error.
std::string PrepareAnalytics(const Options& opts);

// $XDG_CONFIG_HOME/wavestrike/settings.json, or ~/.config/wavestrike/settings.json.
std::string DefaultSettingsFile();

}  // namespace ws::app
