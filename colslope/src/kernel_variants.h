// The compiled variants of the colslope kernels, one per instruction set, and
// the choice among them.
//
// Each variant lives in its own kernel unit (kernels/kernels_<set>.cpp,
// compiled with that set's flags) and exports only its table below,
// constant-initialised data: nothing in such a unit runs before the choice
// has checked the processor. This header is shared by units of different
// instruction sets, so it holds declarations and plain records only, no
// inline code the linker could take from the wrong unit.
#pragma once

#include <cstdint>

namespace colslope {

// The operand panels a call lends the kernels: doublesPerThread doubles for
// each thread of a team of `threads` (the team size of every parallel region
// the kernels open), sized for the variant that runs, and, for a team, room
// for one pass's two operands packed once for all its threads
// (sharedDoubles, null and 0 where there is none). Owned by KernelPanels
// (colslope_passes.h).
struct PanelSpace {
  double* data;
  int64_t doublesPerThread;
  int threads;
  double* shared;
  int64_t sharedDoubles;
};

using ResidualPassFunction = void (*)(const PanelSpace& panels, double* residual,
                                      double* weights, int64_t m, int64_t n, const double* a,
                                      const double* b, const double* c);
using GradientPassFunction = void (*)(const PanelSpace& panels, const double* residual,
                                      const double* weights, double* s, int64_t m, int64_t n,
                                      const double* a);
using BothPassesFunction = void (*)(const PanelSpace& panels, double* residual, double* weights,
                                    double* s, int64_t m, int64_t n, const double* a,
                                    const double* b, const double* c);

// A kernel unit's one entry: its name, its panel size, the rows and columns
// of its register tile, the rows and team size from which a team shares its
// panels, and its passes.
struct KernelVariant {
  const char* name;
  int64_t panelDoublesPerThread;
  int64_t tileRows;
  int64_t tileWidth;
  int64_t sharedPanelMinRows;
  int sharedPanelMinThreads;
  ResidualPassFunction residualAndWeights;
  GradientPassFunction gradient;
  BothPassesFunction both;
};

extern const KernelVariant BASELINE_KERNELS;
extern const KernelVariant AVX2_KERNELS;
extern const KernelVariant AVX512_KERNELS;

enum class KernelVariantId { BEST, BASELINE, AVX2, AVX512 };

// Whether the running processor (and its operating system) can run a variant.
bool kernelVariantRunnable(KernelVariantId id);

// Test hook: makes panels obtained from now on use the given variant (BEST
// restores the automatic choice). Returns false, changing nothing, for a
// variant the processor cannot run.
bool kernelVariantForce(KernelVariantId id);

// The variant that panels obtained now would use, and its name.
const KernelVariant& currentKernelVariant();
const char* kernelVariantName();

}  // namespace colslope
