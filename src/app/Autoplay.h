#pragma once
// `wavestrike --autoplay`: the bot plays until every mode is complete (or the simulated hours
// run out), writing a table of the missions it played. See docs/autoplay.md.
#include <atomic>

#include "app/CommandLine.h"
#include "engine/Runtime.h"

namespace ws::app {

// Exit code: 0 the campaign was won (soak: every check held), 1 a level was given up, a screen
// stuck or a check failed, 2 the table cannot be written.
int RunAutoplay(engine::Runtime& rt, const Options& opts, const std::atomic<bool>& stop);

}  // namespace ws::app
