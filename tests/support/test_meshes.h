// Generated triangle meshes with known exact distances, for tests and
// benchmarks: a unit icosphere (great-circle distances) and a jittered planar
// grid (Euclidean distances, with many obtuse corners).
#pragma once

#include <cstdint>
#include <vector>

#include "meshdist/mesh.h"

struct TestMesh {
  std::vector<double> x, y, z;
  std::vector<int32_t> faces;  // faceCount-by-3, column-major, 0-based
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
};

// The mesh as the core reads it: separate coordinate vectors and a
// column-major face matrix.
inline meshdist::MeshInput meshInput(const TestMesh& mesh) {
  return meshdist::MeshInput{mesh.x.data(), mesh.y.data(), mesh.z.data(), 1, mesh.faces.data(), 1,
                             mesh.faceCount, mesh.vertexCount, mesh.faceCount};
}

// Icosahedron subdivided `subdivisions` times, projected on the unit sphere:
// 10 * 4^subdivisions + 2 vertices (6: 40962, 7: 163842, 8: 655362, 9: 2621442).
TestMesh makeIcosphere(int subdivisions);

// n-by-n vertices on [0,1]^2, every interior vertex moved by up to
// `jitter` times the spacing in x and y, each cell cut along a diagonal
// chosen by a seeded random generator. Vertex (i, j) has index i + n*j.
TestMesh makeJitteredGrid(int n, double jitter, uint64_t seed);

// Great-circle distance between two points of the unit sphere.
double greatCircleDistance(const TestMesh& mesh, int32_t a, int32_t b);

// Euclidean distance between two vertices.
double euclideanDistance(const TestMesh& mesh, int32_t a, int32_t b);

// Reproducible pseudo-random numbers (splitmix64).
struct TestRandom {
  uint64_t state;
  explicit TestRandom(uint64_t seed) : state(seed) {}
  uint64_t next();
  double uniform();  // in [0, 1)
};
