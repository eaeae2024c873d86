/*
 * Forms the residual C*A - B column by column, weights each column by one over its Euclidean norm,
 * then sums residual times weighted A transposed into s. The second pass needs every weight from
 * the first. Matrices are column-major.
 */
#include "colslope_reference.h"

#include <cmath>

namespace {

// volatile forces the product to be rounded to a double on its own.
double multiplyAdd(double acc, double x, double y, Rounding rounding) {
  if (rounding == Rounding::FUSED) return std::fma(x, y, acc);
  volatile double product = x * y;
  volatile double sum = acc + product;
  return sum;
}

}  // namespace

ColslopeResult referenceColslope(int64_t m, int64_t n, const double* c, const double* a,
                                 const double* b, Rounding rounding) {
  ColslopeResult out;
  out.residual.assign(static_cast<size_t>(m * n), 0.0);
  out.weights.assign(static_cast<size_t>(n), 0.0);
  out.s.assign(static_cast<size_t>(m * m), 0.0);
  for (int64_t i = 0; i < n; ++i) {
    double ss = 0.0;
    for (int64_t j = 0; j < m; ++j) {
      double acc = 0.0;
      for (int64_t k = 0; k < m; ++k) acc = multiplyAdd(acc, c[j + m * k], a[k + m * i], rounding);
      volatile double r = acc - b[j + m * i];
      out.residual[j + m * i] = r;
      ss = multiplyAdd(ss, r, r, rounding);
    }
    volatile double root = std::sqrt(ss);
    // Residual (3, 4) gives 1/5; an all-zero column gives infinity, which turns every entry of s
    // into not-a-number.
    out.weights[i] = 1.0 / root;
  }
  for (int64_t i = 0; i < m; ++i) {
    for (int64_t k = 0; k < m; ++k) {
      double sum = 0.0;
      for (int64_t l = 0; l < n; ++l) {
        // The weight goes into a, rounded, before the residual: another grouping could change the
        // last bits.
        volatile double t = a[k + m * l] * out.weights[l];
        sum = multiplyAdd(sum, t, out.residual[i + m * l], rounding);
      }
      out.s[i + m * k] = sum;
    }
  }
  return out;
}
