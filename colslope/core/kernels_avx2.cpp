// The colslope passes compiled for AVX2, for processors that have it
// (flags from the file name's suffix; see cmake/numeric_flags.txt).
#include "kernel_unit.h"

extern const KernelVariant AVX2_KERNELS = unitKernelVariant("avx2");
