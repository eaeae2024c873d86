#include "march_runners.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "front_propagation.h"
#include "mesh.h"
#include "trial_heap.h"

bool coreMarches(const TestMesh& mesh, const DistanceColumns& initial, DistanceColumns* distances,
                 std::string* failure) {
  MeshStatus status = MeshStatus::OK;
  Mesh* core = meshCreate(mesh.x.data(), mesh.y.data(), mesh.z.data(), mesh.faces.data(), mesh.vertexCount,
                          mesh.faceCount, &status);
  if (core == nullptr) {
    *failure = meshStatusText(status);
    return false;
  }
  distances->clear();
  MarchState state;
  if (!marchStateCreate(&state, mesh.vertexCount)) {
    meshDestroy(core);
    *failure = "no working state";
    return false;
  }
  for (const std::vector<double>& column : initial) {
    propagateFront(core, &state, column.data());
    distances->emplace_back(state.distance, state.distance + mesh.vertexCount);
  }
  marchStateDestroy(&state);
  meshDestroy(core);
  return true;
}

DistanceColumns referenceMarches(const TestMesh& mesh, const DistanceColumns& initial,
                                 reference::BuildOptions options, reference::UnfoldingStats* stats) {
  reference::Mesh ref;
  reference::meshBuild(&ref, mesh.x.data(), mesh.y.data(), mesh.z.data(), mesh.faces.data(), mesh.vertexCount,
                       mesh.faceCount, options);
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
    if (std::isnan(core[i]) && std::isnan(ref[i])) continue;
    if (std::memcmp(&core[i], &ref[i], sizeof(double)) == 0) continue;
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
