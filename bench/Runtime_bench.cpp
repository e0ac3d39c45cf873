// Per-frame cost of the runtime and scene load time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/Runtime.h"
#include "engine/SceneBuilder.h"
#include "platform/EventList.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

// Gives the benchmarks three kinds of work in one component: an every-frame Update, a timed
// routine, and calls reached by name. The bodies are only a counter step each, so the measured
// time is mostly the runtime's own dispatch.
class Spinner : public Component {
public:
    float angle = 0;
    int ticks = 0;
    int spins = 0;
    void Update() override { angle += 1.0f; }
    void Spin() { ++spins; }
    void SpinBy(int n) { spins += n; }
    // The loop has no exit, so a started routine stays live for the whole run. At 60 frames a
    // second a 0.05 s wait spans about three frames, so the average mixes frames that resume it
    // with frames that only leave it waiting.
    Routine Tick() {
        while (true) {
            co_await Wait(0.05f);
            ++ticks;
        }
    }
};

}  // namespace

// Makes the type, its angle and its calls reachable by name from scene JSON and from Invoke.
// "Spin" is registered twice on purpose: a listener without arguments fits Spin(), one with
// "args": [2] fits SpinBy(2).
WS_REGISTER(Spinner, Component) {
    c.Field("angle", &Spinner::angle)
        .Op("Tick", &Spinner::Tick)
        .Op("Spin", &Spinner::Spin)
        .Op("Spin", &Spinner::SpinBy);
}

namespace {

std::filesystem::path TempDir() { return ::ws::test::MakeTempDir("bench"); }

// 10,000 live objects, each with an every-frame component and one running timed routine.
void BM_FramePerObject(benchmark::State& state) {
    auto dir = TempDir();
    {
        // The inner block destroys the runtime before remove_all deletes the directory it was
        // configured with.
        engine::Runtime rt(test::BareConfig(dir));
        const int n = int(state.range(0));
        for (int i = 0; i < n; ++i) {
            auto* s = CreateObject("o" + std::to_string(i))->AddComponent<Spinner>();
            s->StartCoroutine(s->Tick());
        }
        // One frame runs untimed, so work done only on an object's first frame stays out of the
        // average.
        rt.Frame();
        for (auto _ : state) rt.Frame();
        // The rate is objects times iterations over elapsed time, then inverted to time per
        // object: 10,000 objects in a 500 µs frame give 50 ns.
        state.counters["ns_per_object"] = benchmark::Counter(
            double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FramePerObject)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// One event-list fire reaching 100 scene-bound listeners (half without, half with an argument),
// as a button with many bindings or a spawner's wave end would.
void BM_EventListFire100(benchmark::State& state) {
    auto dir = TempDir();
    {
        engine::Runtime rt(test::BareConfig(dir));
        std::string json =
            R"({"objects": [{"name": "Button", "components": [{"type": "Button", "onClick": [)";
        // Even listeners pass nothing and odd ones pass 2, so one fire adds 50 * 1 + 50 * 2 = 150
        // spins over the 100 targets.
        for (int i = 0; i < 100; ++i)
            json += std::string(i ? "," : "") + R"({"target": "S)" + std::to_string(i) +
                    (i % 2 ? R"(", "call": "Spinner.Spin", "args": [2]})" : R"(", "call": "Spinner.Spin"})");
        json += "]}]}";
        // The targets follow the button in the file, so its bindings name objects that are defined
        // later. Their names must match the "S" plus index written above.
        for (int i = 0; i < 100; ++i)
            json += R"(, {"name": "S)" + std::to_string(i) + R"(", "components": [{"type": "Spinner"}]})";
        json += "]}";
        auto file = dir / "scene.json";
        std::ofstream(file) << json;
        auto roots =
            engine::SceneBuilder::BuildScene(rt.world(), engine::Content::ReadJson(file), file.string());
        // BuildScene only returns the roots; they are activated here, before the first fire.
        for (GameObject* r : roots) rt.world().Activate(*r);
        // The button is the first object in the JSON, and the lookup relies on roots keeping that
        // order.
        auto* button = roots[0]->GetComponent<Button>();
        for (auto _ : state) button->onClick.Invoke();
        state.SetItemsProcessed(state.iterations() * 100);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EventListFire100)->Unit(benchmark::kMicrosecond);

// 1,000 delayed calls by name falling due in one frame.
void BM_DelayedCalls1000(benchmark::State& state) {
    auto dir = TempDir();
    {
        engine::Runtime rt(test::BareConfig(dir));
        std::vector<Spinner*> spinners;
        for (int i = 0; i < 1000; ++i)
            spinners.push_back(CreateObject("o" + std::to_string(i))->AddComponent<Spinner>());
        rt.Frame();
        for (auto _ : state) {
            state.PauseTiming();
            // A delayed call fires once, so all 1000 are queued again for each iteration, with the
            // clock stopped. The zero delay makes them due in the one timed frame that follows.
            for (Spinner* s : spinners) s->Invoke("Spin", 0);
            state.ResumeTiming();
            rt.Frame();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DelayedCalls1000)->Unit(benchmark::kMicrosecond);

// Reading and building a scene file of N objects (JSON parse + registry-driven build), or, with
// `packed`, the file's pack beside it as the build writes one (read and check + build).
void LoadScene(benchmark::State& state, bool packed) {
    auto dir = TempDir();
    const int n = int(state.range(0));
    {
        std::string json = R"({"objects": [)";
        for (int i = 0; i < n; ++i) {
            json +=
                (i ? "," : "") + std::string(R"({"name": "o)") + std::to_string(i) +
                R"(", "position": [1, 2, 3], "components": [{"type": "Spinner", "angle": 2.5}, {"type": "Text", "text": "hello"}]})";
        }
        json += "]}";
        auto file = dir / "scene.json";
        std::ofstream(file) << json;
        // The pack must come from the same text as the JSON file, because its size and hash tie it
        // to that text. Each temporary stream closes at the end of its statement, so both files
        // are complete before the first read.
        if (packed)
            std::ofstream(dir / "scene.pack", std::ios::binary)
                << engine::JsonDoc::Parse(json, engine::Content::kMaxJsonDepth)
                       ->Pack(json.size(), engine::JsonDoc::SourceHash(json));
        engine::Runtime rt(test::BareConfig(dir));
        for (auto _ : state) {
            // Both variants ask for the JSON path; only the presence of scene.pack beside it
            // differs. Reading inside the loop keeps file access in the measured time.
            auto doc = engine::Content::ReadJson(file);
            auto roots = engine::SceneBuilder::BuildScene(rt.world(), doc, file.string());
            benchmark::DoNotOptimize(roots.data());
            state.PauseTiming();
            // Each pass builds a full set of objects, so they are discarded before the next one,
            // untimed; otherwise the world would grow with the iteration count.
            rt.world().Discard(roots);
            state.ResumeTiming();
        }
        state.counters["ns_per_object"] = benchmark::Counter(
            double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    std::filesystem::remove_all(dir);
}
void BM_LoadScene(benchmark::State& state) { LoadScene(state, false); }
void BM_LoadScenePacked(benchmark::State& state) { LoadScene(state, true); }
BENCHMARK(BM_LoadScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The sizes match those of BM_LoadScene, so the two can be compared row by row.
BENCHMARK(BM_LoadScenePacked)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws
