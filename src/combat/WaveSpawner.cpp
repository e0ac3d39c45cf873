/*
 * Runs a chain of single spawns. Start schedules the first SpawnTargets; each finished spawn
 * raises spawncall, and Update answers it with the next delayed spawn once the active list has
 * room. Deaths return through UnRegisterSpawnTarget, which frees that room, counts the kill and
 * may complete the wave.
 */
#include "combat/WaveSpawner.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "flow/GamePlay.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/TranscriptNote.h"

namespace ws {

namespace {
std::string HealthText(float h) {
    char b[32];
    snprintf(b, sizeof b, "%.2f", double(h));
    return b;
}
}  // namespace

void WaveSpawner::Start() {
    game = FindObjectOfType<GamePlay>();
    StartCoroutine("SpawnTargets", spawnstartdelay);
    StartCoroutine("WaveStarted", spawnstartdelay);
    if (TotalFromTargets()) totalspawn = int(Targets.size());
}

void WaveSpawner::Update() {
    if (spawncall && int(TargetsList.size()) < maxActiveNpcs) {
        // Lowered before scheduling, so the following frames do not start a second spawn while
        // this one waits out its delay.
        spawncall = false;
        StartCoroutine("SpawnTargets", spawndelay);
    }
}

Routine WaveSpawner::WaveStarted(int duration) {
    co_await Wait(float(duration));
    WaveStarts.Invoke();
}

Routine WaveSpawner::SpawnTargets(int duration) {
    co_await Wait(float(duration));
    // Stopping here leaves spawncall false, which ends the chain. With five Targets and a
    // totalspawn of 3, entries 0 to 2 come in and index 3 stops. infinitePlanes lifts the
    // totalspawn limit, not the length of Targets.
    bool hasEntry = spawnedamount >= 0 && spawnedamount < int(Targets.size());
    if (!hasEntry || !(spawnedamount < totalspawn || infinitePlanes)) co_return;
    Ref<GameObject> entry = Targets[size_t(spawnedamount)];
    if (GameObject* e = entry.get()) {
        float health = Random::Range(minhealth, maxhealth);
        // The zombie's health bar reads the health when it is shown, so it goes in first.
        SetHealth(*e, health);
        e->SetActive(true);
        TargetsList.push_back(entry);
        Transcript::Note("spawn", e->name() + " health=" + HealthText(health));
    }
    // An entry whose object is gone keeps its place in the order but takes no place in the
    // active list: it could never report its death and would block the wave.
    spawncall = true;
    spawnedamount += 1;
}

void WaveSpawner::UnRegisterSpawnTarget(GameObject* target) {
    if (!target) return;
    auto it = std::find_if(TargetsList.begin(), TargetsList.end(),
                           [&](const Ref<GameObject>& r) { return r.id() == target->id(); });
    // A second report of the same death finds no entry and counts nothing.
    if (it == TargetsList.end()) return;
    TargetsList.erase(it);
    Transcript::Note("kill", target->name());
    if (GamePlay* g = game.get()) g->UpdateKills();
    // An empty list alone is not the end: with a totalspawn of 5, killing the third enemy before
    // the fourth arrives leaves spawnedamount at 3, and the wave goes on.
    if (TargetsList.empty() && spawnedamount == totalspawn && !infinitePlanes) WaveComplete.Invoke();
}

WS_REGISTER(WaveSpawner, Component) {
    c.Field("Targets", &WaveSpawner::Targets)
        .Field("spawnstartdelay", &WaveSpawner::spawnstartdelay)
        .Field("spawndelay", &WaveSpawner::spawndelay)
        .Field("totalspawn", &WaveSpawner::totalspawn)
        .Field("WaveComplete", &WaveSpawner::WaveComplete)
        .Field("WaveStarts", &WaveSpawner::WaveStarts)
        .Field("spawnedamount", &WaveSpawner::spawnedamount)
        .Field("maxActiveNpcs", &WaveSpawner::maxActiveNpcs)
        .Field("spawncall", &WaveSpawner::spawncall)
        .Field("infinitePlanes", &WaveSpawner::infinitePlanes)
        .Field("game", &WaveSpawner::game)
        .Field("minhealth", &WaveSpawner::minhealth)
        .Field("maxhealth", &WaveSpawner::maxhealth)
        .Field("TargetsList", &WaveSpawner::TargetsList)
        .Op("UnRegisterSpawnTarget", &WaveSpawner::UnRegisterSpawnTarget)
        .Op("SpawnTargets", &WaveSpawner::SpawnTargets)
        .Op("WaveStarted", &WaveSpawner::WaveStarted);
}

}  // namespace ws
