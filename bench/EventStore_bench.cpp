// What one analytics event costs the main loop: a committed, synced row in the event store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "sdk/EventStore.h"
#include "support/TestFiles.h"

namespace {

void BM_EventStoreAppend(benchmark::State& state) {
    const std::string tmpl = ws::test::MakeTempDir("events-bench").string();
    {
        ws::EventStore store(tmpl + "/analytics.db", {});
        double t = 0;
        for (auto _ : state) store.Append("Admob_iAd_LoadRequest_H_Ecpm", t += 1);
    }
    std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_EventStoreAppend)->Unit(benchmark::kMicrosecond);

}  // namespace
