// The colslope passes compiled for AVX-512 (AVX512F), for processors that have it
// (flags from the file name's suffix; see cmake/numeric_flags.txt).
#include "kernel_unit.h"

extern const KernelVariant AVX512_KERNELS = unitKernelVariant("avx512");
