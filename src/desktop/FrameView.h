#pragma once
// What one frame shows, worked out once before the passes draw and handed to each: the frame's
// size, the scene's camera and the view through it, the look of the world, and whether a
// full-screen ad covers it all.
#include <optional>

#include "desktop/CameraView.h"
#include "desktop/GlRenderer.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

// The look of a scene's world: sky, fog, light and ground.
struct WorldLook {
    Color sky{0.54f, 0.7f, 0.85f, 1};
    Color ground{0.43f, 0.42f, 0.36f, 1};
    Lighting lighting;
    // From the scene's Environment (platform/Environment.h); plain daylight without one.
    static WorldLook Of(engine::Runtime& rt);
};

struct FrameView {
    float width = 0, height = 0;
    GameObject* camera = nullptr;    // the scene's live camera (tagged "MainCamera"); null on the menus
    GameObject* body = nullptr;      // the player's body that holds it: never drawn from inside
    std::optional<CameraView> view;  // through the camera, when the world is drawn
    WorldLook look;
    bool covered = false;  // a full-screen ad hides the game: only the ad is drawn

    static FrameView Of(engine::Runtime& rt, int width, int height);
    // The live camera of the scene, or null.
    static GameObject* FindCamera(engine::Runtime& rt);
};

}  // namespace ws::desktop
