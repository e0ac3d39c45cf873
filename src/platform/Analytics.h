#pragma once
// The analytics service: a check of what it needs on the device, its default app instance, and
// events that are a bare name.
//
//   Analytics::CheckAndFixDependenciesAsync([](Analytics::DependencyStatus s) { ... });
//   Analytics::LogEvent("LevelStarted_2_Level_4");
//
// Main loop only. The check runs in the background; its completion runs on the main loop in a
// later frame, never inside the call that started it. Events are accepted at any time, before
// the check has finished too; LogEvent queues the event to be kept on the device, off the main
// loop, and the event is kept (survives the game being killed) once the service reports it sent.
#include <functional>
#include <string>
#include <string_view>

namespace ws::Analytics {

// Available is the one success; every other value names why the service cannot run.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};

// "Available", "UnavailableOther", ...
const char* StatusName(DependencyStatus s);

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);

struct App {
    std::string name;       // "[DEFAULT]"
    std::string packageId;  // the app it reports for
};
// The default app instance, created on first use.
const App& DefaultApp();

void LogEvent(std::string_view name);

// Whether events are collected (the player's choice; on until told otherwise). Off, LogEvent
// keeps and sends nothing.
void SetCollectionEnabled(bool on);
bool CollectionEnabled();

}  // namespace ws::Analytics
