#include "flow/SceneLoader.h"

#include "platform/Scenes.h"

namespace ws {

Routine SceneLoader::Run(std::string sceneName, Ref<GameObject> circle) {
    std::shared_ptr<AsyncLoad> load = Scenes::LoadAsync(sceneName);
    load->allowSceneActivation = false;
    while (!load->isDone()) {
        if (GameObject* c = circle.get()) Spin(*c);
        // The readiness flag, not a float progress value, says when only the activation is left.
        if (load->readyToActivate()) load->allowSceneActivation = true;
        co_await NextFrame{};
    }
}

void SceneLoader::Spin(GameObject& circle) {
    // About the axis opposite to its own forward axis: clockwise for a circle facing the player.
    circle.transform().Rotate(-Vec3::Forward(), kSpinDegrees);
}

}  // namespace ws
