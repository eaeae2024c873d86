// The geometry a mesh is built from: copied coordinates and faces, and every
// vertex's incident-face list. It lives only while the mesh is constructed;
// the march needs none of it.
#pragma once

#include <cstdint>

#include "mesh.h"

struct Triangle {
  int32_t vertices[3];  // in the column order of the face matrix
};

// A vertex's coordinates together, so that one cache line gives all three.
struct VertexCoordinates {
  double x;
  double y;
  double z;
};

struct MeshGeometry {
  int32_t vertexCount;
  int32_t faceCount;
  VertexCoordinates* coordinates;  // vertexCount, copied bit for bit
  Triangle* triangles;       // faceCount
  int32_t* triangleStart;    // vertexCount + 1: faces of v are triangleStart[v] ... triangleStart[v+1]-1
  int32_t* vertexTriangles;  // 3 * faceCount face indices, ascending within each vertex
};

// Copies coordinates and faces and builds the incidence lists: every face j,
// in ascending order, is entered into the lists of its first, second and
// third vertex, so a face naming a vertex twice is entered twice. Face
// indices must already lie in 0 ... vertexCount-1. On failure releases
// everything and returns the reason.
MeshStatus meshLoadGeometry(MeshGeometry* geometry, const double* x, const double* y,
                            const double* z, const int32_t* faces, int32_t vertexCount,
                            int32_t faceCount);

void geometryRelease(MeshGeometry* geometry);

inline int32_t geometryTriangleCount(const MeshGeometry* geometry, int32_t v) {
  return geometry->triangleStart[v + 1] - geometry->triangleStart[v];
}
