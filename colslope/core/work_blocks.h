// How the two passes cut their parallel index into blocks, and the register
// tile shapes both passes use.
#pragma once

#include <cstdint>

#include "simd_vector.h"

// Register tiles: TILE_VECTORS vectors down the contiguous dimension times
// TILE_WIDTH broadcast operands. 2*12 accumulators leave room in 32 registers
// for the loaded and broadcast operands.
constexpr int TILE_VECTORS = 2;
constexpr int TILE_WIDTH = 12;

// Length of the summation stretch one tile runs before its partial sums go
// back to memory: long, because every stretch moves a whole block of partial
// sums through the caches once; short enough that a block's operand panels
// (about 1.1 MB of stack per thread with the panel group) stay in the
// second-level cache.
constexpr int64_t DEPTH_BLOCK = 384;

// Tiles whose streamed operand is copied into contiguous panels together, so
// that the copy reads long runs of each matrix column.
constexpr int PANEL_TILES = 6;

// Software prefetch: columns ahead when copying panels, and line length.
constexpr int64_t PREFETCH_DISTANCE = 8;
constexpr int64_t CACHE_LINE_DOUBLES = 8;

// Blocks of the parallel index. Every block streams a whole operand matrix
// (C in pass 1, A in pass 2) once per call, so blocks are as long as their
// stack panels allow: at most MAX_BLOCK_TILES tiles, at least MIN_BLOCK_TILES.
// Their number is a multiple of BLOCK_COUNT_STEP, so that a static split over
// that many threads (or any divisor of it) gives every thread the same count.
// A short index (the rows of a small S) is cut into SHORT_INDEX_BLOCKS blocks
// of at least MIN_SHORT_BLOCK, so that several cores share it without each
// streaming the operands too often.
constexpr int64_t MAX_BLOCK_TILES = 22;
constexpr int64_t MIN_BLOCK_TILES = 2;
constexpr int64_t BLOCK_COUNT_STEP = 16;
constexpr int64_t SHORT_INDEX_BLOCKS = 16;
constexpr int64_t MIN_SHORT_BLOCK = 8;
constexpr int64_t MAX_PARALLEL_BLOCK = MAX_BLOCK_TILES * TILE_WIDTH;

inline int64_t parallelBlockLength(int64_t count) {
  if (count < SHORT_INDEX_BLOCKS * MIN_BLOCK_TILES * TILE_WIDTH) {
    int64_t length = (count + SHORT_INDEX_BLOCKS - 1) / SHORT_INDEX_BLOCKS;
    length = (length + 3) / 4 * 4;
    return length < MIN_SHORT_BLOCK ? MIN_SHORT_BLOCK : length;
  }
  // Not rounded to whole tiles: a narrower last tile in every block costs less
  // than leaving the blocks unequal.
  const int64_t roundSpan = BLOCK_COUNT_STEP * MAX_PARALLEL_BLOCK;
  const int64_t blocks = (count + roundSpan - 1) / roundSpan * BLOCK_COUNT_STEP;
  const int64_t length = (count + blocks - 1) / blocks;
  return length < MIN_BLOCK_TILES * TILE_WIDTH ? MIN_BLOCK_TILES * TILE_WIDTH : length;
}

inline int64_t minLength(int64_t x, int64_t y) { return x < y ? x : y; }

// The tiles of one panel group [g0, g1) of an index of `length`, `tile` wide:
// where each starts (the last tile of the index is shifted back to end at
// `length`) and from which of its places on the results are new. Returns
// the number of tiles.
inline int tileGroupStarts(int64_t g0, int64_t g1, int64_t tile, int64_t length, int64_t* starts, int* keepFroms) {
  const int tiles = static_cast<int>((g1 - g0 + tile - 1) / tile);
  for (int t = 0; t < tiles; ++t) {
    const int64_t first = g0 + t * tile;
    starts[t] = first + tile > length ? length - tile : first;
    keepFroms[t] = static_cast<int>(first - starts[t]);
  }
  return tiles;
}
