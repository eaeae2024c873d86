// Many distance maps on one mesh: one march per map, written into a result
// the caller provides, on the calling thread or on a team of threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "meshdist/mesh.h"

namespace meshdist {

struct MapRequest {
  // Exactly one of these: mapCount source vertices (0-based, checked by the
  // caller), or mapCount columns of vertexCount initial values each, column c
  // at initialValues + c*vertexCount (at or above FAR_DISTANCE means far).
  const int32_t* sources = nullptr;
  const double* initialValues = nullptr;
  size_t mapCount = 0;
  // With onlyTargets, the rows of every map to keep, in this order (0-based,
  // checked by the caller, repeats allowed, possibly none); otherwise all
  // vertexCount rows.
  bool onlyTargets = false;
  const int32_t* targets = nullptr;
  size_t targetCount = 0;
  // 0: every map on the calling thread, no thread started. n >= 1: the maps
  // shared among mapThreadCount(request) threads.
  int32_t threadCount = 0;
};

enum class MarchStatus : int32_t {
  OK = 0,
  OUT_OF_MEMORY,        // a working state could not be obtained
  THREADS_UNAVAILABLE,  // the team of threads could not be started
};

// Rows of each map in the result: targetCount with targets, else vertexCount.
size_t mapRowCount(const Mesh& mesh, const MapRequest& request) noexcept;

// Threads a request runs on: 0 for none started, else min(threadCount,
// mapCount, processors).
int32_t mapThreadCount(const MapRequest& request) noexcept;

// Map c goes to result + c*mapRowCount(...), every map contiguous, with the
// same bits for any thread count. On failure nothing is held any more and
// the result's contents are unspecified. Never throws, never calls a host.
MarchStatus marchDistanceMaps(const Mesh& mesh, const MapRequest& request, double* result) noexcept;

// Asks the system to back a result block the caller made with large pages,
// where it grants them on request: the marches then fault once per 2 MB
// instead of once per 4 KB when they first write it. A hint only; blocks
// under 4 MB are left alone.
void adviseResultPages(void* block, size_t bytes) noexcept;

// Bytes one thread's working state holds for a mesh of vertexCount vertices.
size_t marchStateBytes(int32_t vertexCount, bool onlyTargets) noexcept;

}  // namespace meshdist
