// The choice of kernel variant, the operand panels and the two entry points,
// all compiled for the baseline instruction set.
#include <omp.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "colslope_kernels.h"
#include "kernel_variants.h"

namespace {

// Only kernelVariantForce calls this, and it handles BEST beforehand, so the default case serves
// BASELINE.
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
  // Without the GCC builtins nothing can be checked, so the AVX variants count as not runnable and
  // bestVariant ends at the baseline.
  return id == KernelVariantId::BASELINE || id == KernelVariantId::BEST;
#endif
}

// Tries the widest set first, because a processor with AVX-512 also reports AVX2. The static local
// runs the checks once, even when several threads arrive together.
const KernelVariant* bestVariant() {
  static const KernelVariant* const best =
      processorRuns(KernelVariantId::AVX512) ? &AVX512_KERNELS
      : processorRuns(KernelVariantId::AVX2) ? &AVX2_KERNELS
                                              : &BASELINE_KERNELS;
  return best;
}

// Null means the automatic choice.
std::atomic<const KernelVariant*> forcedVariant{nullptr};

const KernelVariant* currentVariant() {
  // A single load, so the pointer tested is the pointer returned even if kernelVariantForce stores
  // in between.
  const KernelVariant* forced = forcedVariant.load();
  return forced != nullptr ? forced : bestVariant();
}

}  // namespace

bool kernelVariantRunnable(KernelVariantId id) { return processorRuns(id); }

bool kernelVariantForce(KernelVariantId id) {
  if (id == KernelVariantId::BEST) {
    forcedVariant.store(nullptr);
    return true;
  }
  if (!processorRuns(id)) return false;
  forcedVariant.store(variantOf(id));
  return true;
}

const char* kernelVariantName() { return currentVariant()->name; }

// The large page of x86-64 Linux; elsewhere the alignment is harmless.
constexpr size_t LARGE_PAGE_BYTES = size_t{2} << 20;
constexpr size_t CACHE_LINE_BYTES = 64;

double* scratchObtain(size_t count) {
  // The division keeps the product below from wrapping: with a 64-bit size_t, 2^61 doubles would
  // give 0 bytes.
  if (count == 0 || count > SIZE_MAX / sizeof(double)) return nullptr;
  const size_t bytes = count * sizeof(double);
  // 262144 doubles are exactly 2 MiB and already count as large.
  const bool large = bytes >= LARGE_PAGE_BYTES;
  void* p = nullptr;
  if (posix_memalign(&p, large ? LARGE_PAGE_BYTES : CACHE_LINE_BYTES, bytes) != 0) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: where large pages are off or none is free, 4 KB pages serve.
  if (large) madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<double*>(p);
}

void scratchRelease(double* scratch) { std::free(scratch); }

// Overwrites *panels without releasing it, so panels that still hold a block must be destroyed
// first. The variant is read once, which keeps the block size and the stored kernels matched.
bool kernelPanelsCreate(KernelPanels* panels) {
  const KernelVariant* variant = currentVariant();
  // The thread count is fixed here; raising the OpenMP limit later does not enlarge the block.
  const int threads = omp_get_max_threads() > 0 ? omp_get_max_threads() : 1;
  double* data = scratchObtain(static_cast<size_t>(variant->panelDoublesPerThread) *
                               static_cast<size_t>(threads));
  *panels = KernelPanels{};
  // *panels is already reset at this point, so destroying it after a failure just frees null.
  if (data == nullptr) return false;
  *panels = KernelPanels{data, variant->panelDoublesPerThread, threads, variant};
  return true;
}

// The reset makes a second call harmless, but it also clears the variant, so the panels cannot be
// passed to a pass again.
void kernelPanelsDestroy(KernelPanels* panels) {
  scratchRelease(panels->data);
  *panels = KernelPanels{};
}

void computeResidualAndWeights(const KernelPanels& panels, double* residual, double* weights,
                               int64_t m, int64_t n, const double* a, const double* b,
                               const double* c) {
  // Dispatches through the panels' own variant, not currentVariant(), because the block was sized
  // for it. Needs a successful kernelPanelsCreate, as variant is null otherwise.
  panels.variant->residualAndWeights(panels, residual, weights, m, n, a, b, c);
}

void computeGradient(const KernelPanels& panels, const double* residual, const double* weights,
                     double* s, int64_t m, int64_t n, const double* a) {
  panels.variant->gradient(panels, residual, weights, s, m, n, a);
}

void computeColslope(const KernelPanels& panels, double* residual, double* weights, double* s,
                     int64_t m, int64_t n, const double* a, const double* b, const double* c) {
  panels.variant->both(panels, residual, weights, s, m, n, a, b, c);
}
