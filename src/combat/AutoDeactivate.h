#pragma once
// Hides its own object 2 seconds after each time it is shown (pop-up markers and flashes).
#include "platform/Component.h"

namespace ws {

class AutoDeactivate : public Component {
public:
    static constexpr float kDelay = 2.0f;

    void OnEnable() override;
    void Deactivate();
};

}  // namespace ws
