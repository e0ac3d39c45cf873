// Scenario commands that run the game: frames and time, scene changes, and the kill.
//   frames N · advance SECONDS · until-scene NAME [MAX_SECONDS] · load-scene NAME · abort
#include <unistd.h>

#include <cmath>
#include <csignal>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

// About eight years of play at 60 frames a second: more than any soak asks for.
constexpr double kMaxFrames = 1.5e10;

void Frames(ScenarioDriver& d, Args a) {
    int n;
    if (!ParseInt(a[0], n) || n < 0) ScenarioDriver::Bad("expected a frame count, got \"" + a[0] + "\"");
    d.RunFrames(n);
}

void Advance(ScenarioDriver& d, Args a) {
    float s;
    if (!ParseFloat(a[0], s) || s < 0) ScenarioDriver::Bad("expected seconds, got \"" + a[0] + "\"");
    // To the nearest whole frame, at least one for any time at all: at 1/60 s, `advance 4.99`
    // runs 299 frames and `advance 0.01` one.
    double step = d.runtime().config().frameStep;
    // A time too long to count in frames would wrap to a single frame and pass unnoticed.
    double frames = std::round(s / step);
    if (!std::isfinite(frames) || frames > kMaxFrames)
        ScenarioDriver::Bad("expected at most " + FormatFloat(float(kMaxFrames * step)) + " seconds, got \"" +
                            a[0] + "\"");
    long n = long(frames);
    d.RunFrames(s > 0 ? std::max(n, 1L) : 0);
}

void UntilScene(ScenarioDriver& d, Args a) {
    float max = 30;
    if (a.size() > 1 && (!ParseFloat(a[1], max) || max < 0))
        ScenarioDriver::Bad("expected seconds, got \"" + a[1] + "\"");
    auto& rt = d.runtime();
    double end = rt.time.unscaled + max;
    if (rt.activeScene() == a[0]) return;
    while (rt.activeScene() != a[0]) {
        if (rt.time.unscaled + 1e-9 >= end || rt.quitRequested())
            ScenarioDriver::Fail("scene " + a[0] + " within " + FormatFloat(max) + " s", rt.activeScene());
        d.RunFrames(1);
    }
    // The scene that came in while waiting is handed over started (at the clock time of the
    // change), as load-scene hands it over.
    rt.world().RunStarts();
}

void LoadScene(ScenarioDriver& d, Args a) {
    auto& rt = d.runtime();
    int i = rt.content() ? rt.content()->IndexOf(a[0]) : -1;
    if (i < 0) ScenarioDriver::Bad("unknown scene \"" + a[0] + "\"");
    // Set-up: this load happens now, not when the command is done.
    rt.HoldLoads(false);
    rt.LoadScene(i);
    rt.HoldLoads(true);
    // Handed over started, at the same clock time the next frame would start it, so the
    // scene's opening state can be checked at once.
    rt.world().RunStarts();
}

[[noreturn]] void Abort(ScenarioDriver&, Args) {
    // As a kill would: no destructors, no flushing of anything not yet written.
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);
}

const bool registered = [] {
    ScenarioDriver::AddCommand("frames", {1, 1, Frames});
    ScenarioDriver::AddCommand("advance", {1, 1, Advance});
    ScenarioDriver::AddCommand("until-scene", {1, 2, UntilScene});
    ScenarioDriver::AddCommand("load-scene", {1, 1, LoadScene});
    ScenarioDriver::AddCommand("abort", {0, 0, Abort});
    return true;
}();

}  // namespace
}  // namespace ws::app
