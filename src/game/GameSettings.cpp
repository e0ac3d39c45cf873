/*
 * Reads, writes and applies the player's settings. Setters store a value and push it to the
 * runtime, while Apply pushes all stored values at once and has to run before InvertY reflects the
 * saved choice.
 */
#include "game/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "game/SaveKeys.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/PrefsStore.h"
#include "platform/RectTransform.h"

namespace ws::GameSettings {

namespace {

// A copy of the stored flag, so the per-frame read doesn't go to the store.
bool invertY = false;

// A float setting whose missing key reads `fallback` (the store's own default is 0).
float Stored(const char* key, float fallback) {
    PrefsStore& p = Prefs();
    if (!p.HasKey(key)) return fallback;
    float v = p.GetFloat(key);
    return std::isfinite(v) ? v : fallback;
}

// Non-finite input is caught first because std::clamp would let NaN through; it becomes full
// volume.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// Reads all three volumes back from the store, so setters must write before calling it.
void ApplyMix() { Audio::SetMix({MasterVolume(), MusicVolume(), EffectsVolume()}); }

}  // namespace

float MasterVolume() { return Unit(Stored(SaveKeys::MasterVolume, 1)); }
float MusicVolume() { return Unit(Stored(SaveKeys::MusicVolume, 1)); }
float EffectsVolume() { return Unit(Stored(SaveKeys::EffectsVolume, 1)); }

void SetMasterVolume(float v) {
    Prefs().SetFloat(SaveKeys::MasterVolume, Unit(v));
    ApplyMix();
}
void SetMusicVolume(float v) {
    Prefs().SetFloat(SaveKeys::MusicVolume, Unit(v));
    ApplyMix();
}
void SetEffectsVolume(float v) {
    Prefs().SetFloat(SaveKeys::EffectsVolume, Unit(v));
    ApplyMix();
}

bool InvertY() { return invertY; }
void SetInvertY(bool on) {
    Prefs().SetInt(SaveKeys::InvertY, on ? 1 : 0);
    invertY = on;
}

bool Fullscreen() { return Prefs().GetInt(SaveKeys::Fullscreen) == 1; }
void SetFullscreen(bool on) {
    Prefs().SetInt(SaveKeys::Fullscreen, on ? 1 : 0);
    Device::SetFullscreen(on);
}

float InterfaceScale() {
    float s = Stored(SaveKeys::InterfaceScale, 1);
    return std::clamp(s, RectTransform::kMinInterfaceScale, RectTransform::kMaxInterfaceScale);
}
void SetInterfaceScale(float s) {
    RectTransform::SetInterfaceScale(s);
    // Stores what the layout reports after its own limit, not the raw argument.
    Prefs().SetFloat(SaveKeys::InterfaceScale, RectTransform::InterfaceScale());
}

void Apply() {
    ApplyMix();
    invertY = Prefs().GetInt(SaveKeys::InvertY) == 1;
    Device::SetFullscreen(Fullscreen());
    // The stored scale is clamped on reading, so an out-of-range value in the store never reaches
    // the layout.
    RectTransform::SetInterfaceScale(InterfaceScale());
}

}  // namespace ws::GameSettings
