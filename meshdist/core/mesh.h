// The mesh record of the distance module: neighbour lists and angle records
// in the compact form the march reads. A mesh never changes after it is
// built; each march brings its own working state (front_propagation.h), so
// any number of marches may read one mesh at once. Nothing here knows about
// the host.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr double FAR_DISTANCE = 9999999.0;
constexpr int32_t NO_VERTEX = -1;
constexpr int32_t MAX_VERTEX_TRIANGLES = 32;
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

// The lists the march reads when it accepts a vertex u lie in one stream of
// 32-bit words, vertex after vertex, so that one run of cache lines holds
// them: a header (u's entry count and link count), then the entries of u's
// neighbour list in list order, then the links of all entries, entry after
// entry.
// An entry: the neighbour w, its link count, and where w's own lists begin
//   (so that they can be fetched early, while w waits in the heap).
// A link, one per record of w that names u, in record order: the record's
//   other far vertex, 2 * record index + (1 when u is the record's vertexB),
//   and the record's side from w to u (a double in two words).
// A neighbour that shares a face with u but has no record naming u (its
// corners there were obtuse and found no split) gets one edge link instead:
// other vertex u itself, the spare record, and the edge's length.
constexpr int32_t STREAM_HEADER_WORDS = 2;
constexpr int32_t ENTRY_WORDS = 3;
constexpr int32_t LINK_WORDS = 4;
// Zero words after the last vertex's lists, so that reading ahead of any
// vertex's lists stays inside the stream.
constexpr int32_t STREAM_SLACK_WORDS = 128;

struct Mesh {
  int32_t vertexCount;
  int32_t faceCount;
  int32_t angleCount;        // records in angleShapes, followed there by one spare record
  int32_t* streamStart;      // vertexCount + 1: u's lists are stream[streamStart[u]] ... stream[streamStart[u+1]-1]
  int32_t* stream;
  AngleShape* angleShapes;
};

// Builds a complete mesh (neighbour lists, angle records and the links the
// march reads). Face indices are checked. On failure
// returns nullptr, sets *status, and leaves nothing allocated.
Mesh* meshCreate(const double* x, const double* y, const double* z, const int32_t* faces,
                 int32_t vertexCount, int32_t faceCount, MeshStatus* status);

// Releases a mesh and everything it owns, the record included.
void meshDestroy(Mesh* mesh);

// First face row (0-based) naming a vertex outside 0 ... vertexCount-1, or -1.
int32_t meshFindInvalidFace(const int32_t* faces, int32_t faceCount, int32_t vertexCount);

// Short reason for a failed build, e.g. "Out of memory for triangles".
const char* meshStatusText(MeshStatus status);

// Bytes held by the mesh (no working state: see marchStateBytes).
size_t meshMemoryBytes(const Mesh* mesh);
