// Allocation for the distance core. Every block goes through these functions
// so that running out of memory is an ordinary result (a null pointer) and
// never an exception. Test builds (MESHDIST_INSTRUMENTED) put a size header
// in front of every block and can refuse allocations on request
// (allocation_testing.h); release builds call malloc and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace meshdist {

// Null when the block cannot be obtained (or `count * size` overflows).
void* coreAllocate(size_t count, size_t size) noexcept;

// Grows or shrinks a block; null (the old block untouched) on failure.
void* coreReallocate(void* block, size_t count, size_t size) noexcept;

void coreRelease(void* block) noexcept;

}  // namespace meshdist
