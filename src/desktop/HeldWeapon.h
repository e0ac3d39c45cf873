#pragma once
// The player's arms and the gun in hand, drawn over the world from the camera: the gun sits in
// the arms' grip, kicks back at each shot with a flash at its muzzle, drops its magazine on a
// reload, comes up when taken in hand and, aimed, sits centred under the crosshair with its sights
// on the middle of the view (placed from its own size, so every gun alike).
#include <glm/glm.hpp>

#include "desktop/Effects.h"
#include "desktop/ModelLibrary.h"
#include "desktop/ModelRenderer.h"

namespace ws {
class GameObject;
class PlayerCharacter;
class Weapon;
}  // namespace ws

namespace ws::desktop {

class HeldWeapon {
public:
    // A shot of the gun in hand was fired at `now` (game time).
    void Fired(double now) { shotAt_ = now; }
    // Draws `weapon` held by `player` from `cameraMatrix` (the camera's world transform).
    // `variant`: the gun's skin. Adds the muzzle flash to `fx` at the moment of a shot. Returns
    // where the gun was drawn (its world transform).
    glm::mat4 Draw(ModelRenderer& r, ModelLibrary& models, const glm::mat4& cameraMatrix,
                   const Weapon& weapon, const PlayerCharacter& player, const ModelAsset& gun, int variant,
                   double now, Effects& fx);

private:
    double shotAt_ = -100, drawnAt_ = -100, flashFor_ = -100;
    const Weapon* last_ = nullptr;
    float aim_ = 0;  // 0 hip .. 1 aimed
    double lastNow_ = 0;
};

}  // namespace ws::desktop
