/*
 * Runs the same start columns through the core and through the reference, then compares the
 * results bit by bit. Both runners build one mesh from the same test arrays and march each column
 * on it, giving one distance column per start column in the same order, so a caller can pair them
 * by index.
 */
#include "march_runners.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "meshdist/distance_maps.h"
#include "meshdist/mesh.h"

// Through the public face: one call marching every column on the calling
// thread, as the module's "march" does.
bool coreMarches(const TestMesh& mesh, const DistanceColumns& initial, DistanceColumns* distances,
                 std::string* failure) {
  meshdist::MeshStatus status = meshdist::MeshStatus::OK;
  meshdist::Owned<meshdist::Mesh> core = meshdist::buildMesh(meshInput(mesh), &status);
  if (!core) {
    *failure = meshdist::meshStatusText(status);
    return false;
  }
  const size_t vertices = static_cast<size_t>(mesh.vertexCount);
  std::vector<double> columns;
  // Lays the columns end to end: with 4 vertices, column 1 fills entries 4 to 7, and the results
  // are cut apart by the same stride.
  for (const std::vector<double>& column : initial) columns.insert(columns.end(), column.begin(), column.end());
  meshdist::MapRequest request;
  request.initialValues = columns.data();
  request.mapCount = initial.size();
  std::vector<double> result(vertices * initial.size());
  if (meshdist::marchDistanceMaps(*core, request, result.data()) != meshdist::MarchStatus::OK) {
    *failure = "no working state";
    return false;
  }
  // Cleared only after the march succeeded, so a failure leaves the caller's columns as they were.
  distances->clear();
  for (size_t c = 0; c < initial.size(); ++c) {
    distances->emplace_back(result.begin() + c * vertices, result.begin() + (c + 1) * vertices);
  }
  return true;
}

DistanceColumns referenceMarches(const TestMesh& mesh, const DistanceColumns& initial,
                                 reference::BuildOptions options, reference::UnfoldingStats* stats) {
  reference::Mesh ref;
  reference::meshBuild(&ref, mesh.x.data(), mesh.y.data(), mesh.z.data(), mesh.faces.data(), mesh.vertexCount,
                       mesh.faceCount, options);
  // Copied before any march, so the counts describe the build alone.
  if (stats) *stats = ref.stats;
  DistanceColumns distances;
  for (const std::vector<double>& column : initial) distances.push_back(reference::marchDistances(&ref, column));
  return distances;
}

int32_t countBitDifferences(const std::vector<double>& core, const std::vector<double>& ref, std::string* report) {
  if (core.size() != ref.size()) {
    *report += "different lengths\n";
    return -1;
  }
  int32_t differences = 0;
  for (size_t i = 0; i < core.size(); ++i) {
    // Not-a-number values may differ in sign or payload, which the byte comparison would report.
    if (std::isnan(core[i]) && std::isnan(ref[i])) continue;
    // Stricter than ==: 0.0 and -0.0 count as different.
    if (std::memcmp(&core[i], &ref[i], sizeof(double)) == 0) continue;
    // Counts every difference but prints only the first five.
    if (++differences <= 5) {
      char line[160];
      std::snprintf(line, sizeof line, "  vertex %zu: core %.17g (%a), reference %.17g (%a)\n", i, core[i], core[i],
                    ref[i], ref[i]);
      *report += line;
    }
  }
  return differences;
}

int32_t unfoldingStepLimit() { return reference::DEFAULT_UNFOLDING_STEP_LIMIT; }
