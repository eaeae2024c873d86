// The one blocked loop behind both passes, and the two passes' policies.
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

  // Y(d, colStart + col) for d in [d0, d0 + count), TILE_WIDTH values per term.
  void packBroadcast(double* panel, int64_t d0, int64_t count, int64_t colStart,
                     int64_t width) const {
    for (int64_t col = 0; col < width; ++col) {
      const double* aCol = a + d0 + rows * (colStart + col);
      for (int64_t d = 0; d < count; ++d) panel[TILE_WIDTH * d + col] = aCol[d];
    }
  }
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

  // t(colStart + col, l) for l in [d0, d0 + count): runs of a column of A.
  void packBroadcast(double* panel, int64_t d0, int64_t count, int64_t colStart,
                     int64_t width) const {
    for (int64_t d = 0; d < count; ++d) {
      const double* aCol = a + colStart + rows * (d0 + d);
      const double w = weights[d0 + d];
      for (int64_t col = 0; col < width; ++col) panel[TILE_WIDTH * d + col] = aCol[col] * w;
    }
  }
  double broadcastValue(int64_t d, int64_t col) const { return a[col + rows * d] * weights[d]; }
  const double* subtrahend() const { return nullptr; }
  void finishColumns(int64_t, int64_t) const {}
};

inline int64_t minLength(int64_t x, int64_t y) { return x < y ? x : y; }

// One register tile: rows rowStart .. rowStart + RV*VECTOR_WIDTH - 1 and NC
// columns from colStart, over the `count` terms packed in xPanel (per term
// RV*VECTOR_WIDTH values of X) and yPanel (per term TILE_WIDTH values of Y).
// Rows below keepFrom belong to the previous tile (the last tile is shifted
// up to stay inside the matrix) and are left untouched.
template <class Pass, int RV, int NC>
void productTile(const Pass& pass, const double* xPanel, const double* yPanel, int64_t count,
                 int64_t rowStart, int64_t colStart, bool first, bool last, int keepFrom) {
  constexpr int ROWS = RV * VECTOR_WIDTH;
  const int64_t m = pass.rows;
  double* outTile = pass.out + rowStart + m * colStart;

  DoubleVector acc[NC][RV];
  UNROLL_FULLY
  for (int col = 0; col < NC; ++col)
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v)
      acc[col][v] = first ? vectorZero() : vectorLoad(outTile + m * col + v * VECTOR_WIDTH);

  for (int64_t d = 0; d < count; ++d) {
    const double* xRow = xPanel + ROWS * d;
    const double* yRow = yPanel + TILE_WIDTH * d;
    DoubleVector xv[RV];
    UNROLL_FULLY
    for (int v = 0; v < RV; ++v) xv[v] = vectorLoad(xRow + v * VECTOR_WIDTH);
    UNROLL_FULLY
    for (int col = 0; col < NC; ++col) {
      const DoubleVector yv = vectorBroadcast(yRow[col]);
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v) acc[col][v] = acc[col][v] + xv[v] * yv;
    }
  }

  if (Pass::SUBTRACTS && last) {
    const double* bTile = pass.subtrahend() + rowStart + m * colStart;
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
      for (int v = 0; v < RV; ++v) vectorStore(outTile + m * col + v * VECTOR_WIDTH, acc[col][v]);
  } else {
    UNROLL_FULLY
    for (int col = 0; col < NC; ++col) {
      double lanes[ROWS];
      UNROLL_FULLY
      for (int v = 0; v < RV; ++v) vectorStore(lanes + v * VECTOR_WIDTH, acc[col][v]);
      for (int row = keepFrom; row < ROWS; ++row) outTile[row + m * col] = lanes[row];
    }
  }
}

template <class Pass>
using TileFunction = void (*)(const Pass&, const double*, const double*, int64_t, int64_t,
                              int64_t, bool, bool, int);

template <class Pass, int RV, int... NC>
constexpr TileFunction<Pass> tileTable[] = {productTile<Pass, RV, NC + 1>...};

template <class Pass, int RV, int... NC>
constexpr const TileFunction<Pass>* tilesByWidth(std::integer_sequence<int, NC...>) {
  return tileTable<Pass, RV, NC...>;
}

