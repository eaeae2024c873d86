/*
 * Copies the caller's coordinates and faces and derives from the faces a list of incident faces
 * per vertex. The lists share one array, divided by offsets that are built by counting, so no list
 * needs its own allocation. The structure is cleared before the first allocation, so a failure at
 * any point can go through geometryRelease.
 */
#include "mesh_geometry.h"

#include <cstring>

#include "core_memory.h"

void geometryRelease(MeshGeometry* geometry) {
  coreRelease(geometry->vertexTriangles);
  coreRelease(geometry->triangleStart);
  coreRelease(geometry->coordinates);
  coreRelease(geometry->triangles);
  *geometry = MeshGeometry();
}

MeshStatus meshLoadGeometry(MeshGeometry* geometry, const double* x, const double* y,
                            const double* z, const int32_t* faces, int32_t vertexCount,
                            int32_t faceCount) {
  *geometry = MeshGeometry();
  geometry->vertexCount = vertexCount;
  geometry->faceCount = faceCount;
  const size_t vertices = static_cast<size_t>(vertexCount);
  const size_t faceRows = static_cast<size_t>(faceCount);

  // Three incidence entries per face must fit 32-bit offsets.
  if (faceRows > INT32_MAX / 3) return MeshStatus::OUT_OF_MEMORY_TRIANGLES;
  geometry->triangles = coreAllocateArray<Triangle>(faceRows);
  // Exactly one entry per corner, including both entries of a face that repeats a vertex.
  geometry->vertexTriangles = coreAllocateArray<int32_t>(3 * faceRows);
  if (!geometry->triangles || !geometry->vertexTriangles) {
    geometryRelease(geometry);
    return MeshStatus::OUT_OF_MEMORY_TRIANGLES;
  }
  geometry->coordinates = coreAllocateArray<VertexCoordinates>(vertices);
  geometry->triangleStart = coreAllocateArray<int32_t>(vertices + 1);
  if (!geometry->coordinates || !geometry->triangleStart) {
    geometryRelease(geometry);
    return MeshStatus::OUT_OF_MEMORY_VERTICES;
  }

  for (size_t i = 0; i < vertices; ++i) geometry->coordinates[i] = VertexCoordinates{x[i], y[i], z[i]};
  for (size_t j = 0; j < faceRows; ++j) {
    for (size_t k = 0; k < 3; ++k) geometry->triangles[j].vertices[k] = faces[k * faceRows + j];
  }

  // Incidence by counting: offsets first, then every face in ascending order.
  int32_t* start = geometry->triangleStart;
  std::memset(start, 0, (vertices + 1) * sizeof(int32_t));
  for (size_t j = 0; j < faceRows; ++j) {
    // Faces (0,1,2) and (1,2,3) give counts 1, 2, 2, 1, and the running sum turns them into starts
    // 0, 1, 3, 5, 6.
    for (int32_t v : geometry->triangles[j].vertices) start[v + 1] += 1;
  }
  for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
  for (size_t j = 0; j < faceRows; ++j) {
    for (int32_t v : geometry->triangles[j].vertices) {
      // The start doubles as a write cursor. In that example vertex 1 receives faces 0 and 1 in
      // slots 1 and 2.
      geometry->vertexTriangles[start[v]++] = static_cast<int32_t>(j);
    }
  }
  // The fill moved every start to the next vertex's start: shift back.
  for (size_t v = vertices; v > 0; --v) start[v] = start[v - 1];
  start[0] = 0;
  return MeshStatus::OK;
}
