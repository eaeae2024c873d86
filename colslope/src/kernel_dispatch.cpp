// The choice of kernel variant, the operand panels and the passes' entry
// points, all compiled for the baseline instruction set.
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "colslope_passes.h"
#include "kernel_variants.h"

namespace colslope {

namespace {

// BEST falls into the default branch with BASELINE, so a caller that wants the automatic choice
// must handle BEST before calling this.
const KernelVariant* variantOf(KernelVariantId id) {
  switch (id) {
    case KernelVariantId::AVX512:
      return &AVX512_KERNELS;
    case KernelVariantId::AVX2:
      return &AVX2_KERNELS;
    default:
      return &BASELINE_KERNELS;
  }
}

// The processor's check includes the operating system's support for the
// wider registers (GCC's runtime reads XCR0 as well as CPUID).
bool processorRuns(KernelVariantId id) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // Fills the processor data that the support checks below read; without it, a call made before
  // static constructors have run could see nothing.
  __builtin_cpu_init();
  switch (id) {
    case KernelVariantId::AVX512:
      return __builtin_cpu_supports("avx512f");
    case KernelVariantId::AVX2:
      return __builtin_cpu_supports("avx2");
    default:
      return true;
  }
#else
  return id == KernelVariantId::BASELINE || id == KernelVariantId::BEST;
#endif
}

const KernelVariant* bestVariant() {
  // Tried from widest to narrowest, once per process: the local static is initialised on the first
  // call, even when several threads arrive together.
  static const KernelVariant* const best =
      processorRuns(KernelVariantId::AVX512) ? &AVX512_KERNELS
      : processorRuns(KernelVariantId::AVX2) ? &AVX2_KERNELS
                                              : &BASELINE_KERNELS;
  return best;
}

// Null means that no variant is forced and the automatic choice applies.
std::atomic<const KernelVariant*> forcedVariant{nullptr};

}  // namespace

bool kernelVariantRunnable(KernelVariantId id) { return processorRuns(id); }

bool kernelVariantForce(KernelVariantId id) {
  if (id == KernelVariantId::BEST) {
    forcedVariant.store(nullptr);
    return true;
  }
  // Tested before the store, so a refused id leaves an earlier forced variant in place.
  if (!processorRuns(id)) return false;
  forcedVariant.store(variantOf(id));
  return true;
}

const KernelVariant& currentKernelVariant() {
  // Loaded once, so the null test and the dereference see the same pointer even if another thread
  // changes the choice in between.
  const KernelVariant* forced = forcedVariant.load();
  return forced != nullptr ? *forced : *bestVariant();
}

const char* kernelVariantName() { return currentKernelVariant().name; }

int64_t sharedPanelDoubles(int threads, int64_t m, int64_t n,
                           const KernelVariant& variant) noexcept {
  if (threads < variant.sharedPanelMinThreads || m < variant.sharedPanelMinRows || n <= 0)
    return 0;
  // Both operands of the larger pass, in whole tiles: the residual's sums
  // have m terms and n columns, the gradient's n terms and m columns.
  const auto whole = [](int64_t count, int64_t tile) { return (count + tile - 1) / tile * tile; };
  // Bounds m*m and m*n by a quarter of the range before anything is multiplied, so the sums of two
  // such products below still fit after rounding up to whole tiles. Sizes beyond it get no shared
  // panels.
  if (m > INT64_MAX / 4 / m || n > INT64_MAX / 4 / m) return 0;
  const int64_t rows = whole(m, variant.tileRows);
  const int64_t residualPass = (rows + whole(n, variant.tileWidth)) * m;
  const int64_t gradientPass = (rows + whole(m, variant.tileWidth)) * n;
  // The larger need serves either pass. With 16-row, 12-wide tiles, m = 1000 and n = 5000, the
  // residual needs (1008 + 5004) * 1000 = 6012000 doubles and the gradient (1008 + 1008) * 5000 =
  // 10080000, so 10080000 is returned.
  return residualPass > gradientPass ? residualPass : gradientPass;
}

namespace {

// The last-level cache as the C library reports it (glibc reads CPUID), or
// the second level, or 32 MB where neither is known.
int64_t lastLevelCacheBytes() {
  static const int64_t bytes = [] {
    long size = -1;
#if defined(_SC_LEVEL3_CACHE_SIZE)
    size = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (size <= 0) size = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
    // Catches both -1 and 0, the answers sysconf gives for an unknown size.
    return size > 0 ? static_cast<int64_t>(size) : int64_t{32} << 20;
  }();
  return bytes;
}

}  // namespace

KernelPanels obtainKernelPanels(int threads, int64_t m, int64_t n,
                                PanelSharing sharing) noexcept {
  return obtainKernelPanels(threads, m, n, currentKernelVariant(), sharing);
}

KernelPanels obtainKernelPanels(int threads, int64_t m, int64_t n, const KernelVariant& variant,
                                PanelSharing sharing) noexcept {
  if (threads < 1) threads = 1;
  KernelPanels panels;
  panels.memory = obtainScratch(static_cast<size_t>(variant.panelDoublesPerThread) *
                                static_cast<size_t>(threads));
  // The variant is still null here, so panels that test false must not be passed to the compute
  // functions, which dereference it.
  if (!panels) return panels;
  int64_t sharedDoubles = sharedPanelDoubles(threads, m, n, variant);
  // A 32 MB cache holds 4194304 doubles: a need of exactly that many is still dropped, one more is
  // kept.
  if (sharing == PanelSharing::AUTOMATIC &&
      sharedDoubles <= lastLevelCacheBytes() / static_cast<int64_t>(sizeof(double)))
    sharedDoubles = 0;
  if (sharedDoubles > 0 && static_cast<uint64_t>(sharedDoubles) <= SIZE_MAX)
    panels.shared = obtainScratch(static_cast<size_t>(sharedDoubles));
  // A failed shared allocation is no error: the kernels then see null and 0. The space only
  // borrows both buffers, which must outlive its use.
  panels.space = PanelSpace{panels.memory.get(), variant.panelDoublesPerThread, threads,
                            panels.shared.get(), panels.shared ? sharedDoubles : 0};
  panels.variant = &variant;
  return panels;
}

void computeResidualAndWeights(const KernelPanels& panels, double* residual, double* weights,
                               int64_t m, int64_t n, const double* a, const double* b,
                               const double* c) {
  // Runs the variant recorded when the panels were obtained, since they were sized for it; forcing
  // another variant later does not affect them.
  panels.variant->residualAndWeights(panels.space, residual, weights, m, n, a, b, c);
}

void computeGradient(const KernelPanels& panels, const double* residual, const double* weights,
                     double* s, int64_t m, int64_t n, const double* a) {
  panels.variant->gradient(panels.space, residual, weights, s, m, n, a);
}

void computeBothPasses(const KernelPanels& panels, double* residual, double* weights, double* s,
                       int64_t m, int64_t n, const double* a, const double* b, const double* c) {
  panels.variant->both(panels.space, residual, weights, s, m, n, a, b, c);
}

}  // namespace colslope
