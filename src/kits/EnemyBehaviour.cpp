/*
 * Drives an enemy each frame: it finds the player, turns to face them, walks into attack range and
 * then strikes at a fixed interval. Distances ignore height.
 */
#include <cmath>

#include "platform/CharacterKit.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"

namespace ws {

void EnemyBehaviour::Update() { Think(Time::deltaTime()); }

void EnemyBehaviour::Think(float dt) {
    // A negative timer counts as not started and gets a full interval.
    if (strikeTimer_ < 0) strikeTimer_ = attackInterval;
    auto* self = gameObject().GetComponent<EnemyCharacter>();
    if (self && !self->alive()) return;
    if (!player_) player_ = FindObjectOfType<PlayerCharacter>();
    PlayerCharacter* player = player_.get();
    if (!player || player->restarting || dt <= 0) return;

    Transform& t = transform();
    Vec3 here = t.position(), there = player->transform().position();
    Vec3 flat{there.x - here.x, 0, there.z - here.z};
    float dist = flat.Length();
    // An alerted enemy skips this test and follows from any distance.
    if (!alerted && dist > sightRange) return;
    // Almost on top of the player there is no usable direction, so the old rotation stays.
    if (dist > 1e-4f) t.SetRotation(Quat::LookRotation(flat));

    if (dist > attackRange) {
        strikeTimer_ = attackInterval;  // the first strike comes one interval after reaching the player
        // Capped so the walk ends at the range's edge: at distance 2.1 with range 2, the step is
        // at most 0.1.
        float step = std::fmin(walkSpeed * dt, dist - attackRange);
        t.SetPosition(here + flat * (step / dist));
        return;
    }
    strikeTimer_ -= dt;
    if (strikeTimer_ <= 0) {
        strikeTimer_ = attackInterval;
        player->ApplyDamage(attackDamage, &gameObject(), true);
    }
}

WS_REGISTER(EnemyBehaviour, Component) {
    c.Field("walkSpeed", &EnemyBehaviour::walkSpeed)
        .Field("attackRange", &EnemyBehaviour::attackRange)
        .Field("attackDamage", &EnemyBehaviour::attackDamage)
        .Field("attackInterval", &EnemyBehaviour::attackInterval)
        .Field("alerted", &EnemyBehaviour::alerted)
        .Field("sightRange", &EnemyBehaviour::sightRange);
}

}  // namespace ws
