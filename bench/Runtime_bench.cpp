// Per-frame cost of the runtime and scene load time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/Runtime.h"
#include "engine/SceneBuilder.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

class Spinner : public Component {
public:
    float angle = 0;
    int ticks = 0;
    void Update() override { angle += 1.0f; }
    Routine Tick() {
        while (true) {
            co_await Wait(0.05f);
            ++ticks;
        }
    }
};

}  // namespace

WS_REGISTER(Spinner, Component) { c.Field("angle", &Spinner::angle).Op("Tick", &Spinner::Tick); }

namespace {

std::filesystem::path TempDir() { return ::ws::test::MakeTempDir("bench"); }

// 10,000 live objects, each with an every-frame component and one running timed routine.
void BM_FramePerObject(benchmark::State& state) {
    auto dir = TempDir();
    {
        engine::Runtime rt(test::BareConfig(dir));
        const int n = int(state.range(0));
        for (int i = 0; i < n; ++i) {
            auto* s = CreateObject("o" + std::to_string(i))->AddComponent<Spinner>();
            s->StartCoroutine(s->Tick());
        }
        rt.Frame();
        for (auto _ : state) rt.Frame();
        state.counters["ns_per_object"] = benchmark::Counter(
            double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FramePerObject)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Reading and building a scene file of 1,000 objects (JSON parse + registry-driven build).
void BM_LoadScene1000(benchmark::State& state) {
    auto dir = TempDir();
    {
        std::string json = R"({"objects": [)";
        for (int i = 0; i < 1000; ++i) {
            json +=
                (i ? "," : "") + std::string(R"({"name": "o)") + std::to_string(i) +
                R"(", "position": [1, 2, 3], "components": [{"type": "Spinner", "angle": 2.5}, {"type": "Text", "text": "hello"}]})";
        }
        json += "]}";
        auto file = dir / "scene.json";
        std::ofstream(file) << json;
        engine::Runtime rt(test::BareConfig(dir));
        for (auto _ : state) {
            auto doc = engine::Content::ReadJson(file);
            auto roots = engine::SceneBuilder::BuildScene(rt.world(), doc, file.string());
            benchmark::DoNotOptimize(roots.data());
            state.PauseTiming();
            for (GameObject* r : roots) rt.world().Discard(r);
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws
