#pragma once
// The loading step shared by every screen that changes scene in the background (the main menu,
// level selection and the mission screen). Each owner keeps its own `loadingcircles` routine and
// hands the work to Run:
//
//   Routine Level_Selection::loadingcircles(std::string sceneName) {
//       return SceneLoader::Run(std::move(sceneName));
//   }
//   // registered with .Op("loadingcircles", &Level_Selection::loadingcircles),
//   // started with StartCoroutine("loadingcircles", sceneName)
//
// The main menu passes its spinning circle, which turns 10 degrees clockwise (as the player sees
// it) every frame until the new scene takes over.
#include <string>

#include "platform/Component.h"  // GameObject is complete only with Component
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {

class SceneLoader {
public:
    static constexpr float kSpinDegrees = 10.0f;

    // Starts the asynchronous load of `sceneName` with activation held, then every frame: ends
    // when the load is done, spins `circle` (when given), and allows activation as soon as the
    // loader reports that only the activation is left. A scene that is not in the build never
    // becomes ready, so the loading panel simply stays up (the loader writes the debug line).
    static Routine Run(std::string sceneName, Ref<GameObject> circle = {});

    // One frame of the loading circle's turn.
    static void Spin(GameObject& circle);
};

}  // namespace ws
