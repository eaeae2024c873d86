// The geometry a mesh is built from: copied coordinates and faces, and every
// vertex's incident-face list. It lives only while the mesh is constructed;
// the march needs none of it.
#pragma once

#include <cmath>
#include <cstdint>

#include "meshdist/mesh.h"
#include "memory/owned_array.h"

namespace meshdist {

struct Triangle {
  int32_t vertices[3];  // in the column order of the face matrix
};

// A vertex's coordinates together, so that one cache line gives all three.
struct VertexCoordinates {
  double x;
  double y;
  double z;
};

// One face of a vertex v and one of the two other corners of that face (the
// next or previous vertex of v's corner there).
struct CornerFace {
  int32_t other;
  int32_t face;
};

// Vertices with more faces than this get a sorted index of their faces, so
// that the faces two vertices share are found by a binary search and not by
// scanning both lists; below it the scan is cheaper.
constexpr int32_t INDEXED_VERTEX_FACES = 16;

struct MeshGeometry {
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  OwnedArray<VertexCoordinates> coordinates;  // vertexCount, copied bit for bit
  OwnedArray<Triangle> triangles;             // faceCount
  OwnedArray<int32_t> triangleStart;    // vertexCount + 1: faces of v are triangleStart[v] ... triangleStart[v+1]-1
  OwnedArray<int32_t> vertexTriangles;  // 3 * faceCount face indices, ascending within each vertex
  // For every vertex with more than INDEXED_VERTEX_FACES faces, the pairs
  // (other corner, face) of its distinct faces, sorted by other corner, then
  // face: cornerFaces[cornerFaceStart[v]] ... cornerFaces[cornerFaceStart[v+1]-1],
  // empty for other vertices. Both empty when no vertex has that many faces.
  OwnedArray<int32_t> cornerFaceStart;  // vertexCount + 1
  OwnedArray<CornerFace> cornerFaces;
};

// Copies coordinates and faces and builds the incidence lists: every face j,
// in ascending order, is entered into the lists of its first, second and
// third vertex, so a face naming a vertex twice is entered twice. Face
// indices must already lie in 0 ... vertexCount-1 and counts be
// non-negative. On failure returns the reason; `geometry` (empty when
// given) may hold part of what was built, which its owners release.
MeshStatus meshLoadGeometry(MeshGeometry* geometry, const MeshInput& input);

inline int32_t geometryTriangleCount(const MeshGeometry* geometry, int32_t v) {
  return geometry->triangleStart[v + 1] - geometry->triangleStart[v];
}

// The lowest-numbered face other than `excluded` incident to both a and b,
// and its third vertex; false when there is none.
bool findTriangleAcrossEdge(const MeshGeometry* geometry, int32_t excluded, int32_t a, int32_t b,
                            int32_t* face, int32_t* third);

// The corner of face `face` at vertex v: its next and previous vertices, v
// being located at the first of positions 0, 1, 2 that holds it.
// Inline: every corner walk and face search asks it.
inline void triangleCorner(const Triangle& face, int32_t v, int32_t* next, int32_t* previous) {
  const int32_t k = face.vertices[0] == v ? 0 : (face.vertices[1] == v ? 1 : 2);
  *next = face.vertices[(k + 1) % 3];
  *previous = face.vertices[(k + 2) % 3];
}

// Euclidean distance of two vertices; FAR_DISTANCE when either is NO_VERTEX.
// The same bits either way round. Inline: the corner walk calls it at
// every step.
inline double vertexDistance(const MeshGeometry* geometry, int32_t a, int32_t b) {
  if (a == NO_VERTEX || b == NO_VERTEX) return FAR_DISTANCE;
  const VertexCoordinates& pa = geometry->coordinates[a];
  const VertexCoordinates& pb = geometry->coordinates[b];
  const double dx = pb.x - pa.x;
  const double dy = pb.y - pa.y;
  const double dz = pb.z - pa.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The dot product of the sides v-a and v-b.
inline double cornerDot(const MeshGeometry* geometry, int32_t v, int32_t a, int32_t b) {
  const VertexCoordinates& pv = geometry->coordinates[v];
  const VertexCoordinates& pa = geometry->coordinates[a];
  const VertexCoordinates& pb = geometry->coordinates[b];
  return (pa.x - pv.x) * (pb.x - pv.x) + (pa.y - pv.y) * (pb.y - pv.y) + (pa.z - pv.z) * (pb.z - pv.z);
}

}  // namespace meshdist
