// Mesh records of the distance module: the immutable part of a mesh (the
// neighbour lists and angle records in the compact form the march reads) and
// the working state of one march. Nothing here knows about the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trial_heap.h"

constexpr double FAR_DISTANCE = 9999999.0;
constexpr int32_t NO_VERTEX = -1;
constexpr int32_t MAX_VERTEX_TRIANGLES = 32;
constexpr int32_t MAX_VERTEX_ANGLES = 31;
constexpr int32_t MAX_VERTEX_NEIGHBOURS = 95;
constexpr int32_t NO_ANGLE = -1;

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

// The coefficients of the two-point update of one angle record.
struct AngleCoefficients {
  double slopeA;
  double slopeB;
  double quadA;
  double quadB;
  double offsetA;
  double offsetB;
};

// One record of neighbour w that names the current vertex u, as the march
// needs it when u is accepted: the side w-u and the record's other far vertex.
struct AngleLink {
  int32_t otherVertex;  // the record's far vertex that is not u (u itself on an edge link)
  int32_t angleSide;    // 2 * record index, + 1 when u is the record's vertexB; NO_ANGLE on an edge link
  double length;        // the record's lengthA (u is vertexA) or lengthB (u is vertexB)
};

// One entry of a vertex's neighbour list, followed in `angleLinks` by the
// links of that neighbour's records that name the vertex. An entry for a
// vertex that shares a face with the list's owner but has no record naming
// it carries one edge link with the edge's length instead.
struct NeighbourEntry {
  int32_t vertex;
  int32_t linkCount;
};

struct Mesh {
  int32_t vertexCount;
  int32_t faceCount;
  int32_t angleCount;          // records in angleCoefficients
  int32_t* neighbourStart;     // vertexCount + 1: entries of u are neighbourStart[u] ... neighbourStart[u+1]-1
  NeighbourEntry* neighbours;  // every vertex's neighbour list, in list order
  int32_t* linkStart;          // vertexCount + 1: first link of u's first entry
  AngleLink* angleLinks;
  AngleCoefficients* angleCoefficients;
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

// A working state of its own for a march on `mesh` alongside others; false
// (nothing held) when out of memory. The mesh's own state is `mesh->work`.
bool marchStateCreate(MarchState* state, int32_t vertexCount);
void marchStateDestroy(MarchState* state);
