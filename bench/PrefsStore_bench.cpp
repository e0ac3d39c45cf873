#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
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

// Each SetInt changes memory and hands the write to the store's writer thread, which commits it
// (within about a millisecond: then it survives a kill) and flushes it for power loss.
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

// The same write into a store already holding N keys: how a write's cost grows with the store.
// Every key has the same length whatever N, so only the number of keys changes along the curve.
void BM_PrefsSetIntAmong(benchmark::State& state) {
    BenchStore store;
    const int held = int(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < held; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "progress/key%07d", i);
        keys.emplace_back(key);
    }
    for (int i = 0; i < held; ++i) (*store).SetInt(keys[size_t(i)], i);
    int n = 0;
    for (auto _ : state) {
        (*store).SetInt(keys[static_cast<std::size_t>(n) % keys.size()], n);
        ++n;
    }
    state.counters["keys"] = held;
}
BENCHMARK(BM_PrefsSetIntAmong)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The common phone preference store, for comparison: the whole map rewritten to a new file,
// synced and renamed over the old one, at every write.
class RewriteFileStore {
public:
    explicit RewriteFileStore(std::string dir) : dir_(std::move(dir)) {}
    void SetInt(const std::string& key, int value) {
        values_[key] = value;
        std::string text;
        for (const auto& [k, v] : values_) text += k + "=" + std::to_string(v) + "\n";
        const std::string tmp = dir_ + "/prefs.xml.tmp", path = dir_ + "/prefs.xml";
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot write " + tmp);
        const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
        const int d = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    }

private:
    std::string dir_;
    std::map<std::string, int> values_;
};

void BM_RewriteFileSetInt(benchmark::State& state) {
    const std::string dir = ws::test::MakeTempDir("rewrite-bench").string();
    {
        RewriteFileStore store(dir);
        std::vector<std::string> keys;
        for (int i = 0; i < 64; ++i) keys.push_back("progress/level" + std::to_string(i) + "/best");
        int n = 0;
        for (auto _ : state) {
            store.SetInt(keys[static_cast<std::size_t>(n) % keys.size()], n);
            ++n;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RewriteFileSetInt)->Unit(benchmark::kMicrosecond);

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
