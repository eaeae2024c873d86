// The loops around the register tile: one block of columns of Out through
// every stretch of terms and group of row tiles, packing each operand once
// per stretch, and one unit of work through its column blocks.
// Included only inside a kernel unit's anonymous namespace, after
// micro_tile.h (see kernel_unit.h).

// Rows [r0, r1) and columns [c0, c1) of Out, all terms (c1 - c0 at most
// COLUMN_BLOCK). The broadcast operand of the block is packed once per
// stretch; the streamed one once per stretch and row group; unless the team
// holds both packed (shared; RV is then TILE_VECTORS, r0 a multiple of
// TILE_ROWS and c0 of TILE_WIDTH). Rows of X from r0 on are read, and r1 is
// the last row or a multiple of the tile height with at least one full tile
// after it, so a shifted tile stays in [r0, r1).
template <class Pass, int RV>
void multiplyColumnBlock(const Pass& pass, double* panels, SharedPanels shared, int64_t r0,
                         int64_t r1, int64_t c0, int64_t c1) {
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
    for (int64_t t = 0; shared.y == nullptr && t < tileCount; ++t) {
      const int64_t colStart = c0 + t * TILE_WIDTH;
      packBroadcast(pass, yPanels + t * DEPTH_BLOCK * TILE_WIDTH, d0, count, colStart,
                    minLength(TILE_WIDTH, c1 - colStart));
    }
    for (int64_t g0 = r0; g0 < r1; g0 += ROW_GROUP_TILES * ROWS) {
      const int64_t g1 = minLength(r1, g0 + ROW_GROUP_TILES * ROWS);
      int64_t rowStarts[ROW_GROUP_TILES];
      int keepFroms[ROW_GROUP_TILES];
      const int groupTiles = rowTileStarts(g0, g1, ROWS, r1, rowStarts, keepFroms);
      // The group's streamed panels: the team's, or this thread's own copy.
      // (As a function of its own in packing.h this copy makes GCC allocate
      // the block loop's registers otherwise, and the loop runs a few percent
      // more instructions.)
      const double* groupPanels = xPanels;
      int64_t tilePanelStride = DEPTH_BLOCK * ROWS;
      if (shared.x != nullptr) {
        groupPanels = shared.x + (g0 / ROWS * pass.depth + d0) * ROWS;
        tilePanelStride = pass.depth * ROWS;
      }
      for (int64_t d = 0; shared.x == nullptr && d < count; ++d) {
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
        const double* yPanel =
            shared.y != nullptr
                ? shared.y + (colStart / TILE_WIDTH * pass.depth + d0) * TILE_WIDTH
                : yPanels + ct * DEPTH_BLOCK * TILE_WIDTH;
        for (int t = 0; t < groupTiles; ++t) {
          // The next tile's partial sums are far away in memory (a column
          // apart each): ask for them while this tile runs.
          if (t + 1 < groupTiles && d0 > 0)
            for (int64_t col = 0; col < width; ++col)
              prefetchLine(pass.out + rowStarts[t + 1] + m * (colStart + col));
          tiles[width - 1](pass, groupPanels + t * tilePanelStride, yPanel, count, rowStarts[t],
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

// Vectors per column of the register tiles for a pass with `rows` rows (0:
// shorter than one vector). The last row tile is shifted back to end at the
// last row, so rows that are no multiple of the tile height cost a tile
// counted twice in part: where a lower tile wastes less, it takes over, at a
// cost per row (in twelfths) for its fewer accumulators. From
// SHARED_PANEL_MIN_ROWS on, the full tile, which the team's panels follow.
inline int rowVectorsFor(int64_t rows) {
  if (rows < VECTOR_WIDTH) return 0;
  if (rows >= SHARED_PANEL_MIN_ROWS) return TILE_VECTORS;
  int best = 1;
  int64_t bestCost = INT64_MAX;
  for (int rv = TILE_VECTORS; rv >= 1; --rv) {
    const int64_t height = rv * VECTOR_WIDTH;
    if (height > rows) continue;
    const int64_t perRow = rv == TILE_VECTORS ? 12 : rv > 1 ? 13 : 16;
    const int64_t cost = (rows + height - 1) / height * height * perRow;
    if (cost < bestCost) {
      bestCost = cost;
      best = rv;
    }
  }
  return best;
}

// One unit of work: rows [r0, r1), columns [c0, c1), in column blocks of
// tiles rowVectors vectors high (rowVectorsFor), with the team's panels where
// shared holds them (then rowVectors is TILE_VECTORS). With wholeColumns the
// pass finishes each block's columns (the weights) while they are still in
// cache.
template <class Pass>
void multiplyUnit(const Pass& pass, double* panels, SharedPanels shared, int rowVectors,
                  int64_t r0, int64_t r1, int64_t c0, int64_t c1, bool wholeColumns) {
  constexpr int MIDDLE_VECTORS = TILE_VECTORS > 2 ? TILE_VECTORS - 1 : 1;
  const SharedPanels none{nullptr, nullptr};
  for (int64_t b0 = c0; b0 < c1; b0 += COLUMN_BLOCK) {
    const int64_t b1 = minLength(c1, b0 + COLUMN_BLOCK);
    if (pass.depth == 0) {
      // No terms: every sum stays +0.0 (only the gradient has none; the
      // residual then has no rows either).
      if (!pass.continues)
        for (int64_t p = b0; p < b1; ++p)
          for (int64_t j = r0; j < r1; ++j) pass.out[j + pass.rows * p] = 0.0;
    } else if (rowVectors == TILE_VECTORS) {
      multiplyColumnBlock<Pass, TILE_VECTORS>(pass, panels, shared, r0, r1, b0, b1);
    } else if (rowVectors == MIDDLE_VECTORS) {
      multiplyColumnBlock<Pass, MIDDLE_VECTORS>(pass, panels, none, r0, r1, b0, b1);
    } else if (rowVectors == 1) {
      multiplyColumnBlock<Pass, 1>(pass, panels, none, r0, r1, b0, b1);
    } else {
      multiplyScalar(pass, r0, r1, b0, b1);
    }
    if (wholeColumns) pass.finishColumns(b0, b1);
  }
}