// The row tiles of one group [g0, g1) of `rows`, `tile` high: where each
// starts (a tile that would pass the last row is shifted back to end there)
// and from which of its rows on the results are new. Returns the count.
inline int rowTileStarts(int64_t g0, int64_t g1, int64_t tile, int64_t rows, int64_t* starts,
                         int* keepFroms) {
  const int tiles = static_cast<int>((g1 - g0 + tile - 1) / tile);
  for (int t = 0; t < tiles; ++t) {
    const int64_t first = g0 + t * tile;
    starts[t] = first + tile > rows ? rows - tile : first;
    keepFroms[t] = static_cast<int>(first - starts[t]);
  }
  return tiles;
}

// Rows [r0, r1) and columns [c0, c1) of Out, all terms (c1 - c0 at most
// COLUMN_BLOCK). The broadcast operand of the block is packed once per
// stretch; the streamed one once per stretch and row group. Rows of X from
// r0 on are read, and r1 is the last row or a multiple of the tile height
// with at least one full tile after it, so a shifted tile stays in [r0, r1).
template <class Pass, int RV>
void multiplyColumnBlock(const Pass& pass, double* panels, int64_t r0, int64_t r1, int64_t c0,
                         int64_t c1) {
  constexpr int ROWS = RV * VECTOR_WIDTH;
  const TileFunction<Pass>* tiles =
      tilesByWidth<Pass, RV>(std::make_integer_sequence<int, TILE_WIDTH>{});
  const int64_t m = pass.rows;
  double* yPanels = panels;
  double* xPanels = panels + Y_PANEL_DOUBLES;
  const int64_t tileCount = (c1 - c0 + TILE_WIDTH - 1) / TILE_WIDTH;

  for (int64_t d0 = 0; d0 < pass.depth; d0 += DEPTH_BLOCK) {
    const int64_t d1 = minLength(pass.depth, d0 + DEPTH_BLOCK);
    const int64_t count = d1 - d0;
    for (int64_t t = 0; t < tileCount; ++t) {
      const int64_t colStart = c0 + t * TILE_WIDTH;
      pass.packBroadcast(yPanels + t * DEPTH_BLOCK * TILE_WIDTH, d0, count, colStart,
                         minLength(TILE_WIDTH, c1 - colStart));
    }
    for (int64_t g0 = r0; g0 < r1; g0 += ROW_GROUP_TILES * ROWS) {
      const int64_t g1 = minLength(r1, g0 + ROW_GROUP_TILES * ROWS);
      int64_t rowStarts[ROW_GROUP_TILES];
      int keepFroms[ROW_GROUP_TILES];
      const int groupTiles = rowTileStarts(g0, g1, ROWS, r1, rowStarts, keepFroms);
      for (int64_t d = 0; d < count; ++d) {
        const double* xCol = pass.x + m * (d0 + d);
        // Every column is a new page, which the hardware prefetcher does not
        // follow; ask for the group's part of a later column ahead of time.
        if (d + PREFETCH_DISTANCE < count)
          for (int64_t j = g0; j < g1; j += CACHE_LINE_DOUBLES)
            prefetchLine(xCol + m * PREFETCH_DISTANCE + j);
        for (int t = 0; t < groupTiles; ++t) {
          double* panelRow = xPanels + (t * DEPTH_BLOCK + d) * ROWS;
          UNROLL_FULLY
          for (int v = 0; v < RV; ++v)
            vectorStore(panelRow + v * VECTOR_WIDTH,
                        vectorLoad(xCol + rowStarts[t] + v * VECTOR_WIDTH));
        }
      }
      // One tile's broadcast panel stays in the first-level cache while the
      // group's streamed panels pass it from the second.
      for (int64_t ct = 0; ct < tileCount; ++ct) {
        const int64_t colStart = c0 + ct * TILE_WIDTH;
        const int64_t width = minLength(TILE_WIDTH, c1 - colStart);
        const double* yPanel = yPanels + ct * DEPTH_BLOCK * TILE_WIDTH;
        for (int t = 0; t < groupTiles; ++t) {
          // The next tile's partial sums are far away in memory (a column
          // apart each): ask for them while this tile runs.
          if (t + 1 < groupTiles && d0 > 0)
            for (int64_t col = 0; col < width; ++col)
              prefetchLine(pass.out + rowStarts[t + 1] + m * (colStart + col));
          tiles[width - 1](pass, xPanels + t * DEPTH_BLOCK * ROWS, yPanel, count, rowStarts[t],
                           colStart, d0 == 0 && !pass.continues, d1 == pass.depth, keepFroms[t]);
        }
      }
    }
  }
}

