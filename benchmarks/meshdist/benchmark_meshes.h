// The generated meshes the meshdist benchmarks share, so that every
// benchmark that names "grid512" or "icosphere7" measures the same mesh.
#pragma once

#include <cstdint>

#include "test_meshes.h"

constexpr uint64_t BENCHMARK_GRID_SEED = 20261218;
constexpr double BENCHMARK_GRID_JITTER = 0.3;

// An icosphere of the given subdivisions, or with 0 subdivisions a jittered
// planar grid of gridSide by gridSide vertices.
inline TestMesh makeBenchmarkMesh(int icosphereSubdivisions, int gridSide) {
  return icosphereSubdivisions > 0 ? makeIcosphere(icosphereSubdivisions)
                                   : makeJitteredGrid(gridSide, BENCHMARK_GRID_JITTER, BENCHMARK_GRID_SEED);
}
