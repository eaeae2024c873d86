// The mesh record of the distance module: neighbour lists and angle records
// in the compact form the march reads. A mesh never changes after it is
// built; each march brings its own working state (front_propagation.h), so
// any number of marches may read one mesh at once. Nothing here knows about
// the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh_stream.h"

constexpr double FAR_DISTANCE = 9999999.0;
constexpr int32_t NO_VERTEX = -1;
constexpr int32_t MAX_VERTEX_ANGLES = 31;
constexpr int32_t MAX_VERTEX_NEIGHBOURS = 95;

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

// What the mesh keeps of an angle record: its cosine and side lengths. The
// march derives the coefficients from them when a two-point update is due:
// the arithmetic is the same as at build time, so the bits are too, and the
// 24-byte record halves the bytes that the march's cache misses fetch.
struct AngleShape {
  double cosine;
  double lengthA;
  double lengthB;
};

// The coefficient formulas of an angle record, one rounding per operation.
inline AngleCoefficients angleShapeCoefficients(const AngleShape& shape) {
  const double sineSquared = 1.0 - shape.cosine * shape.cosine;
  const double slopeA = ((shape.lengthA * shape.cosine) * 2.0) / shape.lengthB - 2.0;
  const double slopeB = ((shape.lengthB * shape.cosine) * 2.0) / shape.lengthA - 2.0;
  const double lengthASquared = shape.lengthA * shape.lengthA;
  const double lengthBSquared = shape.lengthB * shape.lengthB;
  AngleCoefficients coefficients;
  coefficients.slopeA = slopeA;
  coefficients.slopeB = slopeB;
  coefficients.quadA = 1.0 - ((slopeB + 1.0) * lengthASquared) / lengthBSquared;
  coefficients.quadB = 1.0 - ((slopeA + 1.0) * lengthBSquared) / lengthASquared;
  coefficients.offsetA = -(lengthASquared * sineSquared);
  coefficients.offsetB = -(lengthBSquared * sineSquared);
  return coefficients;
}

struct Mesh {
  int32_t vertexCount;
  int32_t angleCount;        // records in angleShapes, followed there by one spare record
  int32_t* streamStart;      // vertexCount + 1: u's lists are stream[streamStart[u]] ... stream[streamStart[u+1]-1]
  int32_t* stream;           // the per-vertex lists, laid out as mesh_stream.h says
  size_t streamWords;        // allocated words of stream: streamStart[vertexCount] + STREAM_SLACK_WORDS, or more
  AngleShape* angleShapes;
};

// Builds a complete mesh (neighbour lists, angle records and the links the
// march reads). Face indices are checked. On failure
// returns nullptr, sets *status, and leaves nothing allocated.
Mesh* meshCreate(const double* x, const double* y, const double* z, const int32_t* faces,
                 int32_t vertexCount, int32_t faceCount, MeshStatus* status);

// Releases a mesh and everything it owns, the record included.
void meshDestroy(Mesh* mesh);

// Releases everything a mesh owns but its record, which is left empty (no
// vertices, no arrays) and may still be passed to meshDestroy.
void meshReleaseContents(Mesh* mesh);

// First face row (0-based) naming a vertex outside 0 ... vertexCount-1, or -1.
int32_t meshFindInvalidFace(const int32_t* faces, int32_t faceCount, int32_t vertexCount);

// Short reason for a failed build, e.g. "Out of memory for triangles".
const char* meshStatusText(MeshStatus status);

// Bytes the mesh holds, from the sizes of its blocks (no working state: see
// marchStateBytes).
size_t meshMemoryBytes(const Mesh* mesh);
