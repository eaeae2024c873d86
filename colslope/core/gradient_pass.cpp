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
// columns k from colStart, over the terms packed in tPanel (per term l the
// factors t = A(k,l)*w(l) of the tile's columns) and rPanel (per term the
// TILE_WIDTH residual elements R(i,l) of the tile's rows). Columns below
// keepFrom belong to the previous tile (the last tile is shifted back to stay
// inside the matrix) and are left untouched.
template <int RV, int NI>
void gradientTile(const GradientBlock& blk, const double* tPanel, const double* rPanel,
                  int64_t depth, int64_t rowStart, int64_t colStart, bool first, int keepFrom) {
  constexpr int TILE_COLS = RV * VECTOR_WIDTH;
  const int64_t m = blk.m;
  double* sTile = blk.s + rowStart + m * colStart;

  // acc[row][v] lane q is S(rowStart + row, colStart + v*VECTOR_WIDTH + q).
  DoubleVector acc[NI][RV];
  UNROLL_FULLY
  for (int row = 0; row < NI; ++row) {
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v) {
      acc[row][v] = first ? vectorZero() : vectorGather(sTile + row + m * v * VECTOR_WIDTH, m);
    }
  }

  for (int64_t l = 0; l < depth; ++l) {
    const double* tRow = tPanel + TILE_COLS * l;
    const double* rRow = rPanel + TILE_WIDTH * l;
    DoubleVector t[RV];
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v) t[v] = vectorLoad(tRow + v * VECTOR_WIDTH);
    UNROLL_FULLY
    for (int row = 0; row < NI; ++row) {
      const DoubleVector rv = vectorBroadcast(rRow[row]);
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v) acc[row][v] = acc[row][v] + t[v] * rv;
    }
  }

  UNROLL_FULLY
  for (int row = 0; row < NI; ++row) {
    double lanes[TILE_COLS];
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v) vectorStore(lanes + v * VECTOR_WIDTH, acc[row][v]);
    for (int col = keepFrom; col < TILE_COLS; ++col) sTile[row + m * col] = lanes[col];
  }
}

using GradientTileFunction = void (*)(const GradientBlock&, const double*, const double*, int64_t,
                                      int64_t, int64_t, bool, int);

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

// Rows i0 .. i1-1 of S (at most MAX_PARALLEL_BLOCK of them). The operands of
// each stretch of the sums are copied into small contiguous panels first:
// the residual rows of the block once per stretch, and per group of column
// tiles the factors t = A(k,l)*w(l), rounded exactly as the sum uses them.
template <int RV>
void gradientRowsTiled(const GradientBlock& blk, int64_t i0, int64_t i1) {
  constexpr int TILE_COLS = RV * VECTOR_WIDTH;
  const GradientTileFunction* tiles =
      gradientTiles<RV>(std::make_integer_sequence<int, TILE_WIDTH>{});
  const int64_t m = blk.m;
  const int64_t tileCount = (i1 - i0 + TILE_WIDTH - 1) / TILE_WIDTH;
  alignas(64) double rPanels[MAX_BLOCK_TILES * DEPTH_BLOCK * TILE_WIDTH];
  alignas(64) double tPanels[PANEL_TILES * DEPTH_BLOCK * TILE_COLS];

  for (int64_t l0 = 0; l0 < blk.n; l0 += DEPTH_BLOCK) {
    const int64_t l1 = minLength(blk.n, l0 + DEPTH_BLOCK);
    const int64_t depth = l1 - l0;
    for (int64_t t = 0; t < tileCount; ++t) {
      double* panel = rPanels + t * DEPTH_BLOCK * TILE_WIDTH;
      const int64_t rowStart = i0 + t * TILE_WIDTH;
      const int64_t height = minLength(TILE_WIDTH, i1 - rowStart);
      for (int64_t l = 0; l < depth; ++l) {
        const double* rCol = blk.residual + rowStart + m * (l0 + l);
        // Short strided runs: the hardware prefetcher does not keep up.
        if (l + PREFETCH_DISTANCE < depth) {
          prefetchLine(rCol + m * PREFETCH_DISTANCE);
          prefetchLine(rCol + m * PREFETCH_DISTANCE + height - 1);
        }
        for (int64_t row = 0; row < height; ++row) panel[TILE_WIDTH * l + row] = rCol[row];
      }
    }
    // Columns of S in groups of PANEL_TILES tiles: the group's factors are
    // formed from long contiguous runs of each column of A.
    for (int64_t g0 = 0; g0 < m; g0 += PANEL_TILES * TILE_COLS) {
      const int64_t g1 = minLength(m, g0 + PANEL_TILES * TILE_COLS);
      int64_t colStarts[PANEL_TILES];
      int keepFroms[PANEL_TILES];
      const int groupTiles = tileGroupStarts(g0, g1, TILE_COLS, m, colStarts, keepFroms);
      for (int64_t l = 0; l < depth; ++l) {
        const double* aCol = blk.a + m * (l0 + l);
        const DoubleVector wl = vectorBroadcast(blk.weights[l0 + l]);
        // Every column is a new page, which the hardware prefetcher does not
        // follow; ask for the group's part of a later column ahead of time.
        if (l + PREFETCH_DISTANCE < depth)
          for (int64_t k = g0; k < g1; k += CACHE_LINE_DOUBLES)
            prefetchLine(aCol + m * PREFETCH_DISTANCE + k);
        for (int t = 0; t < groupTiles; ++t) {
          double* panelRow = tPanels + (t * DEPTH_BLOCK + l) * TILE_COLS;
          UNROLL_FULLY
          for (int v = 0; v < RV; ++v)
            vectorStore(panelRow + v * VECTOR_WIDTH,
                        vectorLoad(aCol + colStarts[t] + v * VECTOR_WIDTH) * wl);
        }
      }
      for (int t = 0; t < groupTiles; ++t) {
        const double* tPanel = tPanels + t * DEPTH_BLOCK * TILE_COLS;
        for (int64_t rt = 0; rt < tileCount; ++rt) {
          const int64_t rowStart = i0 + rt * TILE_WIDTH;
          const int64_t height = minLength(TILE_WIDTH, i1 - rowStart);
          tiles[height - 1](blk, tPanel, rPanels + rt * DEPTH_BLOCK * TILE_WIDTH, depth, rowStart,
                            colStarts[t], l0 == 0, keepFroms[t]);
        }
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
