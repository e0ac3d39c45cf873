#pragma once
// The device the game runs on.
#include <string>
#include <string_view>

namespace ws::Device {

std::string PackageId();  // the app's package identifier
std::string Version();    // the app's version text
void OpenURL(std::string_view url);
void Quit();  // ends the app after the current frame
// Screen-sleep timeout in seconds; NeverSleep keeps the screen on.
constexpr int NeverSleep = -1;
void SetSleepTimeout(int seconds);
int SleepTimeout();

enum class Reachability { NotReachable = 0, ViaCarrierData = 1, ViaLocalArea = 2 };
Reachability InternetReachability();

// Whether the game asks for the whole screen (the desktop window follows at once; a phone is
// always full screen).
bool Fullscreen();
// Whether a first run should go from the splash straight to level 1's tutorial: a person plays
// (the window without a scenario, the web page); scenario runs, tests and the autoplay bot start
// on the main menu as they always have.
bool OffersFirstRunTutorial();
void SetFullscreen(bool on);

}  // namespace ws::Device
