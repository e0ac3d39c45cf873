#pragma once
// Every key the game keeps in the persistent store, in one place, so no screen spells a key by
// hand. Numbers inside keys are plain decimal with nothing between the parts ("Gun2gunSkin0").
//
// | key                      | type  | missing | meaning                                   |
// |--------------------------|-------|---------|-------------------------------------------|
// | Cash                     | int   | 0       | the player's coin balance                 |
// | SelectedLevel            | int   | 0       | 0-based level to play in the current mode |
// | UnlockedLevel_<Mode>     | int   | 0       | highest unlocked level of the mode (0..14)|
// | Sensitivity              | float | 0.0     | look sensitivity (the menu writes 2.0)    |
// | Gun<i>                   | int   | 0       | 1 = gun i owned                           |
// | Gun<i>gunSkin<j>         | int   | 0       | 1 = skin j of gun i owned                 |
// | adsload, Nos             | int   | 0       | kept for compatibility; nothing reads them|
// | AdsConsent               | int   | missing | 1 personalised ads accepted, 0 refused    |
// | AnalyticsConsent         | int   | missing | 1 usage statistics on, 0 off              |
// | MasterVolume             | float | missing | settings: all sound, 0..1 (missing: 1)    |
// | MusicVolume              | float | missing | settings: music and ambience, 0..1        |
// | EffectsVolume            | float | missing | settings: cues, shots, voices, 0..1       |
// | InvertY                  | int   | 0       | settings: 1 = pushing up looks down       |
// | Fullscreen               | int   | 0       | settings: 1 = the whole screen (desktop)  |
// | InterfaceScale           | float | missing | settings: 0.8..1.3 (missing: 1)           |
// | FirstRunDone             | int   | missing | 1 once a first run went to level 1's tutorial |
// | Key <action>             | int   | missing | settings: the key bound to a keyboard     |
// |                          |       |         | action, a USB HID usage id (platform/     |
// |                          |       |         | KeyBindings.h); missing: its default      |
#include <string>

namespace ws {

class SaveKeys {
public:
    static constexpr const char* Cash = "Cash";
    static constexpr const char* SelectedLevel = "SelectedLevel";
    static constexpr const char* Sensitivity = "Sensitivity";
    static constexpr const char* AdsLoad = "adsload";
    static constexpr const char* Nos = "Nos";
    static constexpr const char* AdsConsent = "AdsConsent";
    static constexpr const char* AnalyticsConsent = "AnalyticsConsent";
    static constexpr const char* MasterVolume = "MasterVolume";
    static constexpr const char* MusicVolume = "MusicVolume";
    static constexpr const char* EffectsVolume = "EffectsVolume";
    static constexpr const char* InvertY = "InvertY";
    static constexpr const char* Fullscreen = "Fullscreen";
    static constexpr const char* InterfaceScale = "InterfaceScale";
    static constexpr const char* FirstRunDone = "FirstRunDone";

    // "UnlockedLevel_SandStorm", "UnlockedLevel_Scifi", "UnlockedLevel_Zombie"; empty for a mode
    // index outside the mode table.
    static std::string UnlockedLevel(int mode);
    static std::string Gun(int gun);
    static std::string GunSkin(int gun, int skin);
};

}  // namespace ws
