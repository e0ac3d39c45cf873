#pragma once
// A soldier's death, once: the kill goes to the scene's soldier spawner and the soldier's
// minimap marker hides.
namespace ws {

class SoldierHealth;

class SoldierDeathHook {
public:
    static void DeathCheck(SoldierHealth& soldier);
};

}  // namespace ws
