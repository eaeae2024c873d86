// Small meshes and march drivers shared by the core tests.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "angle_records.h"
#include "front_propagation.h"
#include "mesh.h"
#include "mesh_geometry.h"
#include "test_meshes.h"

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

inline Mesh* buildMesh(const TestMesh& mesh, MeshStatus* status = nullptr) {
  MeshStatus ignored;
  return meshCreate(mesh.x.data(), mesh.y.data(), mesh.z.data(), mesh.faces.data(), mesh.vertexCount,
                    mesh.faceCount, status ? status : &ignored);
}

// A working state for the duration of a test; aborts the test binary when
// it cannot be had, which no test here provokes.
struct HeldState {
  MarchState state;
  explicit HeldState(int32_t vertexCount) {
    if (!marchStateCreate(&state, vertexCount)) std::abort();
  }
  ~HeldState() { marchStateDestroy(&state); }
  HeldState(const HeldState&) = delete;
  HeldState& operator=(const HeldState&) = delete;
};

inline std::vector<double> marchValues(const Mesh* mesh, const std::vector<double>& initial,
                                       MarchState* state = nullptr) {
  HeldState own(state ? 0 : mesh->vertexCount);
  MarchState* used = state ? state : &own.state;
  propagateFront(mesh, used, initial.data());
  return std::vector<double>(used->distance, used->distance + mesh->vertexCount);
}

inline std::vector<double> marchFrom(const Mesh* mesh, int32_t source) {
  std::vector<double> initial(mesh->vertexCount, INFINITY);
  initial[source] = 0.0;
  return marchValues(mesh, initial);
}

// Build-time lists of a mesh, for tests of the records and neighbour lists.
struct BuiltLists {
  MeshGeometry geometry;
  AngleLists lists;
  explicit BuiltLists(const TestMesh& mesh) {
    meshLoadGeometry(&geometry, mesh.x.data(), mesh.y.data(), mesh.z.data(), mesh.faces.data(),
                     mesh.vertexCount, mesh.faceCount);
    buildAngleRecords(&geometry, &lists);
  }
  ~BuiltLists() {
    angleListsRelease(&lists);
    geometryRelease(&geometry);
  }
  BuiltLists(const BuiltLists&) = delete;
  BuiltLists& operator=(const BuiltLists&) = delete;

  std::vector<AngleSides> angles(int32_t v) const {
    return std::vector<AngleSides>(lists.angles + lists.angleStart[v], lists.angles + lists.angleStart[v + 1]);
  }
  std::vector<int32_t> neighbours(int32_t v) const {
    return std::vector<int32_t>(lists.neighbours + lists.neighbourStart[v],
                                lists.neighbours + lists.neighbourStart[v + 1]);
  }
  std::vector<int32_t> triangles(int32_t v) const {
    return std::vector<int32_t>(geometry.vertexTriangles + geometry.triangleStart[v],
                                geometry.vertexTriangles + geometry.triangleStart[v + 1]);
  }
};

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
