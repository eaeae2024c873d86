// The register tile, the innermost level of both passes, and its table of
// widths (the last column tile of a block may be narrower).
// Included only inside a kernel unit's anonymous namespace, after
// packing.h (see kernel_unit.h).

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
