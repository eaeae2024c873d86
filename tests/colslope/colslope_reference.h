// Plain one-element-at-a-time evaluation of both passes, the yardstick the
// blocked kernels are compared with bit for bit.
#pragma once

#include <cstdint>
#include <vector>

struct ColslopeResult {
  std::vector<double> residual;  // m*n
  std::vector<double> weights;   // n
  std::vector<double> s;         // m*m
};

enum class Rounding {
  SEPARATE,  // every product rounded before it is added
  FUSED,     // every multiply-add fused into one rounding (what must not happen)
};

ColslopeResult referenceColslope(int64_t m, int64_t n, const double* c, const double* a,
                                 const double* b, Rounding rounding = Rounding::SEPARATE);
