#pragma once
// The content's models in the world: every live object whose Renderer names a model draws it,
// animated from the kits' state, in the skin its material or its Renderer picks; the player's
// arms and gun over the world with recoil, reload and muzzle flash; sparks and blood where shots
// land; the red edge when the player is hurt; and, in the menus (no camera), the objects that
// name a model shown from a fixed showcase camera (the shop's gun turning on its stand).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/Effects.h"
#include "desktop/GlRenderer.h"
#include "desktop/HeldWeapon.h"
#include "desktop/ModelAnimator.h"
#include "desktop/ModelLibrary.h"
#include "desktop/ModelRenderer.h"
#include "platform/CharacterKit.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

class ModelPass {
public:
    ModelPass(GlRenderer& gl, std::filesystem::path modelsDir)
        : gl_(gl), library_(std::move(modelsDir)), renderer_(gl) {}

    // Needs a current OpenGL 3.3 core context.

    // Starts a frame of the world seen through `cam` in `light`; `body` is the player's body.
    void Begin(const CameraView& cam, const Lighting& light, GameObject* body);
    // Draws the object's model; false when it names none that exists (its colliders stand in).
    bool Draw(GameObject& go, const CameraView& cam);
    // Whether one of the object's parents draws a model: its colliders are that model's.
    bool InsideModel(const GameObject& go);
    // The gun in hand with the arms; false when the gun has no model.
    bool DrawHeld(const glm::mat4& camera, const Weapon& weapon, const PlayerCharacter& player);
    // The sparks and blood and the flash over the gun, in the held things' depth (tested against
    // the gun alone), and the hurt edge; ends the frame.
    void End(float width, float height);

    // The menus' showcase, with no camera in the scene: the backdrop's models (the menu's soldier)
    // behind the interface.
    void Backdrop(engine::Runtime& rt, float width, float height);
    // The interface's own models (the shop's gun) on a stand of the interface: in `stand` of a
    // `width` x `height` frame.
    // True when it drew one.
    bool OnStand(engine::Runtime& rt, const Rect& stand, float width, float height);
    // After the interface: the models' animations move on.
    void EndShowcase() { animator_.EndFrame(); }

    // A one-shot was played: a shot of the gun in hand kicks it and marks where it landed.
    void Heard(std::string_view clip);

    // What the last frame drew, for the screenshot checks: each model with the screen rectangle
    // (pixels from the top left) that holds it and its materials' colours ("#rrggbb").
    struct Drawn {
        std::string model;
        float x, y, w, h;
        std::vector<std::string> colors;
    };
    void NewFrame() { drawnList_.clear(); }
    const std::vector<Drawn>& drawnList() const { return drawnList_; }

    ModelLibrary& library() { return library_; }
    const ModelAnimator& animator() const { return animator_; }
    const Effects& effects() const { return effects_; }
    int drawnModels() const { return drawn_; }

private:
    const ModelAsset* ModelOf(const GameObject& go, int& variant);
    // Notes where `model` at `world` lands on a width x height screen through `viewProj`.
    void Note(const ModelAsset& model, int variant, const glm::mat4& viewProj, const glm::mat4& world,
              float x0, float y0, float width, float height);

    GlRenderer& gl_;
    ModelLibrary library_;
    ModelRenderer renderer_;
    ModelAnimator animator_;
    HeldWeapon held_;
    Effects effects_;
    Ref<PlayerCharacter> player_;
    float lastHealth_ = -1;
    double lastTime_ = 0;
    int drawn_ = 0;
    glm::vec3 eye_{0};
    glm::mat4 viewProj_{1};
    float width_ = 0, height_ = 0, fogEnd_ = 1e9f;
    std::vector<Drawn> drawnList_;
};

}  // namespace ws::desktop
