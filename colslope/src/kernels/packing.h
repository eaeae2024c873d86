// Copying operands into the contiguous panels a register tile reads.
// Included only inside a kernel unit's anonymous namespace, after
// pass_operands.h (see kernel_unit.h).
//
// The broadcast operand Y is packed per column tile, TILE_WIDTH values per
// term; the streamed operand X per row tile, RV*VECTOR_WIDTH values per term,
// from the row starts below (the copy itself runs inside the block loop of
// column_blocks.h). The copies move values unchanged, except that the
// gradient's t(k,l) = A(k,l)*w(l) is formed here, rounded once, as the sum
// would form it.

// Y(d, colStart + col) = A(d, colStart + col) for d in [d0, d0 + count).
inline void packBroadcast(const ResidualPass& pass, double* panel, int64_t d0, int64_t count,
                          int64_t colStart, int64_t width) {
  for (int64_t col = 0; col < width; ++col) {
    const double* aCol = pass.a + d0 + pass.rows * (colStart + col);
    for (int64_t d = 0; d < count; ++d) panel[TILE_WIDTH * d + col] = aCol[d];
  }
}

// t(colStart + col, l) for l in [d0, d0 + count): runs of a column of A.
inline void packBroadcast(const GradientPass& pass, double* panel, int64_t d0, int64_t count,
                          int64_t colStart, int64_t width) {
  for (int64_t d = 0; d < count; ++d) {
    const double* aCol = pass.a + colStart + pass.rows * (d0 + d);
    const double w = pass.weights[d0 + d];
    for (int64_t col = 0; col < width; ++col) panel[TILE_WIDTH * d + col] = aCol[col] * w;
  }
}

// A pass's two operands packed once for the whole team (the layouts below),
// or nulls where each unit packs its own.
struct SharedPanels {
  double* x;
  double* y;
};

// The broadcast panels a team shares: column tile ct over every term d at
// shared + (ct*depth + d)*TILE_WIDTH, so that one stretch of one tile is the
// run packBroadcast writes for a unit.
template <class Pass>
void packSharedBroadcast(const Pass& pass, double* shared, int64_t d0, int64_t count,
                         int64_t ct0, int64_t ct1) {
  for (int64_t ct = ct0; ct < ct1; ++ct) {
    const int64_t colStart = ct * TILE_WIDTH;
    packBroadcast(pass, shared + (ct * pass.depth + d0) * TILE_WIDTH, d0, count, colStart,
                  minLength(TILE_WIDTH, pass.columns - colStart));
  }
}

// The streamed panels a team shares: row tile k (rows from min(k*TILE_ROWS,
// rows - TILE_ROWS), the last one shifted back to end at the last row) over
// every term d at shared + (k*depth + d)*TILE_ROWS, so that one stretch of one
// tile is one contiguous run, as a unit's own copy would be. Copies tiles
// [k0, k1), which are at most ROW_GROUP_TILES: long runs of each column.
template <class Pass>
void packSharedStreamed(const Pass& pass, double* shared, int64_t k0, int64_t k1) {
  const int64_t m = pass.rows;
  int64_t starts[ROW_GROUP_TILES];
  for (int64_t k = k0; k < k1; ++k)
    starts[k - k0] = minLength(k * TILE_ROWS, m - TILE_ROWS);
  for (int64_t d = 0; d < pass.depth; ++d) {
    const double* xCol = pass.x + m * d;
    if (d + PREFETCH_DISTANCE < pass.depth)
      for (int64_t j = starts[0]; j < starts[k1 - 1 - k0] + TILE_ROWS; j += CACHE_LINE_DOUBLES)
        prefetchLine(xCol + m * PREFETCH_DISTANCE + j);
    for (int64_t k = k0; k < k1; ++k) {
      double* panelRow = shared + (k * pass.depth + d) * TILE_ROWS;
      UNROLL_FULLY
      for (int v = 0; v < TILE_VECTORS; ++v)
        vectorStore(panelRow + v * VECTOR_WIDTH,
                    vectorLoad(xCol + starts[k - k0] + v * VECTOR_WIDTH));
    }
  }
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
