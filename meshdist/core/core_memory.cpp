/*
 * Guards malloc and realloc with an overflow test and a shared countdown that can refuse requests,
 * so both kinds of failure come back as null.
 */
#include "core_memory.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int64_t> allocationsBeforeFailure{-1};

// -1: never fail; n >= 0: n more allocations succeed, then all fail.
bool allocationRefused() {
  int64_t remaining = allocationsBeforeFailure.load(std::memory_order_relaxed);
  while (remaining > 0 &&
         !allocationsBeforeFailure.compare_exchange_weak(remaining, remaining - 1,
                                                          std::memory_order_relaxed)) {
  }
  // After a successful exchange remaining still holds the old count: from 2, calls see 2, 1 and 0,
  // and the third is refused, leaving 0 for later calls.
  return remaining == 0;
}

bool productOverflows(size_t count, size_t size) { return size != 0 && count > SIZE_MAX / size; }

}  // namespace

void* coreAllocate(size_t count, size_t size) {
  if (productOverflows(count, size) || allocationRefused()) return nullptr;
  size_t bytes = count * size;
  // malloc(0) may return null, which callers would take for failure.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* coreReallocate(void* block, size_t count, size_t size) {
  if (productOverflows(count, size) || allocationRefused()) return nullptr;
  size_t bytes = count * size;
  // A size of 0 could make realloc free the block.
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void coreRelease(void* block) { std::free(block); }

void coreFailAllocationsAfter(int64_t successes) {
  allocationsBeforeFailure.store(successes, std::memory_order_relaxed);
}
