#pragma once
// The ad networks of a run: which provider the splash builds, the recovery setting, and the
// simulated networks' settings (content/config/ads.json, then --ads-config).
#include <string>

#include "app/CommandLine.h"
#include "engine/Runtime.h"

namespace ws::app {

// A person plays (the desktop window or the web page with no scenario, bot, picture or
// benchmark): the shipped ads settings (content/config/ads-shipped.json) apply on top.
bool PlaysForAPerson(const Options& opts);

// Before the runtime starts (the first scene is built with it).
void PrepareAds(const Options& opts);
// After the runtime started, before the first frame. Returns what is wrong with a settings file,
// or "".
std::string StartAds(engine::Runtime& rt, const Options& opts);
// A person plays in the window from now on: they close every full-screen ad themselves, and the
// viewer setting's seconds are how long an ad runs before its reward is earned.
void PersonWatchesAds();

// The ad unit or placement id a name stands for: the field of that name in the record the live
// provider uses (Intersitial_High_Ecpm, Fallback_RewardedVideo, ...), else the text itself.
std::string AdUnitId(const std::string& nameOrId);
// The name of the record field that holds `id`, or "".
std::string AdUnitName(const std::string& id);

}  // namespace ws::app
