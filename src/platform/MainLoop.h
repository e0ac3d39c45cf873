#pragma once
// Work handed to the main loop from other threads. Thread-safe; the closures run in posting
// order at the start of the next frame, before any lifecycle step.
#include <functional>

namespace ws::MainLoop {
void Post(std::function<void()> work);
// Runs at the start of every frame of the current run, in the order added (a kit's input
// sources). Main thread only.
void AddInputPoll(std::function<void()> poll);
}  // namespace ws::MainLoop
