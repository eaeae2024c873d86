// The march on small meshes whose every step is known, and neighbours that
// have no record naming the current vertex, reached along their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core_fixtures.h"
#include "march/march_step.h"

namespace {


TEST(FrontPropagation, RightAngledFaceFollowsTheEventsStepByStep) {
  // C = 0, A = 1, B = 2; A seeded 0, B seeded 0.5, C far.
  TestMesh source = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  Owned<Mesh> held = buildTestMesh(source);
  Mesh* mesh = held.get();
  const double initial[] = {INFINITY, 0.0, 0.5};
  MarchState held3 = heldState(mesh->vertexCount);
  MarchState* work = &held3;
  seedFront(mesh, work, initial);
  const TrialHeap& heap = work->heap;
  EXPECT_EQ(heap.positions[0], HEAP_NEVER_PUSHED);
  ASSERT_EQ(heap.entries[1].vertex, 1);

  acceptFrontVertex(mesh, work);  // A current: C pushed by the edge update
  EXPECT_EQ(heap.positions[1], HEAP_REMOVED);
  EXPECT_GE(heap.positions[0], 1);
  EXPECT_EQ(work->distance[0], 1.0);
  ASSERT_EQ(heap.entries[1].vertex, 2);

  acceptFrontVertex(mesh, work);  // B current, A accepted: C lowered by the two-point update
  EXPECT_EQ(work->distance[0], (1.0 + std::sqrt(7.0)) / 4.0);
  EXPECT_EQ(heap.entries[heap.positions[0]].key, work->distance[0]);
  EXPECT_EQ(work->distance[2], 0.5);
  ASSERT_EQ(heap.size, 1);

  acceptFrontVertex(mesh, work);
  EXPECT_EQ(heap.size, 0);
  EXPECT_EQ(heap.positions[0], HEAP_REMOVED);
  EXPECT_EQ(work->distance[0], (1.0 + std::sqrt(7.0)) / 4.0);
}




TEST(FrontPropagation, FarValuesAndUnconnectedVerticesStayFar) {
  TestMesh source = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
  Owned<Mesh> held = buildTestMesh(source);
  std::vector<double> allFar = marchValues(held.get(), {INFINITY, FAR_DISTANCE, 1e300, INFINITY});
  for (double value : allFar) EXPECT_EQ(value, FAR_DISTANCE);
  MarchState work = heldState(held->vertexCount);
  std::vector<double> d = marchValues(held.get(), {0.0, INFINITY, INFINITY, INFINITY}, &work);
  EXPECT_EQ(d[1], 1.0);
  EXPECT_EQ(d[2], 1.0);
  EXPECT_EQ(d[3], FAR_DISTANCE);
  EXPECT_EQ(work.heap.positions[3], HEAP_NEVER_PUSHED);
}



TEST(FrontPropagation, ValuesBelowTheSentinelAndNotANumberStayInTheHeap) {
  TestMesh source = makeJitteredGrid(6, 0.3, 5);
  Owned<Mesh> held = buildTestMesh(source);
  std::vector<double> initial(held->vertexCount, INFINITY);
  initial[7] = -HUGE_VAL;
  initial[8] = -1e300;
  initial[20] = NAN;
  initial[30] = 0.0;
  MarchState work = heldState(held->vertexCount);
  std::vector<double> d = marchValues(held.get(), initial, &work);
  const TrialHeap& heap = work.heap;
  EXPECT_EQ(heap.entries[0].key, HEAP_SENTINEL);
  EXPECT_EQ(heap.size, 0);
  for (int32_t v = 0; v < held->vertexCount; ++v) EXPECT_EQ(heap.positions[v], HEAP_REMOVED) << v;
  EXPECT_EQ(d[7], -HUGE_VAL);
  EXPECT_TRUE(std::isnan(d[20]));
}

TEST(FrontPropagation, SeparateWorkingStatesGiveTheSameBits) {
  TestMesh source = makeJitteredGrid(12, 0.4, 7);
  Owned<Mesh> held = buildTestMesh(source);
  std::vector<double> own = marchFrom(held.get(), 17);
  MarchState second = obtainMarchState(held->vertexCount);
  ASSERT_TRUE(second);
  std::vector<double> initial(held->vertexCount, INFINITY);
  initial[17] = 0.0;
  propagateFront(held.get(), &second, initial.data());
  for (int32_t v = 0; v < held->vertexCount; ++v) EXPECT_EQ(own[v], second.distance[v]) << v;
}


TEST(FrontPropagationEdges, VertexEnteredOnlyByTheUnfoldingGetsNoEdge) {
  // O's record list is full, so its split at S stores no record, but O is
  // still in S's list. O shares no face with S: accepting S pushes O far.
  TestMesh source = fanWithObtuseCorner(31);
  Owned<Mesh> held = buildTestMesh(source);
  Mesh* mesh = held.get();
  std::vector<double> initial(mesh->vertexCount, INFINITY);
  initial[3] = 0.0;
  MarchState held3 = heldState(mesh->vertexCount);
  MarchState* work = &held3;
  seedFront(mesh, work, initial.data());
  acceptFrontVertex(mesh, work);
  EXPECT_GE(work->heap.positions[0], 1);
  EXPECT_EQ(work->distance[0], FAR_DISTANCE);
  EXPECT_EQ(work->distance[1], std::sqrt(1.1 * 1.1 + 1.0));
  // It is reached later through its own edges to A0 and B0.
  std::vector<double> d = marchFrom(mesh, 3);
  EXPECT_EQ(d[0], std::min(d[1] + std::sqrt(1.25), d[2] + 2.0));
}

TEST(FrontPropagationEdges, SplitRecordsCarryTheFrontThroughTheObtuseCorner) {
  // A plane front through S and B0 reaches O at its distance from the line
  // S-B0 (4 / sqrt(5.96)), nearer than either edge; without the split only
  // the edge O-B0 (2) would reach it.
  TestMesh source = fanWithObtuseCorner(3);
  Owned<Mesh> held = buildTestMesh(source);
  std::vector<double> initial(held->vertexCount, INFINITY);
  initial[2] = 0.0;
  initial[3] = 0.0;
  std::vector<double> d = marchValues(held.get(), initial);
  EXPECT_NEAR(d[0], 4.0 / std::sqrt(5.96), 1e-12);
}

}  // namespace
