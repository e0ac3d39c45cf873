#pragma once
// Frame time. Scaled time = real time x the global time scale; delays and timed routines count
// scaled time, so a time scale of 0 freezes them.
namespace ws::Time {

float deltaTime();          // scaled seconds of this frame
float unscaledDeltaTime();  // real seconds of this frame
float smoothDeltaTime();    // scaled, smoothed over recent frames
double time();              // scaled seconds since start
double unscaledTime();      // real seconds since start
long frameCount();
float timeScale();
void SetTimeScale(float scale);  // negative values are taken as 0

}  // namespace ws::Time
