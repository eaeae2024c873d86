// The colslope passes compiled for the baseline instruction set (SSE2 on
// x86-64), which every processor runs.
#include "kernel_unit.h"

extern const KernelVariant BASELINE_KERNELS = unitKernelVariant("baseline");
