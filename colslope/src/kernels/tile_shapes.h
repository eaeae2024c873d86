// Register tile and cache block shapes of the kernels, per instruction set.
// Included only inside a kernel unit's anonymous namespace, after
// simd_vector.h (see kernel_unit.h).
//
// A tile keeps TILE_VECTORS*TILE_WIDTH accumulator vectors in registers; each
// step also holds TILE_VECTORS loaded vectors and one broadcast operand, and
// all of them must fit the register file, or accumulators are spilled to the
// stack on every step.

// AVX-512's 32 registers hold 24 rows by 8 columns: a step then loads three
// vectors of the streamed operand and broadcasts 8 values, 11 loads for 24
// multiply-add pairs where 16 by 12 needs 14. The 16 registers of AVX and
// SSE2 hold 2 vectors by 6 columns (3 by 4 fits too, and ran no faster).
// Rows per tile: 24 with AVX-512, 8 with AVX, 4 with SSE2.
// (VECTOR_WIDTH is a constant, not a macro: the preprocessor cannot test it.)
constexpr int TILE_VECTORS = VECTOR_WIDTH == 8 ? 3 : 2;
constexpr int TILE_WIDTH = VECTOR_WIDTH == 8 ? 8 : 6;
constexpr int TILE_ROWS = TILE_VECTORS * VECTOR_WIDTH;
static_assert(TILE_VECTORS * TILE_WIDTH + TILE_VECTORS + 1 <= VECTOR_REGISTERS,
              "the register tile does not fit the vector registers");

// Length of the summation stretch a tile runs before its partial sums go back
// to memory. One tile's two operand panels (TILE_ROWS and TILE_WIDTH values
// per term) fit together in a 32 KB first-level cache with AVX2.
constexpr int64_t DEPTH_BLOCK = 256;

// Row tiles whose streamed operand is copied into contiguous panels together,
// so that the copy reads long runs of each matrix column.
constexpr int ROW_GROUP_TILES = 6;

// Column tiles whose broadcast operand is packed together (about 1 MB of
// panels, in the second- or last-level cache): each row group's streamed
// panels are copied once per block and stay in the second-level cache, while
// one tile's broadcast panel at a time comes up to the first. Longer blocks
// copy the streamed operand less often; that copy reads a few lines of every
// column of a matrix that does not fit the caches, so it waits on memory.
constexpr int64_t BROADCAST_PANEL_DOUBLES = 1024 * 1024 / 8;
constexpr int64_t COLUMN_BLOCK_TILES = BROADCAST_PANEL_DOUBLES / (TILE_WIDTH * DEPTH_BLOCK);
constexpr int64_t COLUMN_BLOCK = COLUMN_BLOCK_TILES * TILE_WIDTH;
static_assert(COLUMN_BLOCK_TILES >= 2, "column blocks too short for the panel size");

// Work units a team cuts each pass into, per thread, and the shortest side
// (rows or columns) a unit is cut to for that (see chooseUnitGrid): a row
// group of two-vector tiles, whatever the tile's height (with AVX-512's
// 24-row tile a whole group, 144 rows, left M = 1000 two units per thread).
constexpr int64_t UNITS_PER_THREAD = 4;
constexpr int64_t MIN_UNIT_SIDE = ROW_GROUP_TILES * 2 * VECTOR_WIDTH;

// From SHARED_PANEL_MIN_ROWS rows on, a team of SHARED_PANEL_MIN_THREADS or
// more packs both operands of a pass
// once, all threads together, into panels every unit reads, where each unit
// would otherwise copy its rows of X again for every block of its columns
// and its columns of Y again for every unit in the same columns. Units copy
// nothing then, so they can be smaller, which shortens the wait for the last.
// (Two or three threads have few units, which copy little more than one
// thread would; the team's panels are fresh memory that costs a page fault
// per page and a pass over memory, and ran slower there.)
constexpr int64_t SHARED_PANEL_MIN_ROWS = 256;
constexpr int SHARED_PANEL_MIN_THREADS = 4;
constexpr int64_t SHARED_UNITS_PER_THREAD = 8;

// Up to SWEEP_MAX_ROWS rows one thread runs both passes as one sweep over
// blocks of columns of about SWEEP_BLOCK_BYTES of residual, which stay in the
// caches between the two halves of the sweep.
constexpr int64_t SWEEP_MAX_ROWS = 512;
constexpr int64_t SWEEP_BLOCK_BYTES = 2 * 1024 * 1024;

// Software prefetch: columns ahead when copying panels, and line length.
constexpr int64_t PREFETCH_DISTANCE = 8;
constexpr int64_t CACHE_LINE_DOUBLES = 8;

// One thread's share of the panels, rounded to whole cache lines.
constexpr int64_t Y_PANEL_DOUBLES = COLUMN_BLOCK_TILES * TILE_WIDTH * DEPTH_BLOCK;
constexpr int64_t X_PANEL_DOUBLES = ROW_GROUP_TILES * TILE_ROWS * DEPTH_BLOCK;
constexpr int64_t PANEL_DOUBLES_PER_THREAD =
    (Y_PANEL_DOUBLES + X_PANEL_DOUBLES + CACHE_LINE_DOUBLES - 1) / CACHE_LINE_DOUBLES *
    CACHE_LINE_DOUBLES;
