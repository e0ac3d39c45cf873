/*
 * Drives one soldier against the player. Each Think measures the flat distance: beyond sightRange
 * it does nothing, beyond engageRange it turns and walks closer, and within it the soldier counts
 * shotTimer_ down and fires. A shot needs a clear line to the player and then luck against
 * accuracy. The engaging flag is worked out afresh each time, and SquadFollower reads it to leave
 * a fighting soldier alone.
 */
#include <cmath>

#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"

namespace ws {

namespace {
// Climbs the parents, so a collider on a child counts as part of its soldier or player.
bool Within(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}
}  // namespace

void SoldierAI::Update() { Think(Time::deltaTime()); }

void SoldierAI::Think(float dt) {
    engaging = false;
    // A negative timer counts as not set yet and gets a full fireRate before the first shot.
    if (shotTimer_ < 0) shotTimer_ = fireRate;
    if (auto* h = gameObject().GetComponent<SoldierHealth>(); h && !h->alive()) return;
    if (!player_) player_ = FindObjectOfType<PlayerCharacter>();
    PlayerCharacter* player = player_.get();
    if (!player || player->restarting || dt <= 0) return;

    Transform& t = transform();
    Vec3 here = t.position(), there = player->transform().position();
    Vec3 flat{there.x - here.x, 0, there.z - here.z};
    float dist = flat.Length();
    if (dist > sightRange) {
        shotTimer_ = fireRate;  // a soldier that just spotted the player takes a moment to aim
        return;
    }
    engaging = true;
    if (dist > 1e-4f) t.SetRotation(Quat::LookRotation(flat));
    if (dist > engageRange) {
        shotTimer_ = fireRate;
        // The step ends at engageRange: at distance 10.05 with a range of 10, a possible step of
        // 0.4 is cut to 0.05.
        float step = std::fmin(moveSpeed * dt, dist - engageRange);
        t.SetPosition(here + flat * (step / dist));
        return;
    }
    shotTimer_ -= dt;
    if (shotTimer_ > 0) return;
    // Restarted before the cover and accuracy checks, so a blocked or missed shot costs the same
    // wait as a hit.
    shotTimer_ = fireRate;

    // A shot: blocked by the first thing on the way that is neither this soldier nor the player.
    Vec3 eye = here + eyeOffset;
    Vec3 aim = there + Vec3{0, 1.2f, 0} - eye;
    float len = aim.Length();
    if (len < 1e-4f) return;
    const GameObject* self = &gameObject();
    auto first =
        Physics::RaycastFirst(eye, aim / len, len, [self](const GameObject& g) { return Within(&g, self); });
    // The ray ends at the aim point, so hitting nothing means a clear line and not a miss.
    if (first && !Within(first->gameObject, &player->gameObject())) return;  // cover
    if (Random::value() < accuracy) player->ApplyDamage(shotDamage, &gameObject(), false);
}

WS_REGISTER(SoldierAI, Component) {
    c.Field("moveSpeed", &SoldierAI::moveSpeed)
        .Field("engageRange", &SoldierAI::engageRange)
        .Field("sightRange", &SoldierAI::sightRange)
        .Field("fireRate", &SoldierAI::fireRate)
        .Field("shotDamage", &SoldierAI::shotDamage)
        .Field("accuracy", &SoldierAI::accuracy)
        .Field("eyeOffset", &SoldierAI::eyeOffset)
        .Field("engaging", &SoldierAI::engaging);
}

}  // namespace ws
