#pragma once
// Keeps the window from drawing faster than anyone can see: without vsync (turned off, or
// missing as on a virtual display where a swap returns at once) an unpaced loop draws as fast
// as the CPU goes, a hot device and a flat battery for nothing. After each swap the pacer says
// how long to sleep so frames come at most `cap` times a second.
//
// Automatic (the default): the cap is the display's refresh rate (60 when it is unknown) and
// applies when vsync is off, or when vsync was asked for but frames come clearly faster than
// the display (measured over the first frames). A cap given by the player always applies;
// 0 turns pacing off (benchmarks).
#include <cstddef>

namespace ws::desktop {

class FramePacer {
public:
    static constexpr int kAutomatic = -1;
    static constexpr double kUnknownRate = 60.0;
    // Frames watched before vsync is judged missing, and how much faster than the display
    // they must come for that.
    static constexpr int kProbeFrames = 30;
    static constexpr double kTooFast = 1.5;

    // `cap`: frames per second, 0 for none, kAutomatic for the display's rate; `displayHz`:
    // the display's refresh rate, 0 when unknown.
    FramePacer(int cap, bool vsync, double displayHz);

    // After a frame's swap at `now` (seconds on a steady clock): seconds to sleep before the
    // next frame (0 for none).
    double AfterSwap(double now);

    bool pacing() const { return pacing_; }
    double period() const { return period_; }

private:
    double period_ = 0;     // seconds between frames at the cap
    bool pacing_ = false;   // the cap is in force
    bool probing_ = false;  // vsync asked for: watching whether it holds
    int probed_ = 0;
    double probeStart_ = 0;
    double next_ = -1;  // when the next frame is due, on the beat
};

}  // namespace ws::desktop
