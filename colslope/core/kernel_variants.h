// The compiled variants of the colslope kernels, one per instruction set, and
// the choice among them.
//
// Each variant lives in its own unit (kernels_<set>.cpp, compiled with that
// set's flags) and exports only its table below, constant-initialised data:
// nothing in such a unit runs before the choice has checked the processor.
// This header is shared by units of different instruction sets, so it holds
// declarations only, no inline code the linker could take from the wrong unit.
#pragma once

#include <cstdint>

struct KernelPanels;

using ResidualPassFunction = void (*)(const KernelPanels& panels, double* residual,
                                      double* weights, int64_t m, int64_t n, const double* a,
                                      const double* b, const double* c);
using GradientPassFunction = void (*)(const KernelPanels& panels, const double* residual,
                                      const double* weights, double* s, int64_t m, int64_t n,
                                      const double* a);
using ColslopeFunction = void (*)(const KernelPanels& panels, double* residual, double* weights,
                                  double* s, int64_t m, int64_t n, const double* a,
                                  const double* b, const double* c);

struct KernelVariant {
  const char* name;
  int64_t panelDoublesPerThread;
  ResidualPassFunction residualAndWeights;
  GradientPassFunction gradient;
  ColslopeFunction both;
};

extern const KernelVariant BASELINE_KERNELS;
extern const KernelVariant AVX2_KERNELS;
extern const KernelVariant AVX512_KERNELS;

enum class KernelVariantId { BEST, BASELINE, AVX2, AVX512 };

// Whether the running processor (and its operating system) can run a variant.
bool kernelVariantRunnable(KernelVariantId id);

// Test hook: makes panels created from now on use the given variant (BEST
// restores the automatic choice). Returns false, changing nothing, for a
// variant the processor cannot run.
bool kernelVariantForce(KernelVariantId id);

// Name of the variant that panels created now would use.
const char* kernelVariantName();
