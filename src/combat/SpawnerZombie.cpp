/*
 * Writes the health into hitPoints, looking on the enemy before its children; without an
 * EnemyCharacter the value is dropped.
 */
#include "combat/SpawnerZombie.h"

#include "platform/CharacterKit.h"
#include "platform/Registry.h"

namespace ws {

void SpawnerZombie::SetHealth(GameObject& enemy, float health) {
    EnemyCharacter* c = enemy.GetComponent<EnemyCharacter>();
    if (!c) c = enemy.GetComponentInChildren<EnemyCharacter>(true);
    if (c) c->hitPoints = health;
}

WS_REGISTER(SpawnerZombie, WaveSpawner) {}

}  // namespace ws
