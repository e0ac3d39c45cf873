#pragma once
// The player's settings: sound mix, look, screen and interface scale. Each lives in the store
// under its own key (SaveKeys), is applied the moment it is set, and is applied again from the
// store when the game starts (Apply), so it survives a restart. The key bindings are kept by
// platform/KeyBindings.h.
namespace ws::GameSettings {

float MasterVolume();
float MusicVolume();
float EffectsVolume();
void SetMasterVolume(float v);  // 0..1, clamped; written and applied at once
void SetMusicVolume(float v);
void SetEffectsVolume(float v);

// Pushing the look up turns the view down (the input mapping reads it every frame).
bool InvertY();
void SetInvertY(bool on);

bool Fullscreen();
void SetFullscreen(bool on);

float InterfaceScale();
void SetInterfaceScale(float s);  // clamped to the layout's range

// Everything above from the store to the runtime (the game's start-up).
void Apply();

}  // namespace ws::GameSettings
