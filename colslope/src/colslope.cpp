// computeColslope: everything one call needs, obtained here and released on
// every return by its owners (panels, then residual, then weights).
#include "colslope/colslope.h"

#include <omp.h>

#include <cstddef>
#include <cstdint>

#include "colslope_passes.h"
#include "scratch.h"
#include "thread_team/thread_team.h"

namespace colslope {

int teamSize(int threadCount) noexcept {
  if (threadCount >= 1) return threadCount;
  const int runtimeDefault = omp_get_max_threads();
  return runtimeDefault >= 1 ? runtimeDefault : 1;
}

Status computeColslope(const double* c, const double* a, const double* b, int64_t m, int64_t n,
                       double* s, int threadCount) noexcept {
  return computeColslope(c, a, b, m, n, s, threadCount, nullptr);
}

Status computeColslope(const double* c, const double* a, const double* b, int64_t m, int64_t n,
                       double* s, int threadCount, Scratch* missing) noexcept {
  Scratch unreported = Scratch::NONE;
  if (missing == nullptr) missing = &unreported;
  *missing = Scratch::NONE;
  if (m < 0) m = 0;
  if (n < 0) n = 0;

  // libgomp ends the process when a team's thread cannot start: ask first.
  const int threads = teamSize(threadCount);
  if (!thread_team::teamCanStart(threads)) return Status::THREADS_UNAVAILABLE;

  const size_t rows = static_cast<size_t>(m);
  const size_t columns = static_cast<size_t>(n);
  ScratchArray weights = obtainScratch(columns);
  if (columns > 0 && !weights) {
    *missing = Scratch::WEIGHTS;
    return Status::OUT_OF_MEMORY;
  }
  const bool residualCountFits = columns == 0 || rows <= SIZE_MAX / columns;
  ScratchArray residual = residualCountFits ? obtainScratch(rows * columns) : nullptr;
  if (rows > 0 && columns > 0 && !residual) {
    *missing = Scratch::RESIDUAL;
    return Status::OUT_OF_MEMORY;
  }
  // A fixed amount per thread, from the heap: a thread's stack may be small.
  const KernelPanels panels = obtainKernelPanels(threads, m, n);
  if (!panels) {
    *missing = Scratch::OPERAND_PANELS;
    return Status::OUT_OF_MEMORY;
  }
  computeBothPasses(panels, residual.get(), weights.get(), s, m, n, a, b, c);
  return Status::OK;
}

}  // namespace colslope
