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

// Width of one block of the parallel index. Blocks hold whole tiles where
// the index is long, so that a streamed operand is reused across several
// tiles, and are numerous enough that a static split over many threads stays
// even; a short index is cut finer so that every core gets a share.
inline int64_t parallelBlockLength(int64_t count) {
  constexpr int64_t MANY_BLOCKS = 64;
  constexpr int64_t FEW_BLOCKS = 16;
  constexpr int64_t MAX_TILES = 4;
  int64_t length = (count + MANY_BLOCKS - 1) / MANY_BLOCKS;
  if (length < TILE_WIDTH) {
    length = (count + FEW_BLOCKS - 1) / FEW_BLOCKS;
    if (length > TILE_WIDTH) length = TILE_WIDTH;
    return length < 1 ? 1 : length;
  }
  length = (length + TILE_WIDTH - 1) / TILE_WIDTH * TILE_WIDTH;
  return length > MAX_TILES * TILE_WIDTH ? MAX_TILES * TILE_WIDTH : length;
}

inline int64_t minLength(int64_t x, int64_t y) { return x < y ? x : y; }
