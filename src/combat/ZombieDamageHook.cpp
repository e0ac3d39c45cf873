/*
 * Forwards a zombie's damage events: a death goes to the zombie spawner, if the scene has one, and
 * a hit goes to the health bar.
 */
#include "combat/ZombieDamageHook.h"

#include "combat/SpawnerZombie.h"
#include "combat/ZombieHealthBar.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"

namespace ws {

void ZombieDamageHook::Dying(EnemyCharacter& zombie, const EnemyHit&) {
    if (SpawnerZombie* spawner = FindObjectOfType<SpawnerZombie>())
        spawner->UnRegisterSpawnTarget(&zombie.gameObject());
}

void ZombieDamageHook::Damaged(EnemyCharacter& zombie, const EnemyHit&) { ZombieHealthBar::Hit(zombie); }

}  // namespace ws
