#pragma once
// Keys the game reads directly (everything else comes through the touch controls).
namespace ws::Input {

enum class Key { Escape, Delete };  // Escape is also the phone's back key
bool GetKeyDown(Key key);           // went down this frame

// What the player plays with, for the texts that name controls: a touch screen (the phone, and
// headless runs), a keyboard and mouse, or a game controller. The front-end sets it from the
// last input it saw.
enum class Scheme { Touch, KeyboardMouse, Controller };
Scheme CurrentScheme();

}  // namespace ws::Input
