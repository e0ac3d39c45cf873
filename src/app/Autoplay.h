#pragma once
// `wavestrike --autoplay`: the bot plays until every mode is complete (or the simulated hours
// run out), writing a table of the missions it played. See docs/autoplay.md.
//
// Headless, RunAutoplay drives the frames as fast as they go. A front-end with its own frame
// loop calls BeforeFrame / AfterFrame around each frame of the game and Finish at the end.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "engine/Runtime.h"

namespace ws::bot {
class AutoPlayer;
class SoakWatch;
}  // namespace ws::bot

namespace ws::app {

class AutoplayRun {
public:
    AutoplayRun(engine::Runtime& rt, const Options& opts);
    ~AutoplayRun();
    AutoplayRun(const AutoplayRun&) = delete;
    AutoplayRun& operator=(const AutoplayRun&) = delete;

    // False when the table cannot be written (stderr says so; Finish then returns 2).
    bool ok() const { return ok_; }
    // The bot's presses for the coming frame; false when the run is over (campaign complete,
    // enough missions, the hours used, the game quit or a screen stuck).
    bool BeforeFrame();
    void AfterFrame();
    // The soak's figures on stdout, failures on stderr; the exit code: 0 the campaign was won
    // (soak: every check held), 1 a level was given up, a screen stuck or a check failed, 2 the
    // table cannot be written.
    int Finish();

private:
    // Per mode: missions played, won, lost, the highest level won, cash earned.
    void PrintTable() const;

    engine::Runtime& rt_;
    const Options& opts_;
    bool ok_ = true;
    bool stuck_ = false;
    std::unique_ptr<FILE, int (*)(FILE*)> table_;
    std::unique_ptr<bot::AutoPlayer> player_;
    std::unique_ptr<bot::SoakWatch> watch_;
    std::chrono::steady_clock::time_point began_;
    double limit_ = 0;
    int maxAttempts_ = 0;
};

int RunAutoplay(engine::Runtime& rt, const Options& opts, const std::atomic<bool>& stop);

}  // namespace ws::app