// Rows [r0, r1) and columns [c0, c1) when a column is shorter than one vector.
template <class Pass>
void multiplyScalar(const Pass& pass, int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
  const int64_t m = pass.rows;
  for (int64_t p = c0; p < c1; ++p) {
    for (int64_t j = r0; j < r1; ++j) {
      double acc = pass.continues ? pass.out[j + m * p] : 0.0;
      for (int64_t d = 0; d < pass.depth; ++d)
        acc = acc + pass.x[j + m * d] * pass.broadcastValue(d, p);
      if (Pass::SUBTRACTS) acc = acc - pass.subtrahend()[j + m * p];
      pass.out[j + m * p] = acc;
    }
  }
}

// One unit of work: rows [r0, r1), columns [c0, c1), in column blocks.
// With wholeColumns the pass finishes each block's columns (the weights) while
// they are still in cache.
template <class Pass>
void multiplyUnit(const Pass& pass, double* panels, int64_t r0, int64_t r1, int64_t c0,
                   int64_t c1, bool wholeColumns) {
  for (int64_t b0 = c0; b0 < c1; b0 += COLUMN_BLOCK) {
    const int64_t b1 = minLength(c1, b0 + COLUMN_BLOCK);
    if (pass.depth == 0) {
      // No terms: every sum stays +0.0 (only the gradient has none; the
      // residual then has no rows either).
      if (!pass.continues)
        for (int64_t p = b0; p < b1; ++p)
          for (int64_t j = r0; j < r1; ++j) pass.out[j + pass.rows * p] = 0.0;
    } else if (pass.rows >= TILE_ROWS) {
      multiplyColumnBlock<Pass, TILE_VECTORS>(pass, panels, r0, r1, b0, b1);
    } else if (pass.rows >= VECTOR_WIDTH) {
      multiplyColumnBlock<Pass, 1>(pass, panels, r0, r1, b0, b1);
    } else {
      multiplyScalar(pass, r0, r1, b0, b1);
    }
    if (wholeColumns) pass.finishColumns(b0, b1);
  }
}

// How a team cuts Out into units of whole tiles, which the threads take in
// turn: a thread slowed by other work on its core takes fewer, and none waits
// for a fixed share. Where units at least MIN_UNIT_SIDE long both ways allow,
// there are UNITS_PER_THREAD (or fewer, down to one) per thread exactly, so
// that on idle cores every thread still gets the same work; of those grids
// the one with the squarest units, since each unit packs its streamed operand
// once per column block and its broadcast one once. Otherwise one unit per
// thread, as even as the tiles allow (more row parts only where they shorten
// the longest unit).
struct UnitGrid {
  int64_t rowUnits;
  int64_t colUnits;
};

inline UnitGrid chooseUnitGrid(int team, int64_t rowTiles, int64_t colTiles) {
  const int64_t rows = rowTiles * TILE_ROWS, columns = colTiles * TILE_WIDTH;
  if (team > 1) {
    for (int64_t perThread = UNITS_PER_THREAD; perThread >= 1; --perThread) {
      const int64_t units = perThread * team;
      UnitGrid best{0, 0};
      int64_t bestSide = 0;
      for (int64_t ru = 1; ru <= units; ++ru) {
        if (units % ru != 0) continue;
        const int64_t cu = units / ru;
        const int64_t side = minLength(rows / ru, columns / cu);
        if (side >= MIN_UNIT_SIDE && side > bestSide) {
          bestSide = side;
          best = UnitGrid{ru, cu};
        }
      }
      if (bestSide > 0) return best;
    }
  }
  UnitGrid grid{1, team};
  int64_t bestLoad = rowTiles * ((colTiles + team - 1) / team);
  for (int rp = 2; rp <= team && rp <= rowTiles; ++rp) {
    const int cp = team / rp;
    const int64_t load = ((rowTiles + rp - 1) / rp) * ((colTiles + cp - 1) / cp);
    if (load < bestLoad) {
      bestLoad = load;
      grid = UnitGrid{rp, cp};
    }
  }
  return grid;
}

