#include "memory/core_memory.h"

#include "meshdist/distance_maps.h"

#include <cstdint>
#include <cstdlib>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#ifdef MESHDIST_INSTRUMENTED
#include <atomic>
#include <cstring>

#include "memory/allocation_testing.h"
#endif

namespace meshdist {
namespace {

bool productOverflows(size_t count, size_t size) { return size != 0 && count > SIZE_MAX / size; }

// The build's and the march's large arrays are touched first right after
// they are obtained: asked for as 2 MB pages (where the system grants them
// on request) they fault once per 2 MB instead of once per 4 KB. A hint only.
constexpr size_t LARGE_PAGE_BYTES = size_t{1} << 21;

void* adviseLargePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (block && bytes >= 2 * LARGE_PAGE_BYTES) {
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + LARGE_PAGE_BYTES - 1) & ~(LARGE_PAGE_BYTES - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(LARGE_PAGE_BYTES - 1);
    if (end > begin) static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
  }
#else
  static_cast<void>(bytes);
#endif
  return block;
}

#ifdef MESHDIST_INSTRUMENTED

std::atomic<int64_t> allocationsBeforeFailure{-1};
std::atomic<int64_t> failuresLeft{0};

// -1: never fail; n >= 0: n more allocations succeed, then failuresLeft fail,
// then failures are off again.
bool allocationRefused() {
  int64_t remaining = allocationsBeforeFailure.load(std::memory_order_relaxed);
  while (remaining > 0 &&
         !allocationsBeforeFailure.compare_exchange_weak(remaining, remaining - 1,
                                                          std::memory_order_relaxed)) {
  }
  if (remaining != 0) return false;
  const int64_t left = failuresLeft.fetch_sub(1, std::memory_order_relaxed);
  if (left <= 1) allocationsBeforeFailure.store(-1, std::memory_order_relaxed);
  return left >= 1;
}

// Every block carries its size in front of it, so that what a record says it
// holds can be checked against what was allocated. The header keeps the
// alignment that malloc gives.
constexpr size_t BLOCK_HEADER_BYTES = 16;
std::atomic<int64_t> bytesHeld{0};
std::atomic<int64_t> bytesPeak{0};

void raisePeak() {
  const int64_t held = bytesHeld.load(std::memory_order_relaxed);
  int64_t peak = bytesPeak.load(std::memory_order_relaxed);
  while (held > peak && !bytesPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

unsigned char* headerOf(void* block) { return static_cast<unsigned char*>(block) - BLOCK_HEADER_BYTES; }

size_t blockBytes(void* block) {
  size_t bytes;
  std::memcpy(&bytes, headerOf(block), sizeof bytes);
  return bytes;
}

void* withHeader(void* raw, size_t bytes) {
  if (!raw) return nullptr;
  std::memcpy(raw, &bytes, sizeof bytes);
  bytesHeld.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
  raisePeak();
  return static_cast<unsigned char*>(raw) + BLOCK_HEADER_BYTES;
}

#endif

}  // namespace

#ifdef MESHDIST_INSTRUMENTED

void* coreAllocate(size_t count, size_t size) noexcept {
  if (productOverflows(count, size) || allocationRefused()) return nullptr;
  const size_t bytes = count * size;
  if (bytes > SIZE_MAX - BLOCK_HEADER_BYTES) return nullptr;
  return withHeader(std::malloc(BLOCK_HEADER_BYTES + bytes), bytes);
}

void* coreReallocate(void* block, size_t count, size_t size) noexcept {
  if (!block) return coreAllocate(count, size);
  if (productOverflows(count, size) || allocationRefused()) return nullptr;
  const size_t bytes = count * size;
  if (bytes > SIZE_MAX - BLOCK_HEADER_BYTES) return nullptr;
  const size_t old = blockBytes(block);
  void* raw = std::realloc(headerOf(block), BLOCK_HEADER_BYTES + bytes);
  if (!raw) return nullptr;
  bytesHeld.fetch_sub(static_cast<int64_t>(old), std::memory_order_relaxed);
  return withHeader(raw, bytes);
}

void coreRelease(void* block) noexcept {
  if (!block) return;
  bytesHeld.fetch_sub(static_cast<int64_t>(blockBytes(block)), std::memory_order_relaxed);
  std::free(headerOf(block));
}

void coreFailAllocationsAfter(int64_t successes, int64_t failures) noexcept {
  failuresLeft.store(failures, std::memory_order_relaxed);
  allocationsBeforeFailure.store(successes, std::memory_order_relaxed);
}

size_t coreBytesHeld() noexcept { return static_cast<size_t>(bytesHeld.load(std::memory_order_relaxed)); }

size_t coreBytesPeak() noexcept { return static_cast<size_t>(bytesPeak.load(std::memory_order_relaxed)); }

void coreResetBytesPeak() noexcept { bytesPeak.store(bytesHeld.load(std::memory_order_relaxed), std::memory_order_relaxed); }

#else

// An empty block is still a block (one byte), so that null always means
// that memory ran out.
void* coreAllocate(size_t count, size_t size) noexcept {
  if (productOverflows(count, size)) return nullptr;
  const size_t bytes = count * size;
  return adviseLargePages(std::malloc(bytes != 0 ? bytes : 1), bytes);
}

void* coreReallocate(void* block, size_t count, size_t size) noexcept {
  if (productOverflows(count, size)) return nullptr;
  const size_t bytes = count * size;
  return adviseLargePages(std::realloc(block, bytes != 0 ? bytes : 1), bytes);
}

void coreRelease(void* block) noexcept { std::free(block); }

#endif

void adviseResultPages(void* block, size_t bytes) noexcept { adviseLargePages(block, bytes); }

}  // namespace meshdist
