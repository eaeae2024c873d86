// Small meshes and march drivers shared by the core tests.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "build/angle_records.h"
#include "build/mesh_geometry.h"
#include "march/front_propagation.h"
#include "march/march_state.h"
#include "meshdist/mesh.h"
#include "mesh/mesh_record.h"
#include "test_meshes.h"

using namespace meshdist;

using Point = std::array<double, 3>;
using Face = std::array<int32_t, 3>;

inline TestMesh meshFromLists(const std::vector<Point>& points, const std::vector<Face>& faces) {
  TestMesh mesh;
  mesh.vertexCount = static_cast<int32_t>(points.size());
  mesh.faceCount = static_cast<int32_t>(faces.size());
  for (const Point& p : points) {
    mesh.x.push_back(p[0]);
    mesh.y.push_back(p[1]);
    mesh.z.push_back(p[2]);
  }
  mesh.faces.resize(3 * faces.size());
  for (size_t j = 0; j < faces.size(); ++j) {
    for (size_t k = 0; k < 3; ++k) mesh.faces[k * faces.size() + j] = faces[j][k];
  }
  return mesh;
}

inline Owned<Mesh> buildTestMesh(const TestMesh& mesh, MeshStatus* status = nullptr) {
  MeshStatus ignored;
  return buildMesh(meshInput(mesh), status ? status : &ignored);
}

// A working state for a test; aborts the test binary when it cannot be had,
// which no test here provokes.
inline MarchState heldState(int32_t vertexCount) {
  MarchState state = obtainMarchState(vertexCount);
  if (!state) std::abort();
  return state;
}

inline std::vector<double> marchValues(const Mesh* mesh, const std::vector<double>& initial,
                                       MarchState* state = nullptr) {
  MarchState own = heldState(state ? 0 : mesh->vertexCount);
  MarchState* used = state ? state : &own;
  propagateFront(mesh, used, initial.data());
  return std::vector<double>(used->distance, used->distance + mesh->vertexCount);
}

inline std::vector<double> marchFrom(const Mesh* mesh, int32_t source) {
  std::vector<double> initial(mesh->vertexCount, INFINITY);
  initial[source] = 0.0;
  return marchValues(mesh, initial);
}

// Build-time lists of a mesh, for tests of the records and neighbour lists.
struct MeshLists {
  MeshGeometry geometry;
  AngleLists lists;

  std::vector<AngleSides> angles(int32_t v) const {
    std::vector<AngleSides> records;
    for (int32_t r = lists.angleStart[v]; r < lists.angleStart[v + 1]; ++r) records.push_back(listsAngle(&lists, r));
    return records;
  }
  std::vector<int32_t> neighbours(int32_t v) const {
    return std::vector<int32_t>(lists.neighbours.get() + lists.neighbourStart[v],
                                lists.neighbours.get() + lists.neighbourStart[v + 1]);
  }
  std::vector<int32_t> triangles(int32_t v) const {
    return std::vector<int32_t>(geometry.vertexTriangles.get() + geometry.triangleStart[v],
                                geometry.vertexTriangles.get() + geometry.triangleStart[v + 1]);
  }
};

inline MeshLists buildLists(const TestMesh& mesh) {
  MeshLists built;
  meshLoadGeometry(&built.geometry, meshInput(mesh));
  buildAngleRecords(&built.geometry, &built.lists);
  return built;
}

// The obtuse corner of face (0, 1, 2) at O = (0, 0, 0) with A0 = (-0.5, 1, 0)
// and B0 = (2, 0, 0); face (1, 3, 2) across its opposite edge has
// S = (0.6, 2, 0), which splits it in one step. `acute` thin faces around O
// below the x axis come first in face order, so O holds that many records
// before the split.
inline TestMesh fanWithObtuseCorner(int32_t acute) {
  std::vector<Point> points = {{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}, {0.6, 2, 0}};
  std::vector<Face> faces;
  for (int32_t i = 0; i <= acute; ++i) {
    const double angle = M_PI * (1.1 + 0.8 * i / acute);
    points.push_back({std::cos(angle), std::sin(angle), 0});
  }
  for (int32_t i = 0; i < acute; ++i) faces.push_back({0, 4 + i, 5 + i});
  faces.push_back({0, 1, 2});
  faces.push_back({1, 3, 2});
  return meshFromLists(points, faces);
}
