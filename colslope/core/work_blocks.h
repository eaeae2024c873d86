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
// back to memory: keeps the tile's operand panels within the first-level cache.
constexpr int64_t DEPTH_BLOCK = 256;

// Tiles whose streamed operand is copied into contiguous panels together, so
// that the copy reads long runs of each matrix column.
constexpr int PANEL_TILES = 8;

// Software prefetch: columns ahead when copying panels, and line length.
constexpr int64_t PREFETCH_DISTANCE = 8;
constexpr int64_t CACHE_LINE_DOUBLES = 8;

// Blocks of the parallel index: at most MAX_BLOCK_TILES tiles (a block's
// operand panels live on the stack of the thread that runs it, about 450 KB
// together with the panel group), at least MIN_BLOCK_TILES (each block
// streams a whole operand matrix once, so short blocks cost memory traffic),
// aiming at TARGET_BLOCKS blocks so that a static split over many threads
// stays even. A short index (the rows of a small S) is cut into
// SHORT_INDEX_BLOCKS blocks of at least MIN_SHORT_BLOCK, so that several
// cores share it without each streaming the operands too often.
constexpr int64_t MAX_BLOCK_TILES = 8;
constexpr int64_t MIN_BLOCK_TILES = 2;
constexpr int64_t TARGET_BLOCKS = 32;
constexpr int64_t SHORT_INDEX_BLOCKS = 16;
constexpr int64_t MIN_SHORT_BLOCK = 8;
constexpr int64_t MAX_PARALLEL_BLOCK = MAX_BLOCK_TILES * TILE_WIDTH;

inline int64_t parallelBlockLength(int64_t count) {
  if (count < SHORT_INDEX_BLOCKS * MIN_BLOCK_TILES * TILE_WIDTH) {
    int64_t length = (count + SHORT_INDEX_BLOCKS - 1) / SHORT_INDEX_BLOCKS;
    length = (length + 3) / 4 * 4;
    return length < MIN_SHORT_BLOCK ? MIN_SHORT_BLOCK : length;
  }
  int64_t tiles = (count + TILE_WIDTH * TARGET_BLOCKS - 1) / (TILE_WIDTH * TARGET_BLOCKS);
  if (tiles < MIN_BLOCK_TILES) tiles = MIN_BLOCK_TILES;
  if (tiles > MAX_BLOCK_TILES) tiles = MAX_BLOCK_TILES;
  return tiles * TILE_WIDTH;
}

inline int64_t minLength(int64_t x, int64_t y) { return x < y ? x : y; }
