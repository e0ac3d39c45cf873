/*
 * Shows the stored settings and passes each change on to GameSettings, Prefs or KeyBindings. The
 * panel holds no copy of the values: a change is written first, then Refresh reads everything back
 * and redraws the whole screen. Its one piece of state is the action waiting for a key, which
 * Rebind sets together with a key capture and a successful KeyPressed clears again.
 */
#include "flow/SettingsPanel.h"

#include <cmath>
#include <cstdio>

#include "game/GameSettings.h"
#include "game/SaveKeys.h"
#include "game/SoundCall.h"
#include "platform/CharacterKit.h"
#include "platform/Input.h"
#include "platform/KeyBindings.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

namespace {

void Write(const Ref<Text>& t, std::string s) {
    if (Text* x = t.get()) x->text = std::move(s);
}

// Rounds to the nearest whole percent instead of cutting off: 0.456 gives "46 %".
std::string Percent(float v) { return std::to_string(int(std::lround(v * 100))) + " %"; }

// Only the display is rounded; the stored value keeps its precision, so 2.04 reads "2.0".
std::string OneDecimal(float v) {
    char out[16];
    std::snprintf(out, sizeof out, "%.1f", double(v));
    return out;
}

// Moves the handle without raising the slider's change event. With the event, a slider bound to
// one of the setters below would call it from inside Refresh, and the setter would call Refresh
// again.
void Mirror(const Ref<Slider>& s, float v) {
    if (Slider* x = s.get()) x->SetValueWithoutNotify(v);
}

}  // namespace

void SettingsPanel::OnEnable() { Refresh(); }

// Ends a key request when the panel is hidden; otherwise the capture would go on taking keys for a
// screen that is gone. It is released only if this panel was waiting, so a capture set by other
// code is left alone.
void SettingsPanel::OnDisable() {
    if (!waitingFor.empty()) KeyBindings::SetCapture({});
    waitingFor.clear();
}

void SettingsPanel::Refresh() {
    float master = GameSettings::MasterVolume(), music = GameSettings::MusicVolume(),
          effects = GameSettings::EffectsVolume(), sens = Prefs().GetFloat(SaveKeys::Sensitivity);
    Mirror(masterSlider, master);
    Mirror(musicSlider, music);
    Mirror(effectsSlider, effects);
    Mirror(sensitivitySlider, sens);
    Write(masterValue, Percent(master));
    Write(musicValue, Percent(music));
    Write(effectsValue, Percent(effects));
    Write(sensitivityValue, OneDecimal(sens));
    Write(invertYText, GameSettings::InvertY() ? "ON" : "OFF");
    Write(fullscreenText, GameSettings::Fullscreen() ? "ON" : "OFF");
    Write(scaleText, Percent(GameSettings::InterfaceScale()));
    // Anything but touch counts as having keys, so a controller shows these entries too.
    const bool keys = Input::CurrentScheme() != Input::Scheme::Touch;
    for (const Ref<GameObject>& o : keyboardOnly)
        if (GameObject* go = o.get(); go && go->activeSelf() != keys) go->SetActive(keys);
    const auto& actions = KeyBindings::Actions();
    // Stops at the shorter list: surplus buttons keep their text, and surplus actions get no
    // button.
    for (size_t i = 0; i < keyTexts.size() && i < actions.size(); ++i)
        Write(keyTexts[i],
              actions[i].label + ":  " + KeyBindings::KeyName(KeyBindings::KeyOf(actions[i].button)));
    // An empty or unknown action name leaves this null, and the general hint is shown.
    const KeyBindings::Action* waiting = waitingFor.empty() ? nullptr : KeyBindings::Find(waitingFor);
    Write(keysText,
          waiting ? "Press a key for " + waiting->label + " ..." : "Click an action to change its key");
}

void SettingsPanel::Open() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    // Cleared before the panel is activated, so the first redraw shows the general hint and not an
    // old prompt.
    waitingFor.clear();
    gameObject().SetActive(true);
    // Needed when the panel was already open, since activating it again does not run OnEnable.
    Refresh();
}

void SettingsPanel::Close() {
    SoundCall::Play(&SoundCall::BackSound);
    // Hiding the object also runs OnDisable, which drops a pending key request.
    gameObject().SetActive(false);
}

void SettingsPanel::SetMasterVolume(float v) {
    GameSettings::SetMasterVolume(v);
    Refresh();
}
void SettingsPanel::SetMusicVolume(float v) {
    GameSettings::SetMusicVolume(v);
    Refresh();
}
void SettingsPanel::SetEffectsVolume(float v) {
    GameSettings::SetEffectsVolume(v);
    Refresh();
}