// This thread's part of one pass, inside a parallel region of `team`
// threads; every thread of the team must call it. The tiles a unit holds and
// the order of its terms fix each element's roundings, not the unit nor the
// thread that takes it.
template <class Pass>
void runShare(const KernelPanels& panels, const Pass& pass, int me, int team) {
  if (pass.columns <= 0) return;
  // Full row tiles; the rows after the last full tile join the last unit.
  const int64_t rowTiles = pass.rows >= TILE_ROWS ? pass.rows / TILE_ROWS : 1;
  const int64_t colTiles = (pass.columns + TILE_WIDTH - 1) / TILE_WIDTH;
  const UnitGrid grid = chooseUnitGrid(team, rowTiles, colTiles);
  const bool wholeColumns = grid.rowUnits == 1;
  double* myPanels = panels.data + me * panels.doublesPerThread;
  // Units of one row band follow each other, so that threads running at the
  // same time share its rows of the streamed operand in the last-level cache.
#pragma omp for schedule(dynamic, 1) nowait
  for (int64_t u = 0; u < grid.rowUnits * grid.colUnits; ++u) {
    const int64_t ru = u / grid.colUnits;
    const int64_t cu = u % grid.colUnits;
    const int64_t r0 = rowTiles * ru / grid.rowUnits * TILE_ROWS;
    const int64_t r1 =
        ru == grid.rowUnits - 1 ? pass.rows : rowTiles * (ru + 1) / grid.rowUnits * TILE_ROWS;
    const int64_t c0 = colTiles * cu / grid.colUnits * TILE_WIDTH;
    const int64_t c1 = minLength(pass.columns, colTiles * (cu + 1) / grid.colUnits * TILE_WIDTH);
    if (c0 < c1) multiplyUnit(pass, myPanels, r0, r1, c0, c1, wholeColumns);
  }
  if (!wholeColumns) {
    // Columns split over several units are finished once all are done.
#pragma omp barrier
    pass.finishColumns(pass.columns * me / team, pass.columns * (me + 1) / team);
  }
}

template <class Pass>
void runPass(const KernelPanels& panels, const Pass& pass) {
  if (pass.columns <= 0) return;
#pragma omp parallel num_threads(panels.threads)
  runShare(panels, pass, omp_get_thread_num(), omp_get_num_threads());
}

void runResidualPass(const KernelPanels& panels, double* residual, double* weights, int64_t m,
                     int64_t n, const double* a, const double* b, const double* c) {
  if (m < 0) m = 0;
  runPass(panels, ResidualPass{residual, c, a, b, weights, m, m, n});
}

void runGradientPass(const KernelPanels& panels, const double* residual, const double* weights,
                     double* s, int64_t m, int64_t n, const double* a) {
  if (n < 0) n = 0;
  runPass(panels, GradientPass{s, residual, a, weights, m, n, m, false});
}

// Both passes in one sweep over blocks of columns: each block's residual and
// weights are made, then every sum of S takes the block's terms, while the
// block is still in cache. Each element of S still adds its terms in
// ascending order from +0.0, one thread per element, so the bits are those of
// the two passes. For small M on one thread, where the two passes would
// stream R and A from memory twice. (With a team, every block costs two
// barriers, and each waits for the slowest thread: on a busy machine that
// loses more than the caches win.)
void runSweep(const KernelPanels& panels, double* residual, double* weights, double* s,
              int64_t m, int64_t n, const double* a, const double* b, const double* c) {
  if (m <= 0 || n <= 0) {
    runResidualPass(panels, residual, weights, m, n, a, b, c);
    runGradientPass(panels, residual, weights, s, m, n, a);
    return;
  }
  // Blocks of about SWEEP_BLOCK_BYTES of the residual, whole stretches.
  int64_t block = SWEEP_BLOCK_BYTES / (8 * m) / DEPTH_BLOCK * DEPTH_BLOCK;
  if (block < DEPTH_BLOCK) block = DEPTH_BLOCK;
#pragma omp parallel num_threads(panels.threads)
  {
    const int me = omp_get_thread_num();
    const int team = omp_get_num_threads();
    for (int64_t l0 = 0; l0 < n; l0 += block) {
      const int64_t count = minLength(block, n - l0);
      const int64_t at = m * l0;
      runShare(panels, ResidualPass{residual + at, c, a + at, b + at, weights + l0, m, m, count},
               me, team);
#pragma omp barrier
      runShare(panels, GradientPass{s, residual + at, a + at, weights + l0, m, count, m, l0 > 0},
               me, team);
#pragma omp barrier
    }
  }
}

void runColslope(const KernelPanels& panels, double* residual, double* weights, double* s,
                 int64_t m, int64_t n, const double* a, const double* b, const double* c) {
  if (m <= SWEEP_MAX_ROWS && panels.threads == 1) {
    runSweep(panels, residual, weights, s, m, n, a, b, c);
  } else {
    runResidualPass(panels, residual, weights, m, n, a, b, c);
    runGradientPass(panels, residual, weights, s, m, n, a);
  }
}
