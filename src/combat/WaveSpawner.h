#pragma once
// The wave logic shared by both spawners: enemies already stand hidden in the level and are
// brought in one by one, each with a random health, at most `maxActiveNpcs` alive at once (the
// first one always comes). Every death of an enemy it brought in counts one kill with the
// mission controller.
//
// What differs between soldiers and zombies is left to the two subclasses: which kit component
// receives the health, and whether `totalspawn` is taken from the length of `Targets` at start.
#include <vector>

#include "platform/Component.h"
#include "platform/EventList.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {

class GamePlay;

class WaveSpawner : public Component {
public:
    std::vector<Ref<GameObject>> Targets;  // brought in in this order; all start hidden
    int spawnstartdelay = 0;               // seconds before the first enemy and the wave start
    int spawndelay = 0;                    // seconds before each further enemy, once there is room
    int totalspawn = 0;
    EventList WaveComplete;
    EventList WaveStarts;
    int spawnedamount = 0;  // entries of Targets brought in so far; the index of the next one
    int maxActiveNpcs = 0;
    bool spawncall = false;       // an enemy has just come in and the next one is not yet scheduled
    bool infinitePlanes = false;  // endless: never report the wave complete
    Ref<GamePlay> game;
    float minhealth = 0;
    float maxhealth = 0;
    std::vector<Ref<GameObject>> TargetsList;  // brought in and not yet dead

    void Start() override;
    void Update() override;

    // A death report from an enemy kit hook. Only enemies of the active list count a kill.
    void UnRegisterSpawnTarget(GameObject* target);

    Routine SpawnTargets(int duration);
    Routine WaveStarted(int duration);

protected:
    WaveSpawner() = default;
    // Writes a new enemy's health into its kit component, before the enemy is shown.
    virtual void SetHealth(GameObject& enemy, float health) = 0;
    // Whether `totalspawn` becomes the length of `Targets` when the spawner starts.
    virtual bool TotalFromTargets() const = 0;
};

}  // namespace ws
