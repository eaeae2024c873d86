// The mesh record inside the core: neighbour lists and angle records in the
// compact form the march reads (mesh_stream.h). Outside the core a Mesh is
// opaque (meshdist/mesh.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "meshdist/mesh.h"
#include "memory/owned_array.h"

namespace meshdist {

// What one vertex may hold: records of its corners, and entries in its
// neighbour list made by the unfolding of other vertices' corners.
constexpr int32_t MAX_VERTEX_ANGLES = 31;
constexpr int32_t MAX_VERTEX_NEIGHBOURS = 95;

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

class Mesh {
 public:
  int32_t vertexCount = 0;
  int32_t angleCount = 0;           // records in angleShapes, followed there by one spare record
  OwnedArray<int32_t> streamStart;  // vertexCount + 1: u's lists are stream[streamStart[u]] ... stream[streamStart[u+1]-1]
  // The per-vertex lists, laid out as mesh_stream.h says: streamStart[vertexCount]
  // words and STREAM_SLACK_WORDS zeros, or more.
  OwnedArray<int32_t> stream;
  OwnedArray<AngleShape> angleShapes;

  // Gives every array back; the record stays, with no vertices (the registry
  // keeps released records).
  void releaseArrays() noexcept { *this = Mesh(); }
};

}  // namespace meshdist
