#pragma once
// Keys the game reads directly (everything else comes through the touch controls).
namespace ws::Input {

enum class Key { Escape, Delete };  // Escape is also the phone's back key
bool GetKeyDown(Key key);           // went down this frame

}  // namespace ws::Input
