// Checks of argument layout that both gateways make: the cores read host
// arrays in place as plain column-major real doubles.
#pragma once

#include "mex.h"

namespace gateway {

// The first way an argument is not a real, full, two-dimensional double
// matrix, in the order tested.
enum class MatrixFault { NONE, NOT_DOUBLE, COMPLEX, SPARSE, NOT_TWO_DIMENSIONAL };

MatrixFault realDoubleMatrixFault(const mxArray* argument) noexcept;

inline bool isRealDoubleMatrix(const mxArray* argument) noexcept {
  return realDoubleMatrixFault(argument) == MatrixFault::NONE;
}

}  // namespace gateway
