// The colslope passes compiled for AVX-512 (AVX512F), for processors that
// have it (the unit's flags: colslope/CMakeLists.txt names it a kernel unit
// for avx512).
#include "kernels/kernel_unit.h"

namespace colslope {
extern const KernelVariant AVX512_KERNELS = unitKernelVariant("avx512");
}
