// How a team shares one pass: the grid of work units, which the threads
// take in turn.
// Included only inside a kernel unit's anonymous namespace, after
// column_blocks.h (see kernel_unit.h).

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

inline UnitGrid chooseUnitGrid(int team, int64_t rowTiles, int64_t tileRows, int64_t colTiles,
                               int64_t unitsPerThread) {
  const int64_t rows = rowTiles * tileRows, columns = colTiles * TILE_WIDTH;
  if (team > 1) {
    for (int64_t perThread = unitsPerThread; perThread >= 1; --perThread) {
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

// The team's panels of both operands of a pass (packSharedStreamed and
// packSharedBroadcast), where it has enough rows and room for them: the same
// answer for every thread of the team. X's tiles come first, then Y's.
template <class Pass>
SharedPanels sharedPanelsOf(const PanelSpace& panels, const Pass& pass, int team) {
  const SharedPanels none{nullptr, nullptr};
  if (team < SHARED_PANEL_MIN_THREADS || panels.shared == nullptr ||
      pass.rows < SHARED_PANEL_MIN_ROWS || pass.depth <= 0)
    return none;
  const int64_t xDoubles = (pass.rows + TILE_ROWS - 1) / TILE_ROWS * TILE_ROWS * pass.depth;
  const int64_t yDoubles = (pass.columns + TILE_WIDTH - 1) / TILE_WIDTH * TILE_WIDTH * pass.depth;
  if (xDoubles + yDoubles > panels.sharedDoubles) return none;
  return SharedPanels{panels.shared, panels.shared + xDoubles};
}

// Both operands of a pass into the team's panels, the team's threads taking
// the pieces in turn: groups of row tiles of X over all terms, then groups of
// column tiles of Y over one stretch. Ends with the team's barrier.
template <class Pass>
void packSharedPanels(const Pass& pass, SharedPanels shared) {
  const int64_t rowTiles = (pass.rows + TILE_ROWS - 1) / TILE_ROWS;
  const int64_t colTiles = (pass.columns + TILE_WIDTH - 1) / TILE_WIDTH;
  const int64_t xPieces = (rowTiles + ROW_GROUP_TILES - 1) / ROW_GROUP_TILES;
  const int64_t yGroups = (colTiles + ROW_GROUP_TILES - 1) / ROW_GROUP_TILES;
  const int64_t stretches = (pass.depth + DEPTH_BLOCK - 1) / DEPTH_BLOCK;
#pragma omp for schedule(dynamic, 1)
  for (int64_t piece = 0; piece < xPieces + yGroups * stretches; ++piece) {
    if (piece < xPieces) {
      const int64_t k0 = piece * ROW_GROUP_TILES;
      packSharedStreamed(pass, shared.x, k0, minLength(rowTiles, k0 + ROW_GROUP_TILES));
    } else {
      const int64_t d0 = (piece - xPieces) / yGroups * DEPTH_BLOCK;
      const int64_t ct0 = (piece - xPieces) % yGroups * ROW_GROUP_TILES;
      packSharedBroadcast(pass, shared.y, d0, minLength(DEPTH_BLOCK, pass.depth - d0), ct0,
                          minLength(colTiles, ct0 + ROW_GROUP_TILES));
    }
  }
}

// This thread's part of one pass, inside a parallel region of `team`
// threads; every thread of the team must call it. The tiles a unit holds and
// the order of its terms fix each element's roundings, not the unit nor the
// thread that takes it.
template <class Pass>
void runShare(const PanelSpace& panels, const Pass& pass, int me, int team) {
  if (pass.columns <= 0) return;
  // Full row tiles; the rows after the last full tile join the last unit.
  const int rowVectors = rowVectorsFor(pass.rows);
  const int64_t tileRows = rowVectors > 0 ? rowVectors * VECTOR_WIDTH : VECTOR_WIDTH;
  const int64_t rowTiles = pass.rows >= tileRows ? pass.rows / tileRows : 1;
  const int64_t colTiles = (pass.columns + TILE_WIDTH - 1) / TILE_WIDTH;
  // Where the team shares its panels, they are complete before any unit
  // reads them.
  const SharedPanels shared = sharedPanelsOf(panels, pass, team);
  if (shared.x != nullptr) packSharedPanels(pass, shared);
  const UnitGrid grid =
      chooseUnitGrid(team, rowTiles, tileRows, colTiles,
                     shared.x != nullptr ? SHARED_UNITS_PER_THREAD : UNITS_PER_THREAD);
  const bool wholeColumns = grid.rowUnits == 1;
  double* myPanels = panels.data + me * panels.doublesPerThread;
  // Units of one row band follow each other, so that threads running at the
  // same time share its rows of the streamed operand in the last-level cache.
#pragma omp for schedule(dynamic, 1) nowait
  for (int64_t u = 0; u < grid.rowUnits * grid.colUnits; ++u) {
    const int64_t ru = u / grid.colUnits;
    const int64_t cu = u % grid.colUnits;
    const int64_t r0 = rowTiles * ru / grid.rowUnits * tileRows;
    const int64_t r1 =
        ru == grid.rowUnits - 1 ? pass.rows : rowTiles * (ru + 1) / grid.rowUnits * tileRows;
    const int64_t c0 = colTiles * cu / grid.colUnits * TILE_WIDTH;
    const int64_t c1 = minLength(pass.columns, colTiles * (cu + 1) / grid.colUnits * TILE_WIDTH);
    if (c0 < c1) multiplyUnit(pass, myPanels, shared, rowVectors, r0, r1, c0, c1, wholeColumns);
  }
  if (!wholeColumns) {
    // Columns split over several units are finished once all are done.
#pragma omp barrier
    pass.finishColumns(pass.columns * me / team, pass.columns * (me + 1) / team);
  }
}
