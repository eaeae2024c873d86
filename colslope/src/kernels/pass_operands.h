// What the two passes multiply: their operands, where each result goes, and
// what a pass does once its sums are complete. Every level after this one
// (packing.h, micro_tile.h, column_blocks.h, work_units.h, passes.h,
// sweep.h) works on a Pass, one of the two below.
// Included only inside a kernel unit's anonymous namespace, after
// simd_vector.h and tile_shapes.h (see kernel_unit.h).
//
// Both passes are a product Out(rows x columns) = X(rows x depth) * Y(depth x
// columns), Out and X column-major with leading dimension `rows`:
//   residual: Out = R, X = C, Y(k,i) = A(k,i), then R = Out - B;
//   gradient: Out = S, X = R, Y(l,k) = t(k,l) = A(k,l)*w(l).
// Every element of Out is one running sum over the depth index ascending,
// from +0.0, acc = acc + X(j,d)*Y(d,p) with the product rounded before the add.
// A register tile holds that sum for TILE_ROWS consecutive rows (one vector
// per TILE_ROWS/TILE_VECTORS of them, loaded from a column of X) and up to
// TILE_WIDTH columns (Y(d,p) broadcast). Long sums are cut into stretches of
// DEPTH_BLOCK terms; between stretches the partial sum waits in Out, which
// holds it exactly. Vector width and blocking therefore change no bits.

// Residual pass: R = C*A - B, then the column weights.
// A sweep may run it on one block of columns at a time (out, a, b and
// weights then start at the block).
struct ResidualPass {
  static constexpr bool SUBTRACTS = true;
  static constexpr bool continues = false;
  double* out;      // the residual
  const double* x;  // C
  const double* a;
  const double* b;
  double* weights;
  int64_t rows;  // m, also the leading dimension of every array
  int64_t depth;
  int64_t columns;

  double broadcastValue(int64_t d, int64_t col) const { return a[d + rows * col]; }
  const double* subtrahend() const { return b; }

  // Each column's sum of squares is one chain of dependent additions; four
  // columns run side by side so that their chains overlap.
  void finishColumns(int64_t i0, int64_t i1) const {
    constexpr int CHAINS = 4;
    const int64_t m = rows;
    int64_t i = i0;
    for (; i + CHAINS <= i1; i += CHAINS) {
      const double* r = out + m * i;
      double ss[CHAINS] = {};
      for (int64_t j = 0; j < m; ++j) {
        UNROLL_FULLY
        for (int q = 0; q < CHAINS; ++q) ss[q] = ss[q] + r[j + m * q] * r[j + m * q];
      }
      UNROLL_FULLY
      for (int q = 0; q < CHAINS; ++q) weights[i + q] = 1.0 / sqrt(ss[q]);
    }
    for (; i < i1; ++i) {
      const double* r = out + m * i;
      double ss = 0.0;
      for (int64_t j = 0; j < m; ++j) ss = ss + r[j] * r[j];
      weights[i] = 1.0 / sqrt(ss);
    }
  }
};

// Gradient pass: S = R * T' with T(k,l) = A(k,l)*w(l), each factor rounded
// once as the sum uses it (R(i,l)*t and t*R(i,l) are the same double).
//
// A sweep may run it on one stretch of terms l at a time (x, a and weights
// then start at the stretch): `continues` says the sums go on from S.
struct GradientPass {
  static constexpr bool SUBTRACTS = false;
  double* out;      // S
  const double* x;  // the residual
  const double* a;
  const double* weights;
  int64_t rows;  // m
  int64_t depth;  // n, or the stretch's length
  int64_t columns;  // m
  bool continues;

  double broadcastValue(int64_t d, int64_t col) const { return a[col + rows * d] * weights[d]; }
  const double* subtrahend() const { return nullptr; }
  void finishColumns(int64_t, int64_t) const {}
};

inline int64_t minLength(int64_t x, int64_t y) { return x < y ? x : y; }
