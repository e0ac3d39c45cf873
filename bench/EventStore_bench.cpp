// What one analytics event costs the main loop: LogEvent queues it for the store's group commit
// and picks up the transcript lines of what was stored meanwhile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include "sdk/AnalyticsSdk.h"
#include "support/TestFiles.h"

namespace {

void BM_AnalyticsLogEvent(benchmark::State& state) {
    const std::filesystem::path dir = ws::test::MakeTempDir("events-bench");
    {
        long lines = 0;
        ws::AnalyticsSdk sdk(
            ws::AnalyticsSdk::Settings{dir, "com.bench", {}, /*lockstep=*/false},
            [](std::function<void()>) {}, {}, [&](std::string_view) { ++lines; });
        for (auto _ : state) sdk.LogEvent("Admob_iAd_LoadRequest_H_Ecpm");
        state.counters["stored_during_run"] = double(lines);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsLogEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
