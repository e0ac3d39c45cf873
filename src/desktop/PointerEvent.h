#pragma once
// A press, move or release of the mouse's left button or of one finger, in frame pixels from the
// top left: what the drawing passes are told of the pointer, whatever window system sent it.
#include "platform/Math.h"

namespace ws::desktop {

struct PointerEvent {
    enum class Phase { Down, Move, Up };
    Phase phase = Phase::Down;
    long id = 0;  // 0: the mouse; each finger its own other number
    Vec2 at;
};

}  // namespace ws::desktop
