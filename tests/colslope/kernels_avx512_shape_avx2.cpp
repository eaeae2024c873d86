// The kernels with AVX-512's tile shapes and blocking (8-lane vectors, 24-by-8
// tiles), compiled for AVX2: on a processor without AVX-512 this is how the
// test suite runs the code paths of the AVX-512 variant.
#define KERNEL_AVX512_SHAPE_ON_AVX2 1
#include "kernels/kernel_unit.h"

namespace colslope {
extern const KernelVariant AVX512_SHAPE_ON_AVX2_KERNELS =
    unitKernelVariant("avx512 shape on avx2");
}
