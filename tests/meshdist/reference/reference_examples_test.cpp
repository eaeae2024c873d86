// The reference implementation on its own: records, the order of a march's
// events, the list limits and options of the unfolding, the heap's drain.
// The worked examples it shares with the core run through both
// (worked_examples_test.cpp); the comparison with the production core is
// only as good as these.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reference_fast_marching.h"

namespace {

using reference::Angle;
using reference::EventKind;
using reference::FAR_DISTANCE;
using reference::HEAP_SENTINEL;
using reference::MarchEvent;

struct Point {
  double x, y, z;
};

struct Face {
  int32_t a, b, c;
};

// Lays the faces out column by column, as meshBuild reads them: all first corners, then all
// second, then all third. Faces {0,1,2} and {1,3,2} become 0,1, 1,3, 2,2.
void buildMesh(reference::Mesh* mesh, const std::vector<Point>& points, const std::vector<Face>& faces,
               reference::BuildOptions options = reference::BuildOptions()) {
  std::vector<double> x, y, z;
  for (const Point& p : points) {
    x.push_back(p.x);
    y.push_back(p.y);
    z.push_back(p.z);
  }
  const size_t f = faces.size();
  std::vector<int32_t> columns(3 * f);
  for (size_t j = 0; j < f; ++j) {
    columns[j] = faces[j].a;
    columns[f + j] = faces[j].b;
    columns[2 * f + j] = faces[j].c;
  }
  reference::meshBuild(mesh, x.data(), y.data(), z.data(), columns.data(), static_cast<int32_t>(points.size()),
                       static_cast<int32_t>(f), options);
}

TEST(ReferenceCoefficients, CornerRecordsFollowTheCyclicOrderOfTheFace) {
  reference::Mesh mesh;
  buildMesh(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  // Record A is the corner after v in the face and B the one after that, so corner 1 of {0,1,2}
  // has A = 2 and B = 0. No corner is obtuse, so each vertex keeps exactly one record.
  const int32_t expectedA[] = {1, 2, 0}, expectedB[] = {2, 0, 1};
  for (int32_t v = 0; v < 3; ++v) {
    ASSERT_EQ(mesh.vertexArray[v].angles.size(), 1u);
    EXPECT_EQ(mesh.vertexArray[v].angles[0].vertexA, expectedA[v]);
    EXPECT_EQ(mesh.vertexArray[v].angles[0].vertexB, expectedB[v]);
    EXPECT_EQ(mesh.vertexArray[v].neighbours, (std::vector<int32_t>{expectedA[v], expectedB[v]}));
  }
  EXPECT_EQ(mesh.vertexArray[0].angles[0].cosine, 0.0);
  // With cosine 0 and unit lengths slopeB is -2, so quadA = 1 - (-2 + 1) * 1 / 1 = 2, with no
  // rounding.
  EXPECT_EQ(mesh.vertexArray[0].angles[0].quadA, 2.0);
}

TEST(ReferenceCoefficients, CoincidentCornersGiveNotANumberRecords) {
  reference::Mesh mesh;
  buildMesh(&mesh, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  // Vertices 0 and 1 coincide, so one side of each corner has length zero and the cosine is 0 / 0.
  // That does not compare below zero, so the corner still gets a record, whose lengths stay
  // usable.
  for (int32_t v : {0, 1}) {
    ASSERT_EQ(mesh.vertexArray[v].angles.size(), 1u);
    const Angle& r = mesh.vertexArray[v].angles[0];
    EXPECT_TRUE(std::isnan(r.cosine));
    EXPECT_TRUE(std::isnan(r.quadA));
    EXPECT_FALSE(std::isnan(r.lengthASquared));
  }
}


TEST(ReferenceMarch, RightAngledFaceOrderOfEvents) {
  // C = 0, A = 1, B = 2; A seeded with 0, B with 0.5, C far.
  reference::Mesh mesh;
  buildMesh(&mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  std::vector<double> initial = {std::numeric_limits<double>::infinity(), 0.0, 0.5};
  std::vector<MarchEvent> events;
  reference::propagateFront(&mesh, initial.data(), &events);
  // Vertex 0 first gets 0 + 1 = 1 along the edge from vertex 1. Once 1 is popped, the two-point
  // update from 2 has d = 0.5, s = -1, e = -0.75, q = 4 and delta = 7, which gives (sqrt(7) + 1) /
  // 4, about 0.911, and lowers the key.
  const double t = (std::sqrt(7.0) + 1.0) / 4.0;
  const std::vector<MarchEvent> expected = {
      {EventKind::PUSH, 1, 0.0}, {EventKind::PUSH, 2, 0.5},  {EventKind::PUSH, 0, 1.0}, {EventKind::POP, 1, 0.0},
      {EventKind::LOWER, 0, t},  {EventKind::POP, 2, 0.5},   {EventKind::POP, 0, t},
  };
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << "event " << i;
    EXPECT_EQ(events[i].vertex, expected[i].vertex) << "event " << i;
    EXPECT_EQ(events[i].key, expected[i].key) << "event " << i;
  }
}










TEST(ReferenceUnfolding, ListLimitsOfTheUnfolding) {
  // Face 0 lies across the edge 1-2; faces 1.. repeat the obtuse corner at 0,
  // so every repeat splits at vertex 3.
  for (int32_t repeats : {15, 16, 17, 100}) {
    SCOPED_TRACE(repeats);
    // The face across the edge must come first: the search takes the first other face in list
    // order, and a repeat found earlier would offer vertex 0 instead of 3.
    std::vector<Face> faces = {{1, 3, 2}};
    for (int32_t i = 0; i < repeats; ++i) faces.push_back({0, 1, 2});
    reference::Mesh mesh;
    buildMesh(&mesh, {{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}, {0.6, 2, 0}}, faces);
    // A split writes two records and a vertex takes at most 31 from splits: 15 repeats give 30,
    // while the 16th has room for one.
    size_t expectedRecords = std::min<size_t>(2 * repeats, 31);
    EXPECT_EQ(mesh.vertexArray[0].angles.size(), expectedRecords);
    if (repeats == 16) {
      EXPECT_EQ(mesh.vertexArray[0].angles.back().vertexB, 3) << "only the first of the last pair";
    }
    // Vertex 3 holds 0 once per split (up to 95), then its own corners 1 and 2.
    const std::vector<int32_t>& nb = mesh.vertexArray[3].neighbours;
    // Vertex 0 is handled before vertex 3, so the zeros are already in the list when 3 adds its
    // own corners. Those two are not subject to the limit: 100 repeats leave 95 + 2 = 97 entries.
    size_t zeros = std::count(nb.begin(), nb.end(), 0);
    EXPECT_EQ(zeros, std::min<size_t>(repeats, 95));
    EXPECT_EQ(nb.size(), zeros + 2);
    // Vertices 1 and 2 are named by every face and keep all of them.
    EXPECT_EQ(mesh.vertexArray[1].triangles.size(), static_cast<size_t>(repeats + 1));
  }
}


TEST(ReferenceUnfolding, SwitchedOffLeavesObtuseCornersWithoutRecords) {
  reference::BuildOptions options;
  options.splitObtuseAngles = false;
  reference::Mesh mesh;
  buildMesh(&mesh, {{0, 0, 0}, {-0.5, 1, 0}, {2, 0, 0}, {0.6, 2, 0}}, {{0, 1, 2}, {1, 3, 2}}, options);
  // Vertex 3 does not name 0 either, because that entry is written only by a split.
  EXPECT_TRUE(mesh.vertexArray[0].angles.empty());
  EXPECT_EQ(mesh.vertexArray[3].neighbours, (std::vector<int32_t>{2, 1}));
}

// Heap checks: positions stay exact and ties follow the stated rules.
void expectHeapConsistent(const reference::TrialHeap& heap) {
  EXPECT_EQ(heap.entries[0].key, HEAP_SENTINEL);
  for (int32_t k = 1; k <= heap.size; ++k) {
    EXPECT_EQ(heap.positions[heap.entries[k].vertex], k);
    // Slot k / 2 is the parent of slot k. Asking that the parent is not greater, instead of less
    // or equal, lets a not-a-number key pass.
    if (k > 1) {
      EXPECT_FALSE(heap.entries[k / 2].key > heap.entries[k].key);
    }
  }
}

reference::TrialHeap makeHeap(int32_t vertexCount) {
  reference::TrialHeap heap;
  heap.positions.assign(vertexCount, -1);
  // One entry more than there are vertices, because slot 0 is taken by the sentinel.
  heap.entries.assign(vertexCount + 1, reference::HeapEntry{0, -1});
  reference::heapReset(&heap);
  return heap;
}


TEST(ReferenceHeap, DrainsInKeyOrderAndKeepsOddKeysOutOfSlotZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Three keys lie at or below the sentinel, so a sift that relied on the sentinel alone to stop
  // could move them into slot 0. The repeated 3 and 2 exercise ties.
  const std::vector<double> keys = {5, 3, -inf, 8, 3, -1e300, HEAP_SENTINEL, 0.5, 7, 2, 2, 1};
  reference::TrialHeap heap = makeHeap(static_cast<int32_t>(keys.size()) + 1);
  for (size_t i = 0; i < keys.size(); ++i) {
    reference::heapPush(&heap, keys[i], static_cast<int32_t>(i));
    expectHeapConsistent(heap);
  }
  reference::heapPush(&heap, nan, static_cast<int32_t>(keys.size()));
  EXPECT_EQ(heap.positions[keys.size()], heap.size) << "a not-a-number key never rises";
  std::vector<double> drained;
  while (heap.size > 0) {
    // The not-a-number key has no place in the order and would make the sortedness check
    // meaningless.
    if (!std::isnan(heap.entries[1].key)) drained.push_back(heap.entries[1].key);
    int32_t vertex = heap.entries[1].vertex;
    reference::heapPop(&heap);
    // Position 0 marks a popped vertex, also when the last entry has been moved into the root.
    EXPECT_EQ(heap.positions[vertex], 0);
    expectHeapConsistent(heap);
  }
  ASSERT_EQ(drained.size(), keys.size());
  EXPECT_TRUE(std::is_sorted(drained.begin(), drained.end()));
  EXPECT_EQ(drained.front(), -inf);
}

}  // namespace
