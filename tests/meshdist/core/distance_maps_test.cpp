// Many maps on one read-only mesh: the same bits on any number of threads,
// targets as the matching rows, and working states that cannot be had.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core_fixtures.h"
#include "memory/allocation_testing.h"
#include "meshdist/distance_maps.h"

namespace {

struct Maps {
  Owned<Mesh> mesh;
  std::vector<int32_t> sources;
  std::vector<double> initialValues;  // vertexCount-by-mapCount
  std::vector<std::vector<double>> expected;
};

// Every column marched one by one on a state of its own: what each column of
// marchDistanceMaps must equal bit for bit.
void fillExpected(Maps* maps) {
  const int32_t v = maps->mesh->vertexCount;
  if (!maps->sources.empty()) {
    for (int32_t source : maps->sources) maps->expected.push_back(marchFrom(maps->mesh.get(), source));
  } else {
    for (size_t c = 0; c * v < maps->initialValues.size(); ++c) {
      std::vector<double> column(maps->initialValues.begin() + c * v, maps->initialValues.begin() + (c + 1) * v);
      maps->expected.push_back(marchValues(maps->mesh.get(), column));
    }
  }
}

MapRequest requestFor(const Maps& maps, int32_t threads, const std::vector<int32_t>* targets) {
  MapRequest request{};
  if (!maps.sources.empty()) {
    request.sources = maps.sources.data();
    request.mapCount = maps.sources.size();
  } else {
    request.initialValues = maps.initialValues.data();
    request.mapCount = maps.initialValues.size() / maps.mesh->vertexCount;
  }
  if (targets) {
    request.onlyTargets = true;
    request.targets = targets->data();
    request.targetCount = targets->size();
  }
  request.threadCount = threads;
  return request;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectMapsFor(const Maps& maps, int32_t threads, const std::vector<int32_t>* targets) {
  const MapRequest request = requestFor(maps, threads, targets);
  const size_t rows = mapRowCount(*maps.mesh, request);
  std::vector<double> result(rows * request.mapCount, -1.0);
  ASSERT_EQ(marchDistanceMaps(*maps.mesh, request, result.data()), MarchStatus::OK);
  int32_t differences = 0;
  for (size_t c = 0; c < request.mapCount; ++c) {
    for (size_t i = 0; i < rows; ++i) {
      const int32_t vertex = targets ? (*targets)[i] : static_cast<int32_t>(i);
      differences += sameBits(result[c * rows + i], maps.expected[c][vertex]) ? 0 : 1;
    }
  }
  EXPECT_EQ(differences, 0) << threads << " threads, " << (targets ? "targets" : "all rows");
}

std::vector<int32_t> threadCounts() { return {0, 1, 2, 3, omp_get_num_procs(), 40}; }

TEST(DistanceMaps, SourcesGiveTheSameBitsOnAnyNumberOfThreads) {
  Maps maps;
  maps.mesh = buildTestMesh(makeJitteredGrid(30, 0.45, 8));
  ASSERT_TRUE(maps.mesh);
  const int32_t v = maps.mesh->vertexCount;
  maps.sources = {0, v - 1, 417, 417, 31, 450, 5, v / 2, 299, 1, 600, 12, 13};
  fillExpected(&maps);
  const std::vector<int32_t> targets = {v - 1, 0, 417, 417, 3, 899, 2};
  for (int32_t threads : threadCounts()) {
    expectMapsFor(maps, threads, nullptr);
    expectMapsFor(maps, threads, &targets);
  }
}

TEST(DistanceMaps, InitialValuesGiveTheSameBitsOnAnyNumberOfThreads) {
  Maps maps;
  maps.mesh = buildTestMesh(fanWithObtuseCorner(12));
  ASSERT_TRUE(maps.mesh);
  const int32_t v = maps.mesh->vertexCount;
  // Single seeds, several seeds, seeds only far, a not-a-number seed.
  const std::vector<std::vector<std::pair<int32_t, double>>> seeds = {
      {{3, 0.0}}, {{0, 0.5}, {9, 0.0}}, {{2, 1e300}}, {{1, NAN}, {4, 0.25}}, {}, {{v - 1, -1.0}, {2, 2.0}}};
  for (const auto& column : seeds) {
    std::vector<double> initial(v, INFINITY);
    for (const auto& [vertex, value] : column) initial[vertex] = value;
    maps.initialValues.insert(maps.initialValues.end(), initial.begin(), initial.end());
  }
  fillExpected(&maps);
  const std::vector<int32_t> targets = {0, 1, 3, 0};
  for (int32_t threads : threadCounts()) {
    expectMapsFor(maps, threads, nullptr);
    expectMapsFor(maps, threads, &targets);
  }
}

TEST(DistanceMaps, NoTargetsOrNoColumnsWriteNothing) {
  Maps maps;
  maps.mesh = buildTestMesh(makeJitteredGrid(5, 0.2, 1));
  maps.sources = {0, 7};
  const std::vector<int32_t> none;
  for (int32_t threads : {0, 3}) {
    MapRequest request = requestFor(maps, threads, &none);
    EXPECT_EQ(mapRowCount(*maps.mesh, request), 0u);
    EXPECT_EQ(marchDistanceMaps(*maps.mesh, request, nullptr), MarchStatus::OK);
    request = requestFor(maps, threads, nullptr);
    request.mapCount = 0;
    EXPECT_EQ(mapThreadCount(request), 0);
    EXPECT_EQ(marchDistanceMaps(*maps.mesh, request, nullptr), MarchStatus::OK);
  }
}

// Allocation k of a call fails, for every k: the call reports it and holds
// nothing afterwards (the sanitizer builds check for leaks at exit); once
// every state can be had, the maps are right. The count of what a call needs
// also shows that no more threads are started than there are processors.
TEST(DistanceMaps, WorkingStateThatCannotBeObtainedReleasesEverything) {
  Maps maps;
  maps.mesh = buildTestMesh(makeJitteredGrid(12, 0.4, 4));
  ASSERT_TRUE(maps.mesh);
  for (int32_t c = 0; c < 24; ++c) maps.sources.push_back(c * 37 % maps.mesh->vertexCount);
  fillExpected(&maps);
  const std::vector<int32_t> targets = {4, 140};
  const int32_t processors = omp_get_num_procs();
  struct Case {
    int32_t threads;
    bool withTargets;
  };
  for (const Case& c : {Case{0, false}, Case{0, true}, Case{3, false}, Case{3, true}, Case{8, true}, Case{1000, false}}) {
    const MapRequest request = requestFor(maps, c.threads, c.withTargets ? &targets : nullptr);
    // A heap is two blocks and a target column one; a team also needs the
    // list of its states.
    const int64_t team = std::min<int64_t>({c.threads, static_cast<int64_t>(request.mapCount), processors});
    EXPECT_EQ(mapThreadCount(request), team);
    const int64_t perState = c.withTargets ? 3 : 2;
    const int64_t allocations = c.threads == 0 ? perState : 1 + team * perState;
    std::vector<double> result(mapRowCount(*maps.mesh, request) * request.mapCount);
    for (int64_t successes = 0; successes < allocations; ++successes) {
      coreFailAllocationsAfter(successes);
      const MarchStatus status = marchDistanceMaps(*maps.mesh, request, result.data());
      coreFailAllocationsAfter(-1);
      EXPECT_EQ(status, MarchStatus::OUT_OF_MEMORY) << c.threads << " threads, " << successes << " allocations";
    }
    coreFailAllocationsAfter(allocations);
    const MarchStatus status = marchDistanceMaps(*maps.mesh, request, result.data());
    coreFailAllocationsAfter(-1);
    EXPECT_EQ(status, MarchStatus::OK) << c.threads << " threads";
    expectMapsFor(maps, c.threads, c.withTargets ? &targets : nullptr);
  }
}

}  // namespace
