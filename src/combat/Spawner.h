#pragma once
// Brings a level's enemy soldiers in, one wave at a time (see WaveSpawner). A soldier's random
// health goes into its squad AI health component; the wave is always as long as `Targets`.
#include "combat/WaveSpawner.h"

namespace ws {

class Spawner : public WaveSpawner {
protected:
    void SetHealth(GameObject& enemy, float health) override;
    bool TotalFromTargets() const override { return true; }
};

}  // namespace ws
