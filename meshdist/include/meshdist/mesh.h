// Building a mesh for the distance core. A mesh never changes after it is
// built; every march brings its own working state, so any number of marches
// may read one mesh at once. Nothing here knows about a host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "meshdist/owned.h"

namespace meshdist {

// The distance of a vertex that is far or was never reached.
constexpr double FAR_DISTANCE = 9999999.0;
constexpr int32_t NO_VERTEX = -1;

enum class MeshStatus : int32_t {
  OK = 0,
  OUT_OF_MEMORY_TRIANGLES,  // "Out of memory for triangles"
  OUT_OF_MEMORY_VERTICES,   // "Out of memory for vertiexes"
  INVALID_FACE_INDEX,       // a face names a vertex outside 0 ... vertexCount-1
  INVALID_COUNT,            // a negative vertex or face count
};

// The arrays a mesh is built from, read in place with their own strides:
// vertex i is (x[i*coordinateStride], y[...], z[...]) and corner k of face f
// is faces[f*faceStride + k*cornerStride], 0-based. Separate coordinate
// vectors and a column-major F-by-3 face matrix (the MATLAB layout) have
// coordinateStride 1, faceStride 1, cornerStride faceCount; an interleaved
// row-major n-by-3 V and m-by-3 F (the numpy layout) have 3, 3 and 1.
struct MeshInput {
  const double* x = nullptr;
  const double* y = nullptr;
  const double* z = nullptr;
  ptrdiff_t coordinateStride = 1;
  const int32_t* faces = nullptr;
  ptrdiff_t faceStride = 1;
  ptrdiff_t cornerStride = 0;
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
};

// The built mesh; opaque outside the core.
class Mesh;
template <>
void release<Mesh>(Mesh* mesh) noexcept;

// Builds a complete mesh (neighbour lists, angle records and the links the
// march reads). Counts and face indices are checked. On failure the owner is
// empty, *status says why, and nothing is left allocated.
Owned<Mesh> buildMesh(const MeshInput& input, MeshStatus* status) noexcept;

// First face (0-based) naming a vertex outside 0 ... vertexCount-1, or -1.
int32_t findInvalidFace(const MeshInput& input) noexcept;

// Short reason for a failed build, e.g. "Out of memory for triangles".
const char* meshStatusText(MeshStatus status) noexcept;

int32_t meshVertexCount(const Mesh& mesh) noexcept;

// Bytes the mesh holds: every block it owns, at its allocated size. No
// working state (see marchStateBytes in distance_maps.h).
size_t meshMemoryBytes(const Mesh& mesh) noexcept;

}  // namespace meshdist
