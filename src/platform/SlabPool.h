#pragma once
// Memory for components and timed routines: blocks of one size come from one pool of slabs,
// so what is made together (a scene's components, a wave's routines) sits together in memory
// and the frame's walk over them stays in the caches instead of hopping across the heap.
// Freed blocks are reused for the next of their size; the slabs stay for the run. Under the
// address and thread sanitizers every block is a plain heap block, so they still see each one.
#include <cstddef>

namespace ws::detail {

// A block of `size` bytes, aligned as a type of that size can need (at most 16).
void* PoolAllocate(std::size_t size);
void PoolFree(void* block, std::size_t size) noexcept;

}  // namespace ws::detail
