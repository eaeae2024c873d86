// Incidence lists, neighbour lists and ordinary records.
#include <gtest/gtest.h>

#include <cmath>

#include "core_fixtures.h"

namespace {

TEST(AngleRecords, IncidenceListsFollowFaceOrder) {
  // Rows (0, 1, 2) and (1, 3, 2): faces = 0, 1, 1, 3, 2, 2 column-major.
  TestMesh mesh = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}},
                                {{0, 1, 2}, {1, 3, 2}});
  ASSERT_EQ(mesh.faces, (std::vector<int32_t>{0, 1, 1, 3, 2, 2}));
  const MeshLists built = buildLists(mesh);
  EXPECT_EQ(built.triangles(0), (std::vector<int32_t>{0}));
  EXPECT_EQ(built.triangles(1), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(built.triangles(2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(built.triangles(3), (std::vector<int32_t>{1}));
  // The unreferenced vertex has nothing.
  EXPECT_TRUE(built.triangles(4).empty());
  EXPECT_TRUE(built.angles(4).empty());
  EXPECT_TRUE(built.neighbours(4).empty());
  // The shared corner enters once; next corner before previous corner.
  EXPECT_EQ(built.neighbours(1), (std::vector<int32_t>{2, 0, 3}));
  EXPECT_EQ(built.neighbours(2), (std::vector<int32_t>{0, 1, 3}));
}

TEST(AngleRecords, CornersTakeNextAndPreviousVertexInCyclicOrder) {
  TestMesh mesh = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const MeshLists built = buildLists(mesh);
  const int32_t expected[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int32_t v = 0; v < 3; ++v) {
    std::vector<AngleSides> angles = built.angles(v);
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_EQ(angles[0].vertexA, expected[v][0]);
    EXPECT_EQ(angles[0].vertexB, expected[v][1]);
  }
  // The right angle at vertex 0 has cosine exactly 0 and is an ordinary record.
  const std::vector<AngleSides> right = built.angles(0);
  EXPECT_EQ(right[0].shape.cosine, 0.0);
  EXPECT_EQ(right[0].shape.lengthA, 1.0);
  EXPECT_EQ(right[0].shape.lengthB, 1.0);
  const AngleCoefficients a = angleShapeCoefficients(right[0].shape);
  // offsetA = -(lengthA^2 * sineSquared), with sineSquared 1.
  EXPECT_EQ(a.slopeA, -2.0);
  EXPECT_EQ(a.quadB, 2.0);
  EXPECT_EQ(a.offsetA, -1.0);
}

TEST(AngleRecords, FaceNamingAVertexTwiceIsEnteredTwice) {
  TestMesh mesh = meshFromLists({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}});
  const MeshLists built = buildLists(mesh);
  EXPECT_EQ(built.triangles(0), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(built.triangles(1), (std::vector<int32_t>{0}));
  // Both visits find vertex 0 at position 0: two equal records with a
  // not-a-number cosine (a zero side), stored as ordinary records.
  std::vector<AngleSides> angles = built.angles(0);
  ASSERT_EQ(angles.size(), 2u);
  EXPECT_TRUE(std::isnan(angles[0].shape.cosine));
  EXPECT_EQ(angles[0].vertexA, 0);
  EXPECT_EQ(angles[0].vertexB, 1);
  EXPECT_EQ(angles[0].shape.lengthA, 0.0);
  EXPECT_EQ(built.neighbours(0), (std::vector<int32_t>{0, 1}));
}

TEST(AngleRecords, FaceWhoseFirstIndexEqualsTheFaceCountIsKept) {
  // Two faces; the second starts with vertex 2 = faceCount.
  TestMesh mesh = meshFromLists({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 3}, {2, 3, 1}});
  const MeshLists built = buildLists(mesh);
  EXPECT_EQ(built.triangles(2), (std::vector<int32_t>{1}));
  EXPECT_EQ(built.angles(2).size(), 1u);
  // Its march: worked_examples_test.cpp.
}

// A closed fan of n faces around vertex 0: more than the 32 faces a vertex
// list once held.
TestMesh makeFan(int32_t n) {
  std::vector<Point> points = {{0, 0, 0}};
  std::vector<Face> faces;
  for (int32_t i = 0; i < n; ++i) {
    const double angle = 2.0 * M_PI * i / n;
    points.push_back({std::cos(angle), std::sin(angle), 0.0});
    faces.push_back({0, 1 + i, 1 + (i + 1) % n});
  }
  return meshFromLists(points, faces);
}

TEST(AngleRecords, VertexWithMoreThan32FacesKeepsEveryFaceAndRecord) {
  for (int32_t n : {32, 40, 200}) {
    TestMesh mesh = makeFan(n);
    const MeshLists built = buildLists(mesh);
    EXPECT_EQ(static_cast<int32_t>(built.triangles(0).size()), n);
    EXPECT_EQ(static_cast<int32_t>(built.angles(0).size()), n);
    EXPECT_EQ(static_cast<int32_t>(built.neighbours(0).size()), n);
    Owned<Mesh> held = buildTestMesh(mesh);
    ASSERT_TRUE(held);
    const Mesh* m = held.get();
    std::vector<double> d = marchFrom(m, 0);
    for (int32_t v = 1; v <= n; ++v) EXPECT_EQ(d[v], vertexDistance(&built.geometry, 0, v)) << v;
    // From a rim vertex every other rim vertex is reached.
    d = marchFrom(m, 1);
    for (int32_t v = 0; v <= n; ++v) EXPECT_LT(d[v], 2.5) << v;
  }
}

}  // namespace
