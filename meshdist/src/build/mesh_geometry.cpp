#include "build/mesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace meshdist {
namespace {

bool isIndexed(const MeshGeometry* geometry, int32_t v) {
  return geometryTriangleCount(geometry, v) > INDEXED_VERTEX_FACES;
}

// A function object, so that the sort inlines the comparison.
struct CornerFaceBefore {
  bool operator()(const CornerFace& p, const CornerFace& q) const {
    return p.other < q.other || (p.other == q.other && p.face < q.face);
  }
};

// The first entry of v's index whose other corner is `other` or later.
const CornerFace* firstCornerFace(const MeshGeometry* geometry, int32_t v, int32_t other) {
  const CornerFace* begin = geometry->cornerFaces.get() + geometry->cornerFaceStart[v];
  const CornerFace* end = geometry->cornerFaces.get() + geometry->cornerFaceStart[v + 1];
  // A plain halving search on the other corner alone, without branches.
  const CornerFace* first = begin;
  size_t count = static_cast<size_t>(end - begin);
  while (count > 1) {
    const size_t half = count / 2;
    first = first[half - 1].other < other ? first + half : first;
    count -= half;
  }
  return count == 1 && first->other < other ? first + 1 : first;
}

const CornerFace* cornerFaceEnd(const MeshGeometry* geometry, int32_t v) {
  return geometry->cornerFaces.get() + geometry->cornerFaceStart[v + 1];
}

// The index of every vertex with many faces; false when out of memory.
bool buildCornerFaceIndex(MeshGeometry* geometry) {
  const int32_t vertexCount = geometry->vertexCount;
  size_t total = 0;
  for (int32_t v = 0; v < vertexCount; ++v) {
    if (isIndexed(geometry, v)) total += 2 * static_cast<size_t>(geometryTriangleCount(geometry, v));
  }
  if (total == 0) return true;
  if (total > static_cast<size_t>(INT32_MAX)) return false;
  geometry->cornerFaceStart = OwnedArray<int32_t>::obtain(static_cast<size_t>(vertexCount) + 1);
  geometry->cornerFaces = OwnedArray<CornerFace>::obtain(total);
  if (!geometry->cornerFaceStart || !geometry->cornerFaces) return false;
  int32_t filled = 0;
  for (int32_t v = 0; v < vertexCount; ++v) {
    geometry->cornerFaceStart[v] = filled;
    if (!isIndexed(geometry, v)) continue;
    int32_t previousFace = -1;
    for (int32_t i = geometry->triangleStart[v]; i < geometry->triangleStart[v + 1]; ++i) {
      const int32_t face = geometry->vertexTriangles[i];
      // A face naming v twice is listed twice: index it once.
      if (face == previousFace) continue;
      previousFace = face;
      int32_t next, previous;
      triangleCorner(geometry->triangles[face], v, &next, &previous);
      geometry->cornerFaces[filled++] = CornerFace{next, face};
      if (previous != next) geometry->cornerFaces[filled++] = CornerFace{previous, face};
    }
    std::stable_sort(geometry->cornerFaces.get() + geometry->cornerFaceStart[v], geometry->cornerFaces.get() + filled,
              CornerFaceBefore());
  }
  geometry->cornerFaceStart[vertexCount] = filled;
  return true;
}

// The lowest-numbered face other than `excluded` that names both a and b
// (for a == b: any face of a); false when there is none. Logarithmic in the
// valences.
bool geometryFindSharedFace(const MeshGeometry* geometry, int32_t excluded, int32_t a, int32_t b,
                            int32_t* face) {
  if (a == b) {
    // Every face of a names a and b; the list is ascending.
    for (int32_t i = geometry->triangleStart[a]; i < geometry->triangleStart[a + 1]; ++i) {
      if (geometry->vertexTriangles[i] != excluded) {
        *face = geometry->vertexTriangles[i];
        return true;
      }
    }
    return false;
  }
  if (isIndexed(geometry, a) || isIndexed(geometry, b)) {
    const int32_t hub = isIndexed(geometry, a) ? a : b;
    const int32_t other = hub == a ? b : a;
    // The faces naming both, ascending; each at most once.
    const CornerFace* end = cornerFaceEnd(geometry, hub);
    for (const CornerFace* p = firstCornerFace(geometry, hub, other); p != end && p->other == other; ++p) {
      if (p->face != excluded) {
        *face = p->face;
        return true;
      }
    }
    return false;
  }
  const int32_t* listA = geometry->vertexTriangles.get() + geometry->triangleStart[a];
  const int32_t* listB = geometry->vertexTriangles.get() + geometry->triangleStart[b];
  const int32_t countA = geometryTriangleCount(geometry, a);
  const int32_t countB = geometryTriangleCount(geometry, b);
  for (int32_t i = 0; i < countA; ++i) {
    const int32_t candidate = listA[i];
    if (candidate == excluded) continue;
    for (int32_t j = 0; j < countB; ++j) {
      if (listB[j] == candidate) {
        *face = candidate;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

MeshStatus meshLoadGeometry(MeshGeometry* geometry, const MeshInput& input) {
  const int32_t vertexCount = input.vertexCount;
  const int32_t faceCount = input.faceCount;
  geometry->vertexCount = vertexCount;
  geometry->faceCount = faceCount;
  const size_t vertices = static_cast<size_t>(vertexCount);
  const size_t faceRows = static_cast<size_t>(faceCount);

  // Three incidence entries per face must fit 32-bit offsets.
  if (faceRows > INT32_MAX / 3) return MeshStatus::OUT_OF_MEMORY_TRIANGLES;
  geometry->triangles = OwnedArray<Triangle>::obtain(faceRows);
  geometry->vertexTriangles = geometry->triangles ? OwnedArray<int32_t>::obtain(3 * faceRows) : OwnedArray<int32_t>();
  if (!geometry->vertexTriangles) return MeshStatus::OUT_OF_MEMORY_TRIANGLES;
  geometry->coordinates = OwnedArray<VertexCoordinates>::obtain(vertices);
  geometry->triangleStart = geometry->coordinates ? OwnedArray<int32_t>::obtain(vertices + 1) : OwnedArray<int32_t>();
  if (!geometry->triangleStart) return MeshStatus::OUT_OF_MEMORY_VERTICES;

  const ptrdiff_t step = input.coordinateStride;
  for (size_t i = 0; i < vertices; ++i) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) * step;
    geometry->coordinates[i] = VertexCoordinates{input.x[at], input.y[at], input.z[at]};
  }
  for (size_t j = 0; j < faceRows; ++j) {
    const int32_t* row = input.faces + static_cast<ptrdiff_t>(j) * input.faceStride;
    for (size_t k = 0; k < 3; ++k) geometry->triangles[j].vertices[k] = row[static_cast<ptrdiff_t>(k) * input.cornerStride];
  }

  // Incidence by counting: offsets first, then every face in ascending order.
  int32_t* start = geometry->triangleStart.get();
  std::memset(start, 0, (vertices + 1) * sizeof(int32_t));
  for (size_t j = 0; j < faceRows; ++j) {
    for (int32_t v : geometry->triangles[j].vertices) start[v + 1] += 1;
  }
  for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
  for (size_t j = 0; j < faceRows; ++j) {
    for (int32_t v : geometry->triangles[j].vertices) {
      geometry->vertexTriangles[start[v]++] = static_cast<int32_t>(j);
    }
  }
  // The fill moved every start to the next vertex's start: shift back.
  for (size_t v = vertices; v > 0; --v) start[v] = start[v - 1];
  start[0] = 0;
  if (!buildCornerFaceIndex(geometry)) return MeshStatus::OUT_OF_MEMORY_TRIANGLES;
  return MeshStatus::OK;
}

bool findTriangleAcrossEdge(const MeshGeometry* geometry, int32_t excluded, int32_t a, int32_t b,
                            int32_t* face, int32_t* third) {
  int32_t candidate;
  if (!geometryFindSharedFace(geometry, excluded, a, b, &candidate)) return false;
  const int32_t* f = geometry->triangles[candidate].vertices;
  if (f[0] == a) {
    *third = f[1] == b ? f[2] : f[1];
  } else if (f[1] == a) {
    *third = f[0] == b ? f[2] : f[0];
  } else {
    *third = f[0] == b ? f[1] : f[0];
  }
  *face = candidate;
  return true;
}

}  // namespace meshdist
