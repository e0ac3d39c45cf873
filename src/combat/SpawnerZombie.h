#pragma once
// Brings a level's zombies in, one wave at a time (see WaveSpawner). A zombie's random health
// goes into the hit points of its enemy character; the scene's `totalspawn` is kept, so a wave
// may use only the first part of `Targets`.
#include "combat/WaveSpawner.h"

namespace ws {

class SpawnerZombie : public WaveSpawner {
protected:
    void SetHealth(GameObject& enemy, float health) override;
    bool TotalFromTargets() const override { return false; }
};

}  // namespace ws
