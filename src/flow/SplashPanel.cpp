#include "flow/SplashPanel.h"

#include "platform/Registry.h"
#include "platform/Scenes.h"

namespace ws {

void SplashPanel::Start() { StartCoroutine("changeScene"); }

Routine SplashPanel::changeScene() {
    co_await Wait{kSeconds};
    Scenes::Load(1);
}

WS_REGISTER(SplashPanel, Component) { c.Op("changeScene", &SplashPanel::changeScene); }

}  // namespace ws
