#pragma once
// The splash screen: after 5 seconds of game time it moves on to the scene at build index 1.
#include "platform/Component.h"
#include "platform/Routine.h"

namespace ws {

class SplashPanel : public Component {
public:
    static constexpr float kSeconds = 5.0f;

    void Start() override;
    Routine changeScene();
};

}  // namespace ws
