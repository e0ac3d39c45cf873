#pragma once
// Removes its own object a while after it starts (reward markers, dropped items).
#include "platform/Component.h"

namespace ws {

class waitAndDestroy : public Component {
public:
    float waitTime = 5.0f;  // seconds of game time

    void Start() override;
};

}  // namespace ws
