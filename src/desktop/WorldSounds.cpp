/*
 * Compares each frame's positions and enemy states with those remembered from the frame before,
 * and plays a clip when a distance, a change of state or a time is reached. Enemies are remembered
 * by object id, and both enemy loops must run before the final sweep, which drops the entries
 * neither of them marked.
 */
#include "desktop/WorldSounds.h"

#include "engine/Runtime.h"
#include "platform/CharacterKit.h"
#include "platform/Environment.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"

namespace ws::desktop {

namespace {
constexpr float kStride = 2.2f;  // metres between footsteps
// The generation is part of the key so that a new object in a reused slot does not inherit the old
// one's timers.
uint64_t Key(const GameObject& go) { return (uint64_t(go.id().index) << 32) | go.id().generation; }
}  // namespace

void WorldSounds::Frame(engine::Runtime& rt, AudioPlayer& audio) {
    const Environment* env = FindObjectOfType<Environment>();
    PlayerCharacter* player = env ? FindObjectOfType<PlayerCharacter>() : nullptr;
    if (!player || rt.time.scale <= 0) {
        // Forgetting the player makes the next running frame only record his position, so a move
        // made meanwhile adds no steps.
        havePlayer_ = false;
        return;
    }
    Vec3 here = player->transform().position();
    if (havePlayer_ && !player->dead && !env->footsteps.empty()) {
        Vec3 d = here - lastPlayer_;
        d.y = 0;
        walked_ += d.Length() < 1.0f ? d.Length() : 0;  // a jump to a start point is no walk
        // At 0.5 a frame the fifth frame reaches 2.5 and sounds a step; the 0.3 left over is
        // dropped.
        if (walked_ >= kStride) {
            walked_ = 0;
            audio.Play(env->footsteps[size_t(step_++) % env->footsteps.size()].name, 0.5f);
        }
    }
    lastPlayer_ = here;
    havePlayer_ = true;

    double now = Time::time();
    for (auto& [k, e] : enemies_) e.seen = false;
    for (SoldierAI* ai : FindObjectsOfType<SoldierAI>()) {
        const auto* health = ai->gameObject().GetComponent<SoldierHealth>();
        if (health && !health->alive()) continue;
        Enemy& e = enemies_[Key(ai->gameObject())];
        e.seen = true;
        Vec3 at = ai->transform().position();
        // Sounds only on the change to engaging; the flag must be stored after this test, or the
        // call would not be heard.
        if (ai->engaging && !e.engaged && !env->enemyAlert.empty())
            audio.Play(env->enemyAlert.name, 0.8f, &at);
        e.engaged = ai->engaging;
        // While he fights, his rifle is heard at his rate of fire.
        Vec3 d = here - at;
        d.y = 0;
        if (ai->engaging && d.Length() <= ai->engageRange + 0.5f && now >= e.nextAttack &&
            !env->enemyAttack.empty()) {
            audio.Play(env->enemyAttack.name, 0.6f, &at);
            // fireRate is used as seconds between shots: a shot at 10 with a rate of 0.2 allows
            // the next from 10.2.
            e.nextAttack = now + ai->fireRate;
        }
    }
    for (EnemyBehaviour* z : FindObjectsOfType<EnemyBehaviour>()) {
        const auto* ch = z->gameObject().GetComponent<EnemyCharacter>();
        if (ch && !ch->alive()) continue;
        Enemy& e = enemies_[Key(z->gameObject())];
        e.seen = true;
        Vec3 at = z->transform().position();
        Vec3 d = here - at;
        d.y = 0;
        if (d.Length() < z->attackRange + 0.4f && now >= e.nextAttack && !env->enemyAttack.empty()) {
            audio.Play(env->enemyAttack.name, 0.9f, &at);
            e.nextAttack = now + z->attackInterval;
        }
    }
    // Dead enemies were skipped before being marked, so their entries go here too.
    for (auto it = enemies_.begin(); it != enemies_.end();)
        it = it->second.seen ? std::next(it) : enemies_.erase(it);
}

}  // namespace ws::desktop
