// Per-frame cost of the physics step: 200 dynamic bodies among 200 static colliders, and the
// cost of one ray test in that world.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/PhysicsWorld.h"
#include "engine/Runtime.h"
#include "platform/Colliders.h"
#include "platform/SceneObjects.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

std::filesystem::path TempDir() { return ::ws::test::MakeTempDir("physbench"); }

// A 20 x 10 grid of static blocks (a floor of tiles and scattered crates) and 200 bodies, half
// boxes and half balls, dropped over it in a loose column so they collide with each other.
void BuildArena() {
    for (int i = 0; i < 200; ++i) {
        GameObject* g = CreateObject("static" + std::to_string(i));
        int x = i % 20, z = i / 20;
        bool crate = (i % 7) == 0;
        g->transform().SetPosition({float(x) * 2 - 20, crate ? 0.5f : -0.5f, float(z) * 2 - 10});
        g->AddComponent<BoxCollider>()->size = crate ? Vec3{1, 1, 1} : Vec3{2, 1, 2};
    }
    for (int i = 0; i < 200; ++i) {
        GameObject* g = CreateObject("body" + std::to_string(i));
        g->transform().SetPosition(
            {float(i % 10) * 1.1f - 5, 2.0f + float(i / 10) * 1.2f, float(i % 7) * 0.9f - 3});
        if (i % 2)
            g->AddComponent<SphereCollider>()->radius = 0.4f;
        else
            g->AddComponent<BoxCollider>()->size = {0.7f, 0.7f, 0.7f};
        g->AddComponent<Rigidbody>();
    }
}

// state.range(0): frames simulated before timing starts (0: bodies falling and piling up;
// 600: a settled pile, ten seconds on).
void BM_PhysicsFrame200Bodies(benchmark::State& state) {
    auto dir = TempDir();
    {
        engine::Runtime rt(test::BareConfig(dir));
        BuildArena();
        for (long i = 0; i < state.range(0); ++i) rt.Frame();
        long frames = 0;
        for (auto _ : state) {
            rt.Frame();
            // Keep the measured phase: restart the drop when it has run for two seconds.
            if (state.range(0) == 0 && ++frames % 120 == 0) {
                state.PauseTiming();
                rt.world().ClearScene();
                BuildArena();
                state.ResumeTiming();
            }
        }
        state.counters["steps"] = double(rt.physics().StepCount());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PhysicsFrame200Bodies)->Arg(0)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_RaycastAmong400(benchmark::State& state) {
    auto dir = TempDir();
    {
        engine::Runtime rt(test::BareConfig(dir));
        BuildArena();
        for (int i = 0; i < 600; ++i) rt.Frame();
        int n = 0;
        for (auto _ : state) {
            float a = float(n++ % 360) * 0.0174533f;
            auto hit = Physics::Raycast({0, 1.6f, 0}, {std::sin(a), -0.05f, std::cos(a)}, 500);
            benchmark::DoNotOptimize(hit);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RaycastAmong400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws
