#include "desktop/FramePacer.h"

#include <algorithm>

namespace ws::desktop {

FramePacer::FramePacer(int cap, bool vsync, double displayHz) {
    if (cap == 0) return;
    const double rate = cap > 0 ? double(cap) : (displayHz > 0 ? displayHz : kUnknownRate);
    period_ = 1.0 / rate;
    // A cap the player chose holds whatever vsync does; the automatic one stands in for vsync.
    pacing_ = cap > 0 || !vsync;
    probing_ = !pacing_;
}

double FramePacer::AfterSwap(double now) {
    if (probing_) {
        if (probed_ == 0) probeStart_ = now;
        if (++probed_ > kProbeFrames) {
            probing_ = false;
            // Swaps that waited for the display come at its rate; these did not wait.
            const double perFrame = (now - probeStart_) / double(kProbeFrames);
            pacing_ = perFrame * kTooFast < period_;
        }
    }
    if (!pacing_) return 0;
    // Frames are due on a steady beat of one period, so a sleep that overshoots a little is
    // made up by the next one; a frame late by more than a period starts the beat again from
    // now rather than rushing frames out to catch up.
    if (next_ < 0 || next_ + period_ < now - period_)
        next_ = now;
    else
        next_ += period_;
    return std::max(0.0, next_ - now);
}

}  // namespace ws::desktop
