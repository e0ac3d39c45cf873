// Power cuts under the preferences store (support/PowerCutShim.h): after each cut the store must
// open, pass integrity_check, and hold every value flushed before the cut, never an older one.
//
// WS_POWERCUT_CUTS sets the number of cuts (`make powercut` runs many); WS_POWERCUT_SEED the seed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/SqlitePrefsStore.h"
#include "support/PowerCutShim.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using namespace ws::test;

// ---- the workload and its record

struct Write {
    size_t opsAtCall;  // ops recorded when SetInt was called: its commit comes after them
    int value;
};

struct Flushed {
    size_t writesBefore;  // writes (in program order) made before the Flush call
    size_t opsAtReturn;   // ops recorded when it returned: every cut from here keeps them
};

struct Recording {
    std::array<std::string, 2> base;
    std::vector<Op> ops;
    std::vector<std::pair<std::string, Write>> writes;  // program order
    std::vector<Flushed> flushes;
};

const char* const kKeys[] = {"Cash", "UnlockedLevel_SandStorm", "UnlockedLevel_Zombie",
                             "Gun4", "SelectedLevel",           "Gun2gunSkin1"};

Recording RecordRun(const std::string& dir, std::mt19937_64& rng) {
    const std::string path = dir + "/prefs.db";
    Recording run;
    auto store = std::make_unique<SqlitePrefsStore>(path, nullptr);
    // A first value and its flush: the files the cuts start from are on the disk.
    store->SetInt("Cash", 1);
    store->Flush();
    run.base = {test::ReadAll(path), test::ReadAll(path + "-wal")};
    run.writes.push_back({"Cash", {0, 1}});
    run.flushes.push_back({1, 0});
    {
        std::lock_guard lock(g_rec.m);
        g_rec.ops.clear();
        g_rec.on = true;
    }
    int next = 2;
    for (int step = 0; step < 400; ++step) {
        const unsigned r = unsigned(rng() % 100);
        if (r < 80) {
            const std::string key = kKeys[rng() % std::size(kKeys)];
            run.writes.push_back({key, {g_rec.Count(), next}});
            store->SetInt(key, next++);
        } else if (r < 90) {
            store->RequestFlush();  // a checkpoint under way while the writes go on
        } else if (r < 96) {
            const size_t before = run.writes.size();
            store->Flush();
            run.flushes.push_back({before, g_rec.Count()});
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 500));
        }
    }
    {
        std::lock_guard lock(g_rec.m);
        g_rec.on = false;
        run.ops = std::move(g_rec.ops);
        g_rec.ops.clear();
    }
    store.reset();
    return run;
}

// What each key may hold after a cut before op `cut`: the value of its last write before the
// last flush done by then, or any later write whose commit may have come before the cut.
std::string CheckCut(const Recording& run, size_t cut, const std::map<std::string, int>& found) {
    size_t floor = 0;
    for (const Flushed& f : run.flushes)
        if (f.opsAtReturn <= cut) floor = std::max(floor, f.writesBefore);
    for (const char* key : kKeys) {
        std::optional<size_t> last;  // the key's last write before the floor
        std::vector<int> allowed;
        for (size_t i = 0; i < run.writes.size(); ++i) {
            const auto& [k, w] = run.writes[i];
            if (k != key) continue;
            if (i < floor) {
                last = i;
                allowed.assign(1, w.value);
            } else if (w.opsAtCall < cut) {
                allowed.push_back(w.value);
            }
        }
        auto it = found.find(key);
        if (it == found.end()) {
            if (last) return std::string(key) + " missing, flushed " + std::to_string(allowed.front());
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), it->second) == allowed.end()) {
            return std::string(key) + " reads " + std::to_string(it->second) + ", flushed " +
                   (last ? std::to_string(allowed.front()) : "nothing");
        }
    }
    return "";
}

std::string CheckFiles(const std::string& path, std::map<std::string, int>& found) {
    sqlite3* db = nullptr;
    std::string problem;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = std::string("does not open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return problem;
    }
    std::string check;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* o, int, char** row, char**) {
            *static_cast<std::string*>(o) += row[0] ? row[0] : "?";
            return 0;
        },
        &check, nullptr);
    if (check != "ok") problem = "integrity_check: " + check;
    sqlite3_exec(
        db, "SELECT key, value FROM prefs",
        [](void* o, int, char** row, char**) {
            (*static_cast<std::map<std::string, int>*>(o))[row[0]] = std::atoi(row[1] ? row[1] : "0");
            return 0;
        },
        &found, nullptr);
    sqlite3_close(db);
    return problem;
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(PowerCutTest, EveryFlushedValueSurvivesEveryCutAndTheFileStaysWhole) {
#ifdef WS_SANITIZED
    const int defaultCuts = 500;
#else
    const int defaultCuts = 2000;
#endif
    const int cuts = EnvInt("WS_POWERCUT_CUTS", defaultCuts);
    const uint64_t seed = uint64_t(EnvInt("WS_POWERCUT_SEED", 20261225));
    constexpr int kCutsPerRun = 250;
    InstallShim();
    std::mt19937_64 rng(seed);
    // The syncs are simulated, so a memory-backed folder, where they cost nothing, serves best.
    std::string tmpl =
        (fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/ws-powercut-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    int done = 0, rollbacks = 0, damaged = 0;
    std::vector<std::string> problems;
    for (int r = 0; done < cuts; ++r) {
        const std::string runDir = (dir / ("run" + std::to_string(r))).string();
        fs::create_directories(runDir);
        {
            std::lock_guard lock(g_rec.m);
            g_rec.dir = runDir + "/";
        }
        const Recording run = RecordRun(runDir, rng);
        {
            std::lock_guard lock(g_rec.m);
            g_rec.dir.clear();
        }
        ASSERT_FALSE(run.ops.empty());
        for (int c = 0; c < kCutsPerRun && done < cuts; ++c, ++done) {
            const size_t at = size_t(rng() % (run.ops.size() + 1));
            const auto files = Cut(run.base, run.ops, at, rng);
            const std::string cutDir = runDir + "/cut";
            fs::remove_all(cutDir);
            fs::create_directories(cutDir);
            const std::string path = cutDir + "/prefs.db";
            std::ofstream(path, std::ios::binary) << files[0];
            std::ofstream(path + "-wal", std::ios::binary) << files[1];

            std::map<std::string, int> found;
            std::string problem = CheckFiles(path, found);
            if (!problem.empty()) {
                ++damaged;
            } else if (problem = CheckCut(run, at, found); !problem.empty()) {
                ++rollbacks;
            } else {
                // The game's own start on those files: no file moved aside, the same values.
                std::vector<std::string> log;
                SqlitePrefsStore s(path, [&](const std::string& l) { log.push_back(l); });
                if (!log.empty()) problem = "the store said: " + log.front();
                for (const auto& [k, v] : found)
                    if (s.GetInt(k) != v) problem = "the store reads " + k + " differently";
                if (!problem.empty()) ++damaged;
            }
            if (!problem.empty() && problems.size() < 5)
                problems.push_back("run " + std::to_string(r) + ", cut at op " + std::to_string(at) + " of " +
                                   std::to_string(run.ops.size()) + ": " + problem);
        }
    }
    fs::remove_all(dir);
    std::cout << "power cuts: " << done << " (seed " << seed << "), rolled back " << rollbacks << ", damaged "
              << damaged << "\n";
    EXPECT_EQ(rollbacks + damaged, 0) << testing::PrintToString(problems);
}

}  // namespace
}  // namespace ws
