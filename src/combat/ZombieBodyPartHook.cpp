/*
 * Pays a flat sum for each landed hit, then chooses between the head kill's bonus and the plain
 * marker.
 */
#include "combat/ZombieBodyPartHook.h"

#include "game/CashReward.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"

namespace ws {

// Hit points are read after the damage, so a landed hit with none left is the killing one. A part
// without a head shot sound never qualifies.
bool ZombieBodyPartHook::IsHeadKill(const EnemyBodyPart& part, const EnemyHit& hit) {
    const EnemyCharacter* zombie = part.character.get();
    return hit.landed && !part.headShotSound.empty() && !part.headShotDone && zombie &&
           zombie->hitPoints <= 0 &&
           Vec3::Distance(hit.attackerPos, part.transform().position()) < kHeadKillRange && !hit.explosion;
}

bool ZombieBodyPartHook::PlayerHit(EnemyBodyPart& part, const EnemyHit& hit) {
    // A body that is already down takes nothing from the hit, and pays nothing for it.
    if (!hit.landed) return false;
    CashReward::Add(kHitCash);
    Vec3 at = part.transform().position();
    if (IsHeadKill(part, hit)) {
        if (!part.Skull.empty()) Instantiate(part.Skull, at);
        // Comes on top of the hit's own cash: 2 + 50 = 52.
        CashReward::Add(kHeadKillCash);
        return true;
    }
    Instantiate("fifty", at);
    return false;
}

}  // namespace ws
