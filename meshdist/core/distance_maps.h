// Many distance maps on one mesh: one march per column, written into a
// caller-provided result, on the calling thread or on a team of threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh.h"

struct MapRequest {
  // Exactly one of these: columnCount source vertices (0-based, checked), or
  // columnCount columns of vertexCount initial values (column-major).
  const int32_t* sources;
  const double* initialValues;
  size_t columnCount;
  // With onlyTargets, the rows of every map to keep, in this order (0-based,
  // checked, repeats allowed, possibly none); otherwise all vertexCount rows.
  bool onlyTargets;
  const int32_t* targets;
  size_t targetCount;
  // 0: every column on the calling thread, no thread started. n >= 1: the
  // columns shared among n threads, but no more threads than there are
  // columns or processors.
  int32_t threadCount;
};

// Rows of the result: targetCount with targets, else vertexCount.
size_t mapRowCount(const Mesh* mesh, const MapRequest* request);

// Column c of the result (mapRowCount rows each) is the map of column c of
// the request, with the same bits for any thread count. Each thread holds one
// working state: a heap, plus a distance column when only targets are kept
// (without targets the march writes straight into its result column). False
// when a working state cannot be obtained: then every state is released and
// the result's contents are unspecified. Makes no call outside the core.
bool marchDistanceMaps(const Mesh* mesh, const MapRequest* request, double* result);

