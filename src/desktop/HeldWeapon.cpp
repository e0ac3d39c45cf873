#include "desktop/HeldWeapon.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/CharacterKit.h"

namespace ws::desktop {

namespace {
// Where the gun sits in the camera's space without arms to hold it.
const glm::vec3 kHip(0.17f, -0.2f, 0.46f);
// Moving the whole hold by this brings the gun's sights to the middle of the view.
const glm::vec3 kAimShift(-0.17f, 0.09f, 0.0f);
// From the hip the hold sits farther out, lower and to the right, so the arms and the gun look
// smaller and keep clear of the crosshair and of the health figure at the lower left.
const glm::vec3 kHipShift(0.2f, -0.1f, 0.28f);
// Aimed, the gun's near end stands this far ahead of the eye (nearer, its stock would fill the
// view), and its highest point (the sights) sits this far below the middle of the view, as a
// tangent: just under the crosshair's lower tick at any window shape, with the 35 degree view
// of aiming.
constexpr float kAimNear = 0.34f;
constexpr float kAimBelow = 0.045f;

// Where the gun sits, in the camera's space, when aimed: centred under the crosshair, its sights
// lined up on the middle of the view, from its own size (every gun alike).
glm::mat4 AimedGun(const glm::mat4& cameraMatrix, const ModelAsset& gun) {
    const glm::vec3 lo = gun.boundsMin, hi = gun.boundsMax;
    const float front = kAimNear + (hi.z - lo.z);
    const glm::vec3 at(-(lo.x + hi.x) / 2, -kAimBelow * front - hi.y, kAimNear - lo.z);
    return cameraMatrix * glm::translate(glm::mat4(1), at);
}
}  // namespace

glm::mat4 HeldWeapon::Draw(ModelRenderer& r, ModelLibrary& models, const glm::mat4& cameraMatrix,
                           const Weapon& weapon, const PlayerCharacter& player, const ModelAsset& gun,
                           int variant, double now, Effects& fx) {
    float dt = float(std::clamp(now - lastNow_, 0.0, 0.1));
    lastNow_ = now;
    if (&weapon != last_) {
        // The first gun of a view is in hand already; a change of gun brings the new one up.
        drawnAt_ = last_ ? now : now - 1;
        last_ = &weapon;
    }
    float target = player.input.zoomHold ? 1.0f : 0.0f;
    aim_ += (target - aim_) * std::min(1.0f, dt * 12);

    // Taking a gun in hand brings it up from below.
    float raise = std::clamp(float(now - drawnAt_) / 0.3f, 0.0f, 1.0f);
    glm::mat4 hold = cameraMatrix * glm::translate(glm::mat4(1), kAimShift * aim_ + kHipShift * (1 - aim_) +
                                                                     glm::vec3(0, -0.25f * (1 - raise), 0));

    const ModelAsset* arms = models.Find("player_arms");
    glm::mat4 grip = hold * glm::translate(glm::mat4(1), kHip);
    // The reload clips play stretched over the gun's own reload time.
    float reload = weapon.reloadProgress();
    if (arms) {
        ModelPose pose = arms->RestPose();
        if (const ModelClip* c = arms->FindClip("reload"); c && reload >= 0)
            arms->Sample(*c, reload * c->length, false, 1, pose);
        int g = arms->FindNode("grip");
        if (g >= 0) {
            std::vector<glm::mat4> nodes;
            arms->NodeMatrices(pose, nodes);
            grip = hold * nodes[g];
        }
        // Aiming hides the left arm behind the gun; the arms stay low so the sights are clear.
        if (aim_ < 0.95f) r.Draw(*arms, hold, &pose, -1);
    }
    ModelPose pose = gun.RestPose();
    if (const ModelClip* c = gun.FindClip("reload"); c && reload >= 0)
        gun.Sample(*c, reload * c->length, false, 1, pose);
    if (const ModelClip* c = gun.FindClip("recoil"); c && now - shotAt_ < c->length)
        gun.Sample(*c, float(now - shotAt_), false, 1, pose);
    // From the arms' grip to the aimed place, the last part of the way with the arms gone.
    const float toAim = aim_ * aim_ * (3 - 2 * aim_);
    if (toAim > 0) {
        const glm::mat4 aimed = AimedGun(cameraMatrix, gun);
        for (int c = 0; c < 4; ++c) grip[c] = grip[c] * (1 - toAim) + aimed[c] * toAim;
    }
    r.Draw(gun, grip, &pose, variant);
    if (now - shotAt_ < 0.05 && flashFor_ != shotAt_) {
        flashFor_ = shotAt_;
        int m = gun.FindNode("muzzle");
        if (m >= 0) {
            std::vector<glm::mat4> nodes;
            gun.NodeMatrices(pose, nodes);
            fx.MuzzleFlash(glm::vec3(grip * nodes[m][3]));
        }
    }
    return grip;
}

}  // namespace ws::desktop