void SettingsPanel::SetSensitivity(float v) {
    // NaN and infinity are dropped before they can reach the store or the camera.
    if (!std::isfinite(v)) return;
    // The stored look sensitivity, and the mission's look when there is one.
    Prefs().SetFloat(SaveKeys::Sensitivity, v);
    // Both fields get the value, so the change is felt at once and the two stay equal.
    if (LookControl* look = FindObjectOfType<LookControl>()) look->sensitivity = look->workingSensitivity = v;
    Refresh();
}

void SettingsPanel::ToggleInvertY() {
    GameSettings::SetInvertY(!GameSettings::InvertY());
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Refresh();
}

void SettingsPanel::ToggleFullscreen() {
    GameSettings::SetFullscreen(!GameSettings::Fullscreen());
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Refresh();
}

void SettingsPanel::ScaleUp() {
    // Steps from the scale in force, so from 1.0 it asks for 1.1; the label then shows whatever
    // scale GameSettings reports.
    GameSettings::SetInterfaceScale(GameSettings::InterfaceScale() + kScaleStep);
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Refresh();
}

void SettingsPanel::ScaleDown() {
    GameSettings::SetInterfaceScale(GameSettings::InterfaceScale() - kScaleStep);
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Refresh();
}

void SettingsPanel::Rebind(std::string action) {
    // An unknown action leaves nothing waiting, and no capture is set for it.
    waitingFor = KeyBindings::Find(action) ? action : "";
    if (!waitingFor.empty()) {
        // The capture may outlive the panel, so it holds a Ref and not a bare `this`; once the
        // panel is gone it reports the key as not taken.
        Ref<SettingsPanel> self = this;
        KeyBindings::SetCapture([self](int key) {
            SettingsPanel* p = self.get();
            return p && p->KeyPressed(key);
        });
    }
    Refresh();
}

void SettingsPanel::ResetKeys() {
    KeyBindings::ResetAll();
    // A pending request is dropped too, so the next key does not overwrite a default just
    // restored.
    waitingFor.clear();
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Refresh();
}

bool SettingsPanel::KeyPressed(int scancode) {
    // Bind is tried only while an action waits. If it refuses the key, the wait and the capture
    // both stay, and the player can press another.
    if (waitingFor.empty() || !KeyBindings::Bind(waitingFor, scancode)) return false;
    // Cleared before Refresh, so that the redraw shows the new key and the general hint together.
    waitingFor.clear();
    KeyBindings::SetCapture({});
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Refresh();
    return true;
}

// Refresh is not offered as an operation, because those that change a setting call it themselves.
WS_REGISTER(SettingsPanel, Component) {
    c.Field("masterSlider", &SettingsPanel::masterSlider)
        .Field("musicSlider", &SettingsPanel::musicSlider)
        .Field("effectsSlider", &SettingsPanel::effectsSlider)
        .Field("sensitivitySlider", &SettingsPanel::sensitivitySlider)
        .Field("masterValue", &SettingsPanel::masterValue)
        .Field("musicValue", &SettingsPanel::musicValue)
        .Field("effectsValue", &SettingsPanel::effectsValue)
        .Field("sensitivityValue", &SettingsPanel::sensitivityValue)
        .Field("invertYText", &SettingsPanel::invertYText)
        .Field("fullscreenText", &SettingsPanel::fullscreenText)
        .Field("scaleText", &SettingsPanel::scaleText)
        .Field("keyTexts", &SettingsPanel::keyTexts)
        .Field("keysText", &SettingsPanel::keysText)
        .Field("extras", &SettingsPanel::extras)
        .Field("keyboardOnly", &SettingsPanel::keyboardOnly)
        .Field("waitingFor", &SettingsPanel::waitingFor)
        .Op("Open", &SettingsPanel::Open)
        .Op("Close", &SettingsPanel::Close)
        .Op("SetMasterVolume", &SettingsPanel::SetMasterVolume)
        .Op("SetMusicVolume", &SettingsPanel::SetMusicVolume)
        .Op("SetEffectsVolume", &SettingsPanel::SetEffectsVolume)
        .Op("SetSensitivity", &SettingsPanel::SetSensitivity)
        .Op("ToggleInvertY", &SettingsPanel::ToggleInvertY)
        .Op("ToggleFullscreen", &SettingsPanel::ToggleFullscreen)
        .Op("ScaleUp", &SettingsPanel::ScaleUp)
        .Op("ScaleDown", &SettingsPanel::ScaleDown)
        .Op("Rebind", &SettingsPanel::Rebind)
        .Op("ResetKeys", &SettingsPanel::ResetKeys)
        .Op("KeyPressed", &SettingsPanel::KeyPressed);
}

}  // namespace ws
