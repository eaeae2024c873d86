#include "scratch.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace colslope {

namespace {
// The large page of x86-64 Linux; elsewhere the alignment is harmless.
constexpr size_t LARGE_PAGE_BYTES = size_t{2} << 20;
constexpr size_t CACHE_LINE_BYTES = 64;
}  // namespace

void ScratchRelease::operator()(double* scratch) const noexcept { std::free(scratch); }

ScratchArray obtainScratch(size_t count) noexcept {
  if (count == 0 || count > SIZE_MAX / sizeof(double)) return nullptr;
  const size_t bytes = count * sizeof(double);
  const bool large = bytes >= LARGE_PAGE_BYTES;
  void* p = nullptr;
  if (posix_memalign(&p, large ? LARGE_PAGE_BYTES : CACHE_LINE_BYTES, bytes) != 0) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: where large pages are off or none is free, 4 KB pages serve.
  if (large) madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return ScratchArray(static_cast<double*>(p));
}

}  // namespace colslope
