/*
 * Writes the health to the enemy's own SoldierHealth, or failing that to one found among its
 * children.
 */
#include "combat/Spawner.h"

#include "platform/Registry.h"
#include "platform/SquadKit.h"

namespace ws {

void Spawner::SetHealth(GameObject& enemy, float health) {
    SoldierHealth* h = enemy.GetComponent<SoldierHealth>();
    if (!h) h = enemy.GetComponentInChildren<SoldierHealth>(true);
    if (h) h->health = health;
}

WS_REGISTER(Spawner, WaveSpawner) {}

}  // namespace ws
