// The body of every kernel unit (kernels_<set>.cpp): the passes compiled with
// that unit's instruction-set flags, level by level as the files below
// follow each other.
//
// Everything here is inside an anonymous namespace, so each unit keeps its own
// copy of every function, including the small inline helpers: shared inline
// code would otherwise be merged by the linker, and a baseline caller could
// end up running the AVX-512 copy. The unit uses no inline function of the
// standard library for the same reason (only C library calls), and defines no
// object that needs code to initialise it: nothing compiled for a wider
// instruction set runs before the processor has been checked.
#pragma once

#include <math.h>
#include <omp.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utility>

#include "kernel_variants.h"

namespace colslope {
namespace {

#include "simd_vector.h"
#include "tile_shapes.h"
#include "pass_operands.h"
#include "packing.h"
#include "micro_tile.h"
#include "column_blocks.h"
#include "work_units.h"
#include "passes.h"
#include "sweep.h"

constexpr KernelVariant unitKernelVariant(const char* name) {
  return KernelVariant{name,           PANEL_DOUBLES_PER_THREAD, TILE_ROWS,
                       TILE_WIDTH,     SHARED_PANEL_MIN_ROWS,    SHARED_PANEL_MIN_THREADS,
                       &runResidualPass, &runGradientPass,       &runBothPasses};
}

}  // namespace
}  // namespace colslope
