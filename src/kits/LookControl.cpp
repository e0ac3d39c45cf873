/*
 * Turns look input into a view: yaw goes to the player's body and pitch to this object, so walking
 * follows the yaw but not the tilt. Start finds the body and reads the starting pitch, Update adds
 * input to it each frame, and AimAt points the view straight at a position. pitch_ is the shared
 * record of the tilt, so whatever sets the rotation here has to set pitch_ too, or the next input
 * jumps back.
 */
#include <algorithm>
#include <cmath>

#include "platform/CharacterKit.h"
#include "platform/Registry.h"

namespace ws {

namespace {
constexpr float kDegrees = 180.0f / 3.14159265358979f;
}

void LookControl::Start() {
    auto& hooks = CharacterKitHooks::Get();
    if (hooks.lookStart) hooks.lookStart(*this);
    // The kit's own start: the body to turn, the pitch the camera starts with.
    if (!playerObj)
        if (auto* pc = gameObject().GetComponent<PlayerCamera>()) playerObj = pc->playerObj.get();
    if (!playerObj && gameObject().parent()) playerObj = gameObject().parent();
    Vec3 f = transform().localRotation() * Vec3::Forward();
    // Positive pitch looks down, hence the minus: a forward of (0, -0.5, 0.866) gives about 30
    // degrees.
    pitch_ =
        std::clamp(-std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * kDegrees, minimumPitch, maximumPitch);
    // Set before lookStarted, so that hook can still replace it; Update reads only the working
    // value.
    workingSensitivity = sensitivity;
    if (hooks.lookStarted) hooks.lookStarted(*this);
}

void LookControl::Update() {
    GameObject* body = playerObj.get();
    PlayerCharacter* player = body ? body->GetComponent<PlayerCharacter>() : nullptr;
    if (!player || player->restarting) return;
    float yaw = player->input.lookX * workingSensitivity;
    float dp = -player->input.lookY * workingSensitivity;
    if (yaw != 0) body->transform().Rotate(Vec3::Up(), yaw);
    if (dp != 0) {
        pitch_ = std::clamp(pitch_ + dp, minimumPitch, maximumPitch);
        transform().SetLocalRotation(Quat::AngleAxis(pitch_, Vec3::Right()));
    }
}

void LookControl::AimAt(Vec3 p) {
    Vec3 d = p - transform().position();
    // The point is practically at the camera, so there is no direction to turn to.
    if (d.SqrLength() < 1e-8f) return;
    float yaw = std::atan2(d.x, d.z) * kDegrees;
    float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees;
    GameObject* body = playerObj.get();
    // Yaw and pitch can be split only when this object sits directly under the body. Otherwise
    // both go into its own world rotation.
    if (body && body != &gameObject() && transform().parent() == &body->transform()) {
        body->transform().SetRotation(Quat::AngleAxis(yaw, Vec3::Up()));
        pitch_ = pitch;  // an aim is exact, not held to the stick's limits
        transform().SetLocalRotation(Quat::AngleAxis(pitch_, Vec3::Right()));
    } else {
        pitch_ = pitch;
        transform().SetRotation(Quat::AngleAxis(yaw, Vec3::Up()) * Quat::AngleAxis(pitch, Vec3::Right()));
    }
}

WS_REGISTER(LookControl, Component) {
    c.Field("sensitivity", &LookControl::sensitivity)
        .Field("workingSensitivity", &LookControl::workingSensitivity)
        .Field("minimumPitch", &LookControl::minimumPitch)
        .Field("maximumPitch", &LookControl::maximumPitch)
        .Field("playerObj", &LookControl::playerObj);
}

}  // namespace ws
