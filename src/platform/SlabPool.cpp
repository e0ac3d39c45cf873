#include "platform/SlabPool.h"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WS_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define WS_PLAIN_BLOCKS 1
#endif
#endif

namespace ws::detail {

#ifdef WS_PLAIN_BLOCKS

void* PoolAllocate(std::size_t size) { return ::operator new(size); }
void PoolFree(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

// Block sizes are multiples of 8. A slab starts 16-aligned, so a block whose size is a multiple
// of 16 is 16-aligned and any other is 8-aligned: as aligned as any type of that size can need
// (a type's size is a multiple of its alignment), without rounding a 56-byte component up to 64.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargest = 1024;  // larger blocks are plain heap blocks
constexpr std::size_t kSlab = 64 * 1024;
constexpr std::size_t kClasses = kLargest / kGrain + 1;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;  // made and freed on the main loop; the lock is for safety's sake
    FreeBlock* free[kClasses] = {};
    char* next[kClasses] = {};  // the rest of the current slab of each size
    char* end[kClasses] = {};
};

// Never destroyed: a block may be freed during the process's own teardown.
Pools& ThePools() {
    static Pools* pools = new Pools;
    return *pools;
}

}  // namespace

void* PoolAllocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = (size + kGrain - 1) / kGrain + (size == 0);
    const std::size_t bytes = c * kGrain;
    Pools& p = ThePools();
    std::lock_guard lock(p.mutex);
    if (FreeBlock* b = p.free[c]) {
        p.free[c] = b->next;
        return b;
    }
    if (!p.next[c] || p.next[c] + bytes > p.end[c]) {
        char* slab = static_cast<char*>(::operator new(kSlab));
        p.next[c] = slab;
        p.end[c] = slab + kSlab;
    }
    void* out = p.next[c];
    p.next[c] += bytes;
    return out;
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = (size + kGrain - 1) / kGrain + (size == 0);
    Pools& p = ThePools();
    std::lock_guard lock(p.mutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free[c];
    p.free[c] = b;
}

#endif

}  // namespace ws::detail
