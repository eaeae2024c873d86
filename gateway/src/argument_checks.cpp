/*
 * Classifies an argument by its first failed test: a complex int32 array, for instance, is
 * NOT_DOUBLE, never COMPLEX.
 */
#include "gateway/argument_checks.h"

namespace gateway {

MatrixFault realDoubleMatrixFault(const mxArray* argument) noexcept {
  if (!mxIsDouble(argument)) return MatrixFault::NOT_DOUBLE;
  if (mxIsComplex(argument)) return MatrixFault::COMPLEX;
  if (mxIsSparse(argument)) return MatrixFault::SPARSE;
  if (mxGetNumberOfDimensions(argument) != 2) return MatrixFault::NOT_TWO_DIMENSIONAL;
  return MatrixFault::NONE;
}

}  // namespace gateway
