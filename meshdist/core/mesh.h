// Mesh records of the distance module: the immutable part of a mesh (geometry,
// neighbour lists, angle records) and the working state of one march.
// Nothing here knows about the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trial_heap.h"

constexpr double FAR_DISTANCE = 9999999.0;
constexpr int32_t NO_VERTEX = -1;
constexpr int32_t MAX_VERTEX_TRIANGLES = 32;
constexpr int32_t MAX_VERTEX_ANGLES = 31;
constexpr int32_t MAX_VERTEX_NEIGHBOURS = 95;

// The working state of one march: every vertex's distance and the trial heap.
struct MarchState {
  double* distance;  // vertexCount values
  TrialHeap heap;
};

enum class MeshStatus : int32_t {
  OK = 0,
  OUT_OF_MEMORY_TRIANGLES,  // "Out of memory for triangles"
  OUT_OF_MEMORY_VERTICES,   // "Out of memory for vertiexes"
  INVALID_FACE_INDEX,       // a face names a vertex outside 0 ... vertexCount-1
  INVALID_COUNT,            // a negative vertex or face count
};

struct Mesh {
  int32_t vertexCount;
  int32_t faceCount;
  // ... geometry, compact neighbour lists and angle records (core-defined) ...
  MarchState work;  // the mesh's own working state
};

// Builds a complete mesh (geometry, incidence, neighbour lists, angle records
// with coefficients, working state). Face indices are checked. On failure
// returns nullptr, sets *status, and leaves nothing allocated.
Mesh* meshCreate(const double* x, const double* y, const double* z, const int32_t* faces,
                 int32_t vertexCount, int32_t faceCount, MeshStatus* status);

// Releases a mesh and everything it owns, the record included.
void meshDestroy(Mesh* mesh);

// First face row (0-based) naming a vertex outside 0 ... vertexCount-1, or -1.
int32_t meshFindInvalidFace(const int32_t* faces, int32_t faceCount, int32_t vertexCount);

// Short reason for a failed build, e.g. "Out of memory for triangles".
const char* meshStatusText(MeshStatus status);

// Bytes held by the mesh, working state included.
size_t meshMemoryBytes(const Mesh* mesh);
