// Pass 1: residual R = C*A - B and column weights w(i) = 1/||R(:,i)||.
//
// Each residual element is one running sum over k ascending, started at +0.0,
// acc = acc + C(j,k)*A(k,i) with the product rounded before the add. A register
// tile holds that sum for TILE_VECTORS*VECTOR_WIDTH consecutive rows j (one
// column of C is contiguous) and up to TILE_WIDTH columns i (A(k,i) broadcast).
// Long sums are cut into stretches of DEPTH_BLOCK terms; between stretches the
// partial sum waits in the residual array, which holds it exactly.
#include <cmath>
#include <utility>

#include "colslope_kernels.h"
#include "work_blocks.h"

namespace {

struct ResidualBlock {
  double* residual;
  const double* a;
  const double* b;
  const double* c;
  int64_t m;
};

// One register tile: rows rowStart .. rowStart + RV*VECTOR_WIDTH - 1 and NC
// columns from colStart, summation terms k0 .. k1-1. Rows below keepFrom
// belong to the previous tile (the last tile is shifted up to stay inside the
// matrix) and are left untouched.
template <int RV, int NC>
void residualTile(const ResidualBlock& blk, int64_t rowStart, int64_t colStart, int64_t k0,
                  int64_t k1, int keepFrom) {
  const int64_t m = blk.m;
  const bool first = k0 == 0;
  const bool last = k1 == m;
  double* rTile = blk.residual + rowStart + m * colStart;
  const double* aCols = blk.a + m * colStart;
  const double* cRows = blk.c + rowStart;

  DoubleVector acc[NC][RV];
  for (int col = 0; col < NC; ++col)
    for (int v = 0; v < RV; ++v)
      acc[col][v] = first ? vectorZero() : vectorLoad(rTile + m * col + v * VECTOR_WIDTH);

  for (int64_t k = k0; k < k1; ++k) {
    const double* cCol = cRows + m * k;
    DoubleVector cv[RV];
    for (int v = 0; v < RV; ++v) cv[v] = vectorLoad(cCol + v * VECTOR_WIDTH);
    for (int col = 0; col < NC; ++col) {
      const DoubleVector av = vectorBroadcast(aCols[k + m * col]);
      for (int v = 0; v < RV; ++v) acc[col][v] = acc[col][v] + cv[v] * av;
    }
  }

  if (last) {
    const double* bTile = blk.b + rowStart + m * colStart;
    for (int col = 0; col < NC; ++col)
      for (int v = 0; v < RV; ++v)
        acc[col][v] = acc[col][v] - vectorLoad(bTile + m * col + v * VECTOR_WIDTH);
  }

  if (keepFrom == 0) {
    for (int col = 0; col < NC; ++col)
      for (int v = 0; v < RV; ++v) vectorStore(rTile + m * col + v * VECTOR_WIDTH, acc[col][v]);
  } else {
    for (int col = 0; col < NC; ++col) {
      double lanes[RV * VECTOR_WIDTH];
      for (int v = 0; v < RV; ++v) vectorStore(lanes + v * VECTOR_WIDTH, acc[col][v]);
      for (int row = keepFrom; row < RV * VECTOR_WIDTH; ++row) rTile[row + m * col] = lanes[row];
    }
  }
}

using ResidualTileFunction = void (*)(const ResidualBlock&, int64_t, int64_t, int64_t, int64_t,
                                      int);

template <int RV, int... NC>
constexpr ResidualTileFunction residualTileTable[] = {residualTile<RV, NC + 1>...};

template <int RV, int... NC>
constexpr const ResidualTileFunction* residualTiles(std::integer_sequence<int, NC...>) {
  return residualTileTable<RV, NC...>;
}

// Residual of columns i0 .. i1-1 when a column is shorter than one vector.
void residualColumnsScalar(const ResidualBlock& blk, int64_t i0, int64_t i1) {
  const int64_t m = blk.m;
  for (int64_t i = i0; i < i1; ++i) {
    for (int64_t j = 0; j < m; ++j) {
      double acc = 0.0;
      for (int64_t k = 0; k < m; ++k) acc = acc + blk.c[j + m * k] * blk.a[k + m * i];
      blk.residual[j + m * i] = acc - blk.b[j + m * i];
    }
  }
}

template <int RV>
void residualColumnsTiled(const ResidualBlock& blk, int64_t i0, int64_t i1) {
  constexpr int TILE_ROWS = RV * VECTOR_WIDTH;
  const ResidualTileFunction* tiles =
      residualTiles<RV>(std::make_integer_sequence<int, TILE_WIDTH>{});
  const int64_t m = blk.m;
  for (int64_t k0 = 0; k0 < m; k0 += DEPTH_BLOCK) {
    const int64_t k1 = minLength(m, k0 + DEPTH_BLOCK);
    for (int64_t j0 = 0; j0 < m; j0 += TILE_ROWS) {
      int64_t rowStart = j0;
      int keepFrom = 0;
      if (j0 + TILE_ROWS > m) {
        rowStart = m - TILE_ROWS;
        keepFrom = static_cast<int>(j0 - rowStart);
      }
      for (int64_t col = i0; col < i1; col += TILE_WIDTH) {
        const int64_t width = minLength(TILE_WIDTH, i1 - col);
        tiles[width - 1](blk, rowStart, col, k0, k1, keepFrom);
      }
    }
  }
}

void residualColumns(const ResidualBlock& blk, int64_t i0, int64_t i1) {
  if (blk.m >= TILE_VECTORS * VECTOR_WIDTH)
    residualColumnsTiled<TILE_VECTORS>(blk, i0, i1);
  else if (blk.m >= VECTOR_WIDTH)
    residualColumnsTiled<1>(blk, i0, i1);
  else
    residualColumnsScalar(blk, i0, i1);
}

void weightColumns(const ResidualBlock& blk, double* weights, int64_t i0, int64_t i1) {
  const int64_t m = blk.m;
  for (int64_t i = i0; i < i1; ++i) {
    const double* r = blk.residual + m * i;
    double ss = 0.0;
    for (int64_t j = 0; j < m; ++j) ss = ss + r[j] * r[j];
    weights[i] = 1.0 / std::sqrt(ss);
  }
}

}  // namespace

void computeResidualAndWeights(double* residual, double* weights, int64_t m, int64_t n,
                               const double* a, const double* b, const double* c) {
  if (n <= 0) return;
  const ResidualBlock blk{residual, a, b, c, m < 0 ? 0 : m};
  const int64_t blockLength = parallelBlockLength(n);
  const int64_t blockCount = (n + blockLength - 1) / blockLength;

#pragma omp parallel for schedule(static)
  for (int64_t block = 0; block < blockCount; ++block) {
    const int64_t i0 = block * blockLength;
    const int64_t i1 = minLength(n, i0 + blockLength);
    residualColumns(blk, i0, i1);
    weightColumns(blk, weights, i0, i1);
  }
}
