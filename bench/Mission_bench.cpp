// A whole mission played headless on the real gameplay scenes: the longest level of each mode,
// from the start button to the level-complete panel, every enemy shot through the kits 1.5 s
// after it came in. Reported: real milliseconds per simulated second of play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "combat/WaveSpawner.h"
#include "engine/Runtime.h"
#include "flow/GamePlay.h"
#include "game/GameManager.h"
#include "platform/CharacterKit.h"
#include "platform/PrefsStore.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

constexpr double kShootAfter = 1.5;  // seconds an enemy lives before the player's shot lands

// The level with the longest time limit in the scene's level records.
int LongestLevel(const GamePlay& g) {
    int best = 0;
    for (size_t i = 0; i < g._levelStats.size(); ++i)
        if (g._levelStats[i].totaltime > g._levelStats[size_t(best)].totaltime) best = int(i);
    return best;
}

void Shoot(GameObject& enemy) {
    if (auto* z = enemy.GetComponent<EnemyCharacter>()) {
        EnemyHit hit;
        hit.damage = z->hitPoints + 1;
        z->ApplyDamage(hit);
    } else if (auto* s = enemy.GetComponent<SoldierHealth>()) {
        s->ApplyDamage(s->health + 1);
    }
}

void BM_Mission(benchmark::State& state, int mode, const char* scene) {
    const std::filesystem::path dir = ws::test::MakeTempDir("mission-bench");
    double simulated = 0, real = 0;
    int level = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir / "data");
        engine::RuntimeConfig cfg;
        cfg.dataDir = dir / "data";
        cfg.contentDir = std::filesystem::path(WS_SOURCE_DIR) / "content";
        app::Game::Install();
        auto rt = app::Game::Start(cfg);
        rt->Frame();  // the first scene's long-lived objects (ad provider, cue player) settle in
        GameManager::ModeNum = mode;
        Scenes::Load(scene);
        level = LongestLevel(*FindObjectOfType<GamePlay>(true));
        Prefs().SetInt("SelectedLevel", level);
        Scenes::Load(scene);
        rt->Frame();
        GamePlay* g = FindObjectOfType<GamePlay>();
        if (auto* p = FindObjectOfType<PlayerCharacter>()) p->invulnerable = true;
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        double start = Time::time();
        g->StartGame();
        Ref<GamePlay> game = g;
        // The scene stays for the whole mission: its live spawner is looked up once it is there.
        Ref<WaveSpawner> spawner;
        std::map<uint64_t, double> cameIn;  // enemy -> when it was first seen in the active list
        while (game && !(game->LevelCompleteDG && game->LevelCompleteDG->activeInHierarchy())) {
            rt->Frame();
            if (Time::time() - start > 3600) break;  // never hangs the bench
            if (!spawner) spawner = FindObjectOfType<WaveSpawner>();
            if (!spawner) continue;
            // Copied: a kill changes the active list.
            for (Ref<GameObject> e : std::vector<Ref<GameObject>>(spawner->TargetsList)) {
                if (!e) continue;
                uint64_t key = (uint64_t(e.id().index) << 32) | e.id().generation;
                double since = cameIn.try_emplace(key, Time::time()).first->second;
                if (Time::time() - since >= kShootAfter) Shoot(*e);
            }
        }
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += Time::time() - start;
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["level"] = level;
    state.counters["sim_s"] = benchmark::Counter(simulated / double(state.iterations()));
    state.counters["real_ms_per_sim_s"] = simulated > 0 ? 1000.0 * real / simulated : 0;
}

BENCHMARK_CAPTURE(BM_Mission, SandStorm, 0, "GamePlay SandStorm")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Mission, Scifi, 1, "GamePlay Scifi")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Mission, Zombie, 2, "GamePlay Zombie")->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace ws
