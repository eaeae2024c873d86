// The colslope passes compiled for the baseline instruction set (SSE2 on
// x86-64), which every processor runs.
#include "kernels/kernel_unit.h"

namespace colslope {
extern const KernelVariant BASELINE_KERNELS = unitKernelVariant("baseline");
}
