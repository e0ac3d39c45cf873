// The window's frame cap, on a made-up clock: how long it sleeps after each swap.
#include "desktop/FramePacer.h"

#include <gtest/gtest.h>

namespace ws::desktop {
namespace {

// Frames that take `work` seconds each, with the pacer's sleeps, from the clock at `start`.
struct Frames {
    int frames = 0;
    double start = 0, clock = 0, slept = 0;
    double fps() const { return frames / (clock - start); }
};
Frames Play(FramePacer& p, double work, int frames, double start = 0) {
    Frames r;
    r.start = r.clock = start;
    for (int i = 0; i < frames; ++i) {
        r.clock += work;
        const double rest = p.AfterSwap(r.clock);
        EXPECT_GE(rest, 0);
        r.clock += rest;
        r.slept += rest;
    }
    r.frames = frames;
    return r;
}

TEST(FramePacer, CapsFastFramesAtTheRateAndLeavesSlowOnesAlone) {
    struct Case {
        const char* what;
        int cap;
        bool vsync;
        double displayHz, work;
        bool pacing;
        double fps;  // frames per second over the run
    };
    const Case cases[] = {
        {"vsync off, display 60 Hz", FramePacer::kAutomatic, false, 60, 0.001, true, 60},
        {"vsync off, display rate unknown", FramePacer::kAutomatic, false, 0, 0.001, true, 60},
        {"vsync off, display 144 Hz", FramePacer::kAutomatic, false, 144, 0.001, true, 144},
        {"the player's cap over vsync", 30, true, 60, 0.001, true, 30},
        {"cap 0: benchmarks run free", 0, false, 60, 0.001, false, 1000},
        {"frames slower than the cap", FramePacer::kAutomatic, false, 60, 0.025, true, 40},
    };
    for (const Case& c : cases) {
        FramePacer p(c.cap, c.vsync, c.displayHz);
        EXPECT_EQ(p.pacing(), c.pacing) << c.what;
        Frames r = Play(p, c.work, 600);
        EXPECT_NEAR(r.fps(), c.fps, c.fps * 0.01) << c.what;
        if (c.work * c.fps >= 1) {
            EXPECT_EQ(r.slept, 0) << c.what << ": a slow frame is not slowed further";
        }
    }
}

TEST(FramePacer, VsyncThatDoesNotHoldIsFoundAndCapped) {
    // Asked for but missing (a virtual display): swaps return at once.
    FramePacer missing(FramePacer::kAutomatic, true, 60);
    Frames early = Play(missing, 0.001, FramePacer::kProbeFrames);
    EXPECT_EQ(early.slept, 0) << "no sleep while it is still judged";
    EXPECT_FALSE(missing.pacing());
    Frames later = Play(missing, 0.001, 600, early.clock);
    EXPECT_TRUE(missing.pacing());
    EXPECT_NEAR(later.fps(), 60, 1);
    // Working: swaps wait for the display, and the pacer never adds a sleep.
    FramePacer working(FramePacer::kAutomatic, true, 60);
    Frames held = Play(working, 1.0 / 60, 600);
    EXPECT_FALSE(working.pacing());
    EXPECT_EQ(held.slept, 0);
}

TEST(FramePacer, ALongFrameRestartsTheBeatInsteadOfRushing) {
    FramePacer p(60, false, 60);
    Play(p, 0.001, 10);
    double clock = 1.0;  // a half-second stall (a dragged window)
    EXPECT_EQ(p.AfterSwap(clock), 0);
    clock += 0.001;
    EXPECT_NEAR(p.AfterSwap(clock), 1.0 / 60 - 0.001, 1e-9) << "the next frame waits its full period";
}

}  // namespace
}  // namespace ws::desktop
