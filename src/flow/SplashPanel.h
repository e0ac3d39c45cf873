#pragma once
// The splash screen: after 5 seconds of game time it moves on to the scene at build index 1
// (on a first run that offers it, to level 1's tutorial instead: Device::OffersFirstRunTutorial),
// filling its progress bar over that time.
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace ws {

class SplashPanel : public Component {
public:
    static constexpr float kSeconds = 5.0f;

    Ref<Image> progressBar;  // filled by the share of the wait gone

    void Start() override;
    void Update() override;
    Routine changeScene();

private:
    double startedAt_ = 0;
};

}  // namespace ws
