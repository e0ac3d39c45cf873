// The preferences store's flat key table, against std::map through a random mix of writes,
// lookups, walks, clears and swaps, with keys on both sides of the length kept in a slot (the
// empty key and keys of any bytes included) and tables grown well past their first size.
#include "engine/KeyTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>

namespace ws {
namespace {

using Table = KeyTable<int>;
using Model = std::map<std::string, int>;

void ExpectSame(const Table& t, const Model& m) {
    ASSERT_EQ(t.size(), m.size());
    EXPECT_EQ(t.empty(), m.empty());
    Model walked;
    t.ForEach([&](std::string_view k, int v) {
        EXPECT_TRUE(walked.emplace(std::string(k), v).second) << "walked twice: " << k;
        return true;
    });
    EXPECT_EQ(walked, m);
    for (const auto& [k, v] : m) {
        const int* found = t.Find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(*found, v) << k;
    }
}

std::string RandomKey(std::mt19937& rng) {
    static const size_t lengths[] = {0, 1, 7, 15, 16, 23, 24, 25, 40, 200};
    std::string k(lengths[rng() % std::size(lengths)], '\0');
    // Few distinct bytes, so keys repeat and share prefixes; '\0' among them.
    for (char& c : k) c = "ab/\0"[rng() % 4];
    if (rng() % 4 == 0) k += std::to_string(rng() % 3000);
    return k;
}

TEST(KeyTable, HoldsWhatAMapHoldsThroughWritesClearsAndSwaps) {
    std::mt19937 rng(11);
    Table tables[2];
    Model models[2];
    for (int step = 0; step < 60000; ++step) {
        const size_t w = rng() % 2;
        Table& t = tables[w];
        Model& m = models[w];
        const std::string k = RandomKey(rng);
        const int v = int(rng() % 1000);
        switch (rng() % 100) {
            case 0:
                t.clear();
                m.clear();
                break;
            case 1:
                tables[0].swap(tables[1]);
                std::swap(models[0], models[1]);
                break;
            case 2: {
                Table moved(std::move(t));
                t = std::move(moved);
                break;
            }
            default:
                if (rng() % 3 == 0) {
                    EXPECT_EQ(t.Add(k, v), m.emplace(k, v).second) << k;
                } else if (rng() % 2 == 0) {
                    t.Set(k, v);
                    m[k] = v;
                } else {
                    auto it = m.find(k);
                    const int* found = t.Find(k);
                    ASSERT_EQ(found != nullptr, it != m.end()) << k;
                    if (found) {
                        EXPECT_EQ(*found, it->second) << k;
                    }
                }
        }
        if (step % 5000 == 0) {
            ExpectSame(tables[0], models[0]);
            ExpectSame(tables[1], models[1]);
        }
    }
    ExpectSame(tables[0], models[0]);
    ExpectSame(tables[1], models[1]);
}

TEST(KeyTable, GrowsAndEmptiesForAnotherFillAndAWalkCanStop) {
    Table t;
    Model m;
    for (int round = 0; round < 3; ++round) {
        const int n = round == 1 ? 5 : 20000;  // a small fill after a large one, then large again
        for (int i = 0; i < n; ++i) {
            const std::string k =
                "progress/level" + std::to_string(i) + (i % 2 ? "/best-time-in-seconds" : "");
            t.Set(k, i);
            m[k] = i;
        }
        ExpectSame(t, m);
        int seen = 0;
        t.ForEach([&](std::string_view, int) { return ++seen < 3; });
        EXPECT_EQ(seen, 3);
        t.clear();
        m.clear();
        ExpectSame(t, m);
        EXPECT_EQ(t.Find("progress/level1"), nullptr);
    }
}

}  // namespace
}  // namespace ws
