// The peak rate of separate vector multiplications and additions on one core
// of the running processor, the ceiling of the colslope kernels (which may
// not fuse them).
#pragma once

// GFLOP/s of independent multiply and add chains (each operation on every
// lane counted as one flop) at the widest vector width the processor runs,
// fastest of `repetitions` timed loops; `width` receives the lanes per vector.
double measureMultiplyAddPeak(int repetitions, int* width);
