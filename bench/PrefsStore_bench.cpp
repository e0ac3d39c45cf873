#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/SqlitePrefsStore.h"
#include "support/TestFiles.h"

namespace {

// A store in its own temporary directory, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        dir_ = ws::test::MakeTempDir("prefs-bench").string();
        store_ = std::make_unique<ws::SqlitePrefsStore>(dir_ + "/prefs.db", nullptr);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ws::SqlitePrefsStore& operator*() { return *store_; }

private:
    std::string dir_;
    std::unique_ptr<ws::SqlitePrefsStore> store_;
};

// Each SetInt is a committed, fsynced transaction: this is the cost of durability.
void BM_PrefsSetInt(benchmark::State& state) {
    BenchStore store;
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i) keys.push_back("progress/level" + std::to_string(i) + "/best");
    int n = 0;
    for (auto _ : state) {
        (*store).SetInt(keys[static_cast<std::size_t>(n) % keys.size()], n);
        ++n;
    }
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetIntExisting(benchmark::State& state) {
    BenchStore store;
    for (int i = 0; i < 64; ++i) (*store).SetInt("progress/level" + std::to_string(i) + "/best", i);
    const std::string key = "progress/level17/best";
    for (auto _ : state) benchmark::DoNotOptimize((*store).GetInt(key));
}
BENCHMARK(BM_PrefsGetIntExisting)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetFloatMissing(benchmark::State& state) {
    BenchStore store;
    for (int i = 0; i < 64; ++i) (*store).SetFloat("settings/option" + std::to_string(i), 0.5f);
    const std::string key = "settings/never-written";
    for (auto _ : state) benchmark::DoNotOptimize((*store).GetFloat(key));
}
BENCHMARK(BM_PrefsGetFloatMissing)->Unit(benchmark::kMicrosecond);

}  // namespace
