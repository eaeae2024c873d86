// The colslope passes compiled for AVX2, for processors that have it (the
// unit's flags: colslope/CMakeLists.txt names it a kernel unit for avx2).
#include "kernels/kernel_unit.h"

namespace colslope {
extern const KernelVariant AVX2_KERNELS = unitKernelVariant("avx2");
}
