// One frame of a fight: N enemies alive at once, half zombies walking in on the player and
// striking, half soldiers closing to range and shooting (line-of-sight ray per shot), with the
// game's hooks installed and physics running as in the gameplay scenes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "engine/Runtime.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Minimap.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/Widgets.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

GameObject* Part(GameObject* parent, const char* name, const char* tag, Vec3 local) {
    GameObject* g = CreateObject(name);
    g->SetTag(tag);
    g->transform().SetParent(&parent->transform());
    g->transform().SetLocalPosition(local);
    auto* body = g->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    return g;
}

void MakeZombie(int i, Vec3 at) {
    GameObject* root = CreateObject("Zombie " + std::to_string(i));
    root->transform().SetPosition(at);
    auto* z = root->AddComponent<EnemyCharacter>();
    z->hitPoints = 1e9f;
    auto* brain = root->AddComponent<EnemyBehaviour>();
    brain->alerted = true;
    GameObject* bar = CreateObject("HealthBar");
    bar->transform().SetParent(&root->transform());
    GameObject* fill = CreateObject("Fill");
    fill->transform().SetParent(&bar->transform());
    fill->AddComponent<Slider>();
    z->ZombieHealth = bar;
    GameObject* head = Part(root, "Head", "Flesh", {0, 1.65f, 0});
    head->AddComponent<SphereCollider>()->radius = 0.15f;
    head->AddComponent<EnemyBodyPart>()->character = z;
    GameObject* torso = Part(root, "Body", "Flesh", {0, 1.1f, 0});
    torso->AddComponent<BoxCollider>()->size = {0.5f, 0.7f, 0.3f};
    torso->AddComponent<EnemyBodyPart>()->character = z;
}

void MakeSoldier(int i, Vec3 at) {
    GameObject* root = CreateObject("Soldier " + std::to_string(i));
    root->transform().SetPosition(at);
    root->AddComponent<SoldierHealth>()->health = 1e9f;
    auto* ai = root->AddComponent<SoldierAI>();
    ai->engageRange = 20;
    root->AddComponent<MinimapMarker>();
    GameObject* head = Part(root, "Head", "HitBox", {0, 1.65f, 0});
    head->AddComponent<SphereCollider>()->radius = 0.15f;
    head->AddComponent<SoldierHitBox>()->HeadShot = true;
    GameObject* torso = Part(root, "Body", "HitBox", {0, 0.9f, 0});
    torso->AddComponent<BoxCollider>()->size = {0.5f, 1.2f, 0.3f};
    torso->AddComponent<SoldierHitBox>();
}

constexpr int kSettleFrames = 600;  // ten seconds at 60 frames a second
constexpr int kFightFrames = 600;

void BM_CombatFrame(benchmark::State& state) {
    const int enemies = int(state.range(0));
    const std::filesystem::path dir = test::MakeTempDir("combat-bench");
    {
        engine::Runtime rt(test::BareConfig(dir / "data"));
        app::Game::Install();

        GameObject* body = CreateObject("Player");
        body->SetTag("Player");
        auto* player = body->AddComponent<PlayerCharacter>();
        player->invulnerable = true;  // every hit still runs the damage path and its hooks
        auto* capsule = body->AddComponent<CapsuleCollider>();
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        auto* rb = body->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;

        for (int i = 0; i < enemies; ++i) {
            float angle = 6.2831853f * float(i) / float(enemies);
            float dist = 15.0f + float(i % 9) * 5.0f;
            Vec3 at{std::cos(angle) * dist, 0, std::sin(angle) * dist};
            if (i % 2 == 0)
                MakeZombie(i, at);
            else
                MakeSoldier(i, at);
        }
        // Let everyone close in first: the measured frames are the fight itself, the same ten
        // seconds of it at every size (a fixed count of frames, not as many as the clock asks
        // for: the fight changes as it goes, from walking in to standing and shooting).
        for (int i = 0; i < kSettleFrames; ++i) rt.Frame();
        for (auto _ : state) rt.Frame();
        state.counters["enemies"] = enemies;
        state.counters["ns_per_enemy"] = benchmark::Counter(
            double(enemies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CombatFrame)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(kFightFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws
