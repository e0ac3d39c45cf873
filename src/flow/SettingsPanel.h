#pragma once
// The settings screen, opened from the main menu and from the mission's pause panel: master,
// music and effects volume, look sensitivity and invert Y, fullscreen and the interface scale,
// and the keyboard's bindings. Every change is stored under its own key and applied at once
// (game/GameSettings.h, platform/KeyBindings.h).
//
// Rebinding: `Rebind(action)` marks the action as waiting for a key and sets the key capture of
// platform/KeyBindings.h, through which the front-end that reads keys (the desktop window) hands
// the next key to `KeyPressed(scancode)`. Further entries
// (the ad consent) go under `extras`, an empty column of the panel kept for them.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace ws {

class SettingsPanel : public Component {
public:
    static constexpr float kScaleStep = 0.1f;

    Ref<Slider> masterSlider, musicSlider, effectsSlider, sensitivitySlider;
    Ref<Text> masterValue, musicValue, effectsValue, sensitivityValue;
    Ref<Text> invertYText;            // "ON" / "OFF"
    Ref<Text> fullscreenText;         // "ON" / "OFF"
    Ref<Text> scaleText;              // "100 %"
    std::vector<Ref<Text>> keyTexts;  // on the key buttons, in KeyBindings::Actions() order
    Ref<Text> keysText;               // what to do: pick an action, or press its key
    Ref<GameObject> extras;           // where further entries go
    // The keys' title, buttons and hint and DEFAULT KEYS: shown while the player plays with a
    // keyboard or a controller, not on a touch screen, where no key does anything.
    std::vector<Ref<GameObject>> keyboardOnly;
    std::string waitingFor;  // the action whose key is being asked for, or empty

    void OnEnable() override;
    void OnDisable() override;

    // Buttons.
    void Open();
    void Close();
    void SetMasterVolume(float v);
    void SetMusicVolume(float v);
    void SetEffectsVolume(float v);
    void SetSensitivity(float v);
    void ToggleInvertY();
    void ToggleFullscreen();
    void ScaleUp();
    void ScaleDown();
    void Rebind(std::string action);
    void ResetKeys();
    // The key the player pressed while an action waits for one: bound and stored. False when
    // nothing was waiting or the key cannot be bound (it is then still waiting).
    bool KeyPressed(int scancode);

private:
    void Refresh();
};

}  // namespace ws
