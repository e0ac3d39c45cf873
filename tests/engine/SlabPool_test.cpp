// The slabs that components and routine frames come from: every block as aligned as a type of its
// size can need (a size that is a multiple of 16 at 16, a multiple of 8 at 8), none sharing
// bytes with another live one, freed ones reused, through a mix of sizes made and freed in turn.
#include "platform/SlabPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace ws {
namespace {

TEST(SlabPool, LiveBlocksKeepTheirBytesWhateverIsMadeAndFreedAround) {
    struct Block {
        unsigned char* at;
        size_t size;
        unsigned char fill;
    };
    std::vector<Block> live;
    std::mt19937 rng(7);
    const size_t sizes[] = {0, 1, 8, 15, 16, 17, 24, 40, 48, 56, 100, 256, 1000, 1024, 1025, 5000};
    auto check = [](const Block& b) {
        for (size_t i = 0; i < b.size; ++i)
            if (b.at[i] != b.fill) return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step) {
        if (!live.empty() && rng() % 3 == 0) {
            size_t k = rng() % live.size();
            ASSERT_TRUE(check(live[k])) << "block of " << live[k].size << " overwritten";
            detail::PoolFree(live[k].at, live[k].size);
            live.erase(live.begin() + std::ptrdiff_t(k));
            continue;
        }
        Block b{nullptr, sizes[rng() % std::size(sizes)], static_cast<unsigned char>(rng())};
        b.at = static_cast<unsigned char*>(detail::PoolAllocate(b.size));
        ASSERT_NE(b.at, nullptr);
        const size_t need = b.size == 0 ? 1 : std::min<size_t>(16, b.size & (~b.size + 1));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.at) % need, 0u) << b.size;
        std::memset(b.at, b.fill, b.size);
        live.push_back(b);
    }
    for (const Block& b : live) {
        EXPECT_TRUE(check(b));
        detail::PoolFree(b.at, b.size);
    }
}

}  // namespace
}  // namespace ws
