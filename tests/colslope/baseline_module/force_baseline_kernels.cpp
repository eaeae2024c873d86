// Linked into a test build of the colslope module (mex-baseline/colslope.mex):
// when the module is loaded it makes every call run the baseline kernels,
// whatever the processor offers.
#include "kernel_variants.h"

namespace {
const bool BASELINE_FORCED = kernelVariantForce(KernelVariantId::BASELINE);
}
