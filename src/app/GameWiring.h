#pragma once
// Connects the game's rules to the kits' hook points. Runs once at start-up (a static
// initializer in GameWiring.cpp); tests that want a bare kit remove the hooks and install them
// again afterwards.
namespace ws::app {

void InstallGameHooks();
void RemoveGameHooks();

}  // namespace ws::app
