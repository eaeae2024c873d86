// Pass 2: gradient S(i,k) = sum over l ascending of (A(k,l)*w(l))*R(i,l).
//
// Every element is one running sum from +0.0; each term first rounds
// t = A(k,l)*w(l), then t*R(i,l), then adds. A register tile holds the sums of
// TILE_VECTORS*VECTOR_WIDTH consecutive k (a column of A is contiguous, so t
// comes one vector at a time) for up to TILE_WIDTH rows i (R(i,l) broadcast;
// consecutive i are adjacent within a residual column). Long sums are cut into
// stretches of DEPTH_BLOCK terms; between stretches the partial sums wait in S.
#include <utility>

#include "colslope_kernels.h"
#include "work_blocks.h"

namespace {

struct GradientBlock {
  const double* residual;
  const double* weights;
  double* s;
  const double* a;
  int64_t m;
  int64_t n;
};

// One register tile: NI rows of S from rowStart and the RV*VECTOR_WIDTH
// columns k from colStart, terms l0 .. l1-1. Columns below keepFrom belong to
// the previous tile (the last tile is shifted back to stay inside the matrix)
// and are left untouched.
template <int RV, int NI>
void gradientTile(const GradientBlock& blk, int64_t rowStart, int64_t colStart, int64_t l0,
                  int64_t l1, int keepFrom) {
  constexpr int TILE_COLS = RV * VECTOR_WIDTH;
  const int64_t m = blk.m;
  const bool first = l0 == 0;
  double* sTile = blk.s + rowStart + m * colStart;
  const double* aRows = blk.a + colStart;
  const double* rRows = blk.residual + rowStart;

  // acc[row][v] lane q is S(rowStart + row, colStart + v*VECTOR_WIDTH + q).
  DoubleVector acc[NI][RV];
  for (int row = 0; row < NI; ++row) {
    for (int v = 0; v < RV; ++v) {
      if (first) {
        acc[row][v] = vectorZero();
      } else {
        double lanes[VECTOR_WIDTH];
        for (int q = 0; q < VECTOR_WIDTH; ++q) lanes[q] = sTile[row + m * (v * VECTOR_WIDTH + q)];
        acc[row][v] = vectorLoad(lanes);
      }
    }
  }

  for (int64_t l = l0; l < l1; ++l) {
    const DoubleVector wl = vectorBroadcast(blk.weights[l]);
    DoubleVector t[RV];
    for (int v = 0; v < RV; ++v) t[v] = vectorLoad(aRows + m * l + v * VECTOR_WIDTH) * wl;
    const double* rCol = rRows + m * l;
    for (int row = 0; row < NI; ++row) {
      const DoubleVector rv = vectorBroadcast(rCol[row]);
      for (int v = 0; v < RV; ++v) acc[row][v] = acc[row][v] + t[v] * rv;
    }
  }

  for (int row = 0; row < NI; ++row) {
    double lanes[TILE_COLS];
    for (int v = 0; v < RV; ++v) vectorStore(lanes + v * VECTOR_WIDTH, acc[row][v]);
    for (int col = keepFrom; col < TILE_COLS; ++col) sTile[row + m * col] = lanes[col];
  }
}

using GradientTileFunction = void (*)(const GradientBlock&, int64_t, int64_t, int64_t, int64_t,
                                      int);

template <int RV, int... NI>
constexpr GradientTileFunction gradientTileTable[] = {gradientTile<RV, NI + 1>...};

template <int RV, int... NI>
constexpr const GradientTileFunction* gradientTiles(std::integer_sequence<int, NI...>) {
  return gradientTileTable<RV, NI...>;
}

// Rows i0 .. i1-1 of S when a column of A is shorter than one vector.
void gradientRowsScalar(const GradientBlock& blk, int64_t i0, int64_t i1) {
  const int64_t m = blk.m;
  for (int64_t i = i0; i < i1; ++i) {
    for (int64_t k = 0; k < m; ++k) {
      double sum = 0.0;
      for (int64_t l = 0; l < blk.n; ++l) {
        const double t = blk.a[k + m * l] * blk.weights[l];
        sum = sum + t * blk.residual[i + m * l];
      }
      blk.s[i + m * k] = sum;
    }
  }
}

template <int RV>
void gradientRowsTiled(const GradientBlock& blk, int64_t i0, int64_t i1) {
  constexpr int TILE_COLS = RV * VECTOR_WIDTH;
  const GradientTileFunction* tiles =
      gradientTiles<RV>(std::make_integer_sequence<int, TILE_WIDTH>{});
  const int64_t m = blk.m;
  for (int64_t l0 = 0; l0 < blk.n; l0 += DEPTH_BLOCK) {
    const int64_t l1 = minLength(blk.n, l0 + DEPTH_BLOCK);
    for (int64_t k0 = 0; k0 < m; k0 += TILE_COLS) {
      int64_t colStart = k0;
      int keepFrom = 0;
      if (k0 + TILE_COLS > m) {
        colStart = m - TILE_COLS;
        keepFrom = static_cast<int>(k0 - colStart);
      }
      for (int64_t row = i0; row < i1; row += TILE_WIDTH) {
        const int64_t height = minLength(TILE_WIDTH, i1 - row);
        tiles[height - 1](blk, row, colStart, l0, l1, keepFrom);
      }
    }
  }
}

void gradientRows(const GradientBlock& blk, int64_t i0, int64_t i1) {
  if (blk.n <= 0) {
    // No terms: every sum stays +0.0.
    for (int64_t k = 0; k < blk.m; ++k)
      for (int64_t i = i0; i < i1; ++i) blk.s[i + blk.m * k] = 0.0;
  } else if (blk.m >= TILE_VECTORS * VECTOR_WIDTH) {
    gradientRowsTiled<TILE_VECTORS>(blk, i0, i1);
  } else if (blk.m >= VECTOR_WIDTH) {
    gradientRowsTiled<1>(blk, i0, i1);
  } else {
    gradientRowsScalar(blk, i0, i1);
  }
}

}  // namespace

void computeGradient(const double* residual, const double* weights, double* s, int64_t m,
                     int64_t n, const double* a) {
  if (m <= 0) return;
  const GradientBlock blk{residual, weights, s, a, m, n < 0 ? 0 : n};
  const int64_t blockLength = parallelBlockLength(m);
  const int64_t blockCount = (m + blockLength - 1) / blockLength;

#pragma omp parallel for schedule(static)
  for (int64_t block = 0; block < blockCount; ++block) {
    const int64_t i0 = block * blockLength;
    const int64_t i1 = minLength(m, i0 + blockLength);
    gradientRows(blk, i0, i1);
  }
}
