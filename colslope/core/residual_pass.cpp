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
// columns from colStart, over the depth terms packed in cPanel (depth rows of
// RV*VECTOR_WIDTH values of C) and aPanel (depth rows of TILE_WIDTH values of
// A). Rows below keepFrom belong to the previous tile (the last tile is
// shifted up to stay inside the matrix) and are left untouched.
template <int RV, int NC>
void residualTile(const ResidualBlock& blk, const double* cPanel, const double* aPanel,
                  int64_t depth, int64_t rowStart, int64_t colStart, bool first, bool last,
                  int keepFrom) {
  constexpr int TILE_ROWS = RV * VECTOR_WIDTH;
  const int64_t m = blk.m;
  double* rTile = blk.residual + rowStart + m * colStart;

  DoubleVector acc[NC][RV];
  UNROLL_FULLY
  for (int col = 0; col < NC; ++col)
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v)
      acc[col][v] = first ? vectorZero() : vectorLoad(rTile + m * col + v * VECTOR_WIDTH);

  for (int64_t k = 0; k < depth; ++k) {
    const double* cRow = cPanel + TILE_ROWS * k;
    const double* aRow = aPanel + TILE_WIDTH * k;
    DoubleVector cv[RV];
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v) cv[v] = vectorLoad(cRow + v * VECTOR_WIDTH);
    UNROLL_FULLY
    for (int col = 0; col < NC; ++col) {
      const DoubleVector av = vectorBroadcast(aRow[col]);
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v) acc[col][v] = acc[col][v] + cv[v] * av;
    }
  }

  if (last) {
    const double* bTile = blk.b + rowStart + m * colStart;
    UNROLL_FULLY
    for (int col = 0; col < NC; ++col)
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v)
        acc[col][v] = acc[col][v] - vectorLoad(bTile + m * col + v * VECTOR_WIDTH);
  }

  if (keepFrom == 0) {
    UNROLL_FULLY
    for (int col = 0; col < NC; ++col)
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v) vectorStore(rTile + m * col + v * VECTOR_WIDTH, acc[col][v]);
  } else {
    UNROLL_FULLY
    for (int col = 0; col < NC; ++col) {
      double lanes[TILE_ROWS];
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v) vectorStore(lanes + v * VECTOR_WIDTH, acc[col][v]);
      for (int row = keepFrom; row < TILE_ROWS; ++row) rTile[row + m * col] = lanes[row];
    }
  }
}

using ResidualTileFunction = void (*)(const ResidualBlock&, const double*, const double*, int64_t,
                                      int64_t, int64_t, bool, bool, int);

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

// Columns i0 .. i1-1 (at most MAX_PARALLEL_BLOCK of them). The operands of
// each stretch of the sums are copied into small contiguous panels first, so
// that the tiles read them at unit stride whatever the leading dimension.
template <int RV>
void residualColumnsTiled(const ResidualBlock& blk, int64_t i0, int64_t i1) {
  constexpr int TILE_ROWS = RV * VECTOR_WIDTH;
  const ResidualTileFunction* tiles =
      residualTiles<RV>(std::make_integer_sequence<int, TILE_WIDTH>{});
  const int64_t m = blk.m;
  const int64_t tileCount = (i1 - i0 + TILE_WIDTH - 1) / TILE_WIDTH;
  alignas(64) double aPanels[MAX_BLOCK_TILES * DEPTH_BLOCK * TILE_WIDTH];
  alignas(64) double cPanels[PANEL_TILES * DEPTH_BLOCK * TILE_ROWS];

  for (int64_t k0 = 0; k0 < m; k0 += DEPTH_BLOCK) {
    const int64_t k1 = minLength(m, k0 + DEPTH_BLOCK);
    const int64_t depth = k1 - k0;
    for (int64_t t = 0; t < tileCount; ++t) {
      double* panel = aPanels + t * DEPTH_BLOCK * TILE_WIDTH;
      const int64_t colStart = i0 + t * TILE_WIDTH;
      const int64_t width = minLength(TILE_WIDTH, i1 - colStart);
      for (int64_t col = 0; col < width; ++col) {
        const double* aCol = blk.a + k0 + m * (colStart + col);
        for (int64_t k = 0; k < depth; ++k) panel[TILE_WIDTH * k + col] = aCol[k];
      }
    }
    // Rows in groups of PANEL_TILES tiles: one group's stretch of C is
    // copied column by column, long contiguous runs.
    for (int64_t g0 = 0; g0 < m; g0 += PANEL_TILES * TILE_ROWS) {
      const int64_t g1 = minLength(m, g0 + PANEL_TILES * TILE_ROWS);
      int64_t rowStarts[PANEL_TILES];
      int keepFroms[PANEL_TILES];
      const int groupTiles = tileGroupStarts(g0, g1, TILE_ROWS, m, rowStarts, keepFroms);
      for (int64_t k = 0; k < depth; ++k) {
        const double* cCol = blk.c + m * (k0 + k);
        // Every column is a new page, which the hardware prefetcher does not
        // follow; ask for the group's part of a later column ahead of time.
        if (k + PREFETCH_DISTANCE < depth)
          for (int64_t j = g0; j < g1; j += CACHE_LINE_DOUBLES)
            prefetchLine(cCol + m * PREFETCH_DISTANCE + j);
        for (int t = 0; t < groupTiles; ++t) {
          double* panelRow = cPanels + (t * DEPTH_BLOCK + k) * TILE_ROWS;
          UNROLL_FULLY
          for (int v = 0; v < RV; ++v)
            vectorStore(panelRow + v * VECTOR_WIDTH, vectorLoad(cCol + rowStarts[t] + v * VECTOR_WIDTH));
        }
      }
      // The broadcast operand's panel of one tile stays in the first-level
      // cache while the group's C panels stream past it from the second.
      for (int64_t at = 0; at < tileCount; ++at) {
        const int64_t colStart = i0 + at * TILE_WIDTH;
        const int64_t width = minLength(TILE_WIDTH, i1 - colStart);
        const double* aPanel = aPanels + at * DEPTH_BLOCK * TILE_WIDTH;
        for (int t = 0; t < groupTiles; ++t)
          tiles[width - 1](blk, cPanels + t * DEPTH_BLOCK * TILE_ROWS, aPanel, depth, rowStarts[t],
                           colStart, k0 == 0, k1 == m, keepFroms[t]);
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

// Each column's sum of squares is one chain of dependent additions; four
// columns run side by side so that their chains overlap.
void weightColumns(const ResidualBlock& blk, double* weights, int64_t i0, int64_t i1) {
  constexpr int CHAINS = 4;
  const int64_t m = blk.m;
  int64_t i = i0;
  for (; i + CHAINS <= i1; i += CHAINS) {
    const double* r = blk.residual + m * i;
    double ss[CHAINS] = {};
    for (int64_t j = 0; j < m; ++j) {
      UNROLL_FULLY
      for (int q = 0; q < CHAINS; ++q) ss[q] = ss[q] + r[j + m * q] * r[j + m * q];
    }
    UNROLL_FULLY
    for (int q = 0; q < CHAINS; ++q) weights[i + q] = 1.0 / std::sqrt(ss[q]);
  }
  for (; i < i1; ++i) {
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
