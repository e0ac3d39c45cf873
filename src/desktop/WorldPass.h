#pragma once
// Draws the world from the first-person camera: every live object that names a model draws it;
// the others draw their solid colliders as lit boxes, spheres and capsules. Then the weapon in
// hand, over the world. Scenes without a live camera (the menus) draw no world.
#include <optional>
#include <string>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/FrameView.h"
#include "desktop/GlRenderer.h"
#include "desktop/MeshLibrary.h"
#include "desktop/ModelPass.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

class WorldPass {
public:
    WorldPass(GlRenderer& r, MeshLibrary& meshes, ModelPass* models = nullptr)
        : r_(r), meshes_(meshes), models_(models) {}

    // Draws the world of the current scene through the frame's view (nothing without one).
    void Draw(engine::Runtime& rt, const FrameView& frame);

    // Leaves the enemies (zombies and soldiers, with everything they carry) out of what is drawn:
    // the screenshot of what stands behind them, for measuring how they stand out.
    void HideEnemies(bool on) { hideEnemies_ = on; }

    int drawnObjects() const { return drawn_; }
    int culledObjects() const { return culled_; }

private:
    void DrawObject(GameObject& go, const CameraView& cam, const WorldLook& look);
    void DrawHeldWeapon(GameObject& camera, const CameraView& cam);

    GlRenderer& r_;
    MeshLibrary& meshes_;
    ModelPass* models_;  // the content's models; without it everything draws as colliders
    int drawn_ = 0, culled_ = 0;
    bool hideEnemies_ = false;
};

}  // namespace ws::desktop
