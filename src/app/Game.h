#pragma once
// The game's entry points, as a classic engine's game module exports them. `main` calls them in
// this order; a front-end does the same around its own event loop, and a test fixture that
// drives game code through the kits calls Install in its set-up.
//
//   Game::Install();                       // the game's rules into the kits' hook points
//   auto rt = Game::Start(config);         // a runtime, its first scene loaded
//   while (!rt->quitRequested()) Game::Frame(*rt);
//   Game::Shutdown(rt);                    // the runtime ends, the hooks come out
//
// The game's classes need no call: each registers itself next to its definition (WS_REGISTER,
// see docs/engine.md), and the executable links the whole library.
#include <memory>

#include "engine/Runtime.h"

namespace ws::app {

class Game {
public:
    // Puts the game's additions (damage, death, pickup, input and look hooks) into the kits.
    // Calling it again changes nothing.
    static void Install();
    // Takes them out again, leaving the bare kits (a kit's own tests).
    static void Uninstall();
    // A runtime on these settings; throws what the runtime throws for unusable data or content.
    static std::unique_ptr<engine::Runtime> Start(const engine::RuntimeConfig& config);
    // One frame: input, queue, lifecycle steps, physics, timers, destruction, scene swap; of
    // `realDelta` seconds (the window's clock), or of the fixed frame step when it is below 0.
    static void Frame(engine::Runtime& rt, double realDelta = -1);
    // Ends the runtime (its objects go without their steps) and takes the hooks out.
    static void Shutdown(std::unique_ptr<engine::Runtime>& rt);
};

}  // namespace ws::app
