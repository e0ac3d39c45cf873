/*
 * Sets the dead flag before reporting the kill, so a repeated check returns early and the spawner
 * hears of it once.
 */
#include "combat/SoldierDeathHook.h"

#include "combat/Spawner.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"

namespace ws {

void SoldierDeathHook::DeathCheck(SoldierHealth& soldier) {
    if (soldier.dead) return;
    soldier.dead = true;
    if (Spawner* spawner = FindObjectOfType<Spawner>()) spawner->UnRegisterSpawnTarget(&soldier.gameObject());
    soldier.gameObject().SendMessage("hide");
}

}  // namespace ws
