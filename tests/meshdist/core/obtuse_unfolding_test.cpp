// Splitting obtuse corners: the worked unfoldings, the ends of a walk and the
// limits of the lists.
#include <gtest/gtest.h>

#include <cmath>

#include "core_fixtures.h"
#include "hostile_meshes.h"
#include "build/obtuse_unfolding.h"

namespace {

// Vertex 0 = O, 1 = A0, 2 = B0; face 0 = (O, A0, B0) has the obtuse corner.
const Point O = {0, 0, 0}, A0 = {-0.5, 1, 0}, B0 = {2, 0, 0};

void expectRecord(const AngleSides& r, double cosine, int32_t a, int32_t b, double lengthA, double lengthB) {
  EXPECT_NEAR(r.shape.cosine, cosine, 1e-15);
  EXPECT_EQ(r.vertexA, a);
  EXPECT_EQ(r.vertexB, b);
  EXPECT_NEAR(r.shape.lengthA, lengthA, 1e-15);
  EXPECT_NEAR(r.shape.lengthB, lengthB, 1e-15);
}

// The records of the worked walks: worked_examples_test.cpp, through the core
// and the reference.
TEST(ObtuseUnfolding, OneStepInAFlatFan) {
  TestMesh mesh = meshFromLists({O, A0, B0, {0.6, 2, 0}}, {{0, 1, 2}, {1, 3, 2}});
  const MeshLists built = buildLists(mesh);
  std::vector<AngleSides> angles = built.angles(0);
  ASSERT_EQ(angles.size(), 2u);
  expectRecord(angles[0], 1.7 / std::sqrt(5.45), 1, 3, std::sqrt(1.25), std::sqrt(4.36));
  expectRecord(angles[1], 0.6 / std::sqrt(4.36), 3, 2, std::sqrt(4.36), 2.0);
  EXPECT_EQ(angles[0].shape.lengthA, vertexDistance(&built.geometry, 0, 1));
  EXPECT_EQ(angles[1].shape.lengthB, vertexDistance(&built.geometry, 0, 2));
  // O enters S's list (first: S's own turn comes later), S does not enter O's.
  EXPECT_EQ(built.neighbours(3).front(), 0);
  EXPECT_EQ(built.neighbours(0), (std::vector<int32_t>{1, 2}));
}




TEST(ObtuseUnfoldingWalk, FaceAcrossIsTheLowestNumberedOtherFace) {
  // Edge A0-B0 carries three faces: the walk enters face 1, not face 2.
  TestMesh mesh = meshFromLists({O, A0, B0, {0.6, 2, 0}, {0.6, 1.5, 1.0}}, {{0, 1, 2}, {1, 3, 2}, {2, 1, 4}});
  const MeshLists built = buildLists(mesh);
  int32_t face = -1, third = -1;
  ASSERT_TRUE(findTriangleAcrossEdge(&built.geometry, 0, 1, 2, &face, &third));
  EXPECT_EQ(face, 1);
  EXPECT_EQ(third, 3);
  ASSERT_TRUE(findTriangleAcrossEdge(&built.geometry, 1, 2, 1, &face, &third));
  EXPECT_EQ(face, 0);
  EXPECT_EQ(third, 0);
  EXPECT_EQ(built.angles(0).at(0).vertexB, 3);
}

TEST(ObtuseUnfoldingWalk, FullAngleListDropsRecordsButStillEntersTheNeighbour) {
  struct Case {
    int32_t acute;
    size_t expectedAngles;
  };
  for (Case c : {Case{29, 31}, Case{30, 31}, Case{31, 31}}) {
    TestMesh mesh = fanWithObtuseCorner(c.acute);
    const MeshLists built = buildLists(mesh);
    std::vector<AngleSides> angles = built.angles(0);
    ASSERT_EQ(angles.size(), c.expectedAngles) << c.acute;
    if (c.acute == 30) {
      EXPECT_EQ(angles.back().vertexB, 3);  // only the first record
    }
    if (c.acute == 29) {
      EXPECT_EQ(angles.back().vertexB, 2);  // both records
    }
    EXPECT_EQ(built.neighbours(3).front(), 0) << c.acute;
  }
}

TEST(ObtuseUnfoldingWalk, NeighbourEnteredAgainWithoutSearch) {
  // Two obtuse corners of O (faces 0 and 2, with A0 and a copy of A0 lifted
  // slightly) both split at S: O enters S's list twice.
  TestMesh mesh = meshFromLists({O, A0, B0, {0.6, 2, 0}, {-0.5, 1, 0.001}},
                                {{0, 1, 2}, {1, 3, 2}, {0, 4, 2}, {4, 3, 2}});
  const MeshLists built = buildLists(mesh);
  std::vector<int32_t> s = built.neighbours(3);
  EXPECT_EQ(std::count(s.begin(), s.end(), 0), 2);
  EXPECT_EQ(built.angles(0).size(), 4u);
}

// Runs the walk of the corner of `face` at its first vertex on a fresh builder.
UnfoldingResult walkCorner(const TestMesh& mesh, int32_t face, int32_t stepLimit, int32_t* recordsWritten,
                           int32_t* neighboursWritten) {
  MeshGeometry geometry;
  EXPECT_EQ(meshLoadGeometry(&geometry, meshInput(mesh)), MeshStatus::OK);
  AngleBuilder builder;
  EXPECT_TRUE(builderStart(&builder, &geometry));
  const Triangle& t = geometry.triangles[face];
  builderBeginVertex(&builder, t.vertices[0]);
  // The corner's cosine as the corner walk computes it: obtuse.
  const int32_t o = t.vertices[0], a = t.vertices[1], b = t.vertices[2];
  EXPECT_LT(cornerDot(&geometry, o, a, b) / vertexDistance(&geometry, o, a) / vertexDistance(&geometry, o, b), 0.0);
  UnfoldingResult result = splitObtuseAngle(&builder, face, t.vertices[0], t.vertices[1], t.vertices[2], stepLimit);
  *recordsWritten = builderAngleCount(&builder);
  *neighboursWritten = 0;
  for (int32_t v = 0; v < geometry.vertexCount; ++v) *neighboursWritten += builderNeighbourCount(&builder, v);
  return result;
}

TEST(ObtuseUnfoldingWalk, FlatCornerOnAClosedMeshEndsAtOnce) {
  // g is 0 or not a number: without this end the walk would circle for ever.
  TestMesh mesh = makeSphereWithFlatCorner(2, 0.0);
  int32_t records = -1, neighbours = -1;
  UnfoldingResult result = walkCorner(mesh, 2, MAX_UNFOLDING_STEPS, &records, &neighbours);
  EXPECT_EQ(result.outcome, UnfoldingOutcome::DEGENERATE_CORNER);
  EXPECT_EQ(records, 0);
  EXPECT_EQ(neighbours, 0);
  Owned<Mesh> built = buildTestMesh(mesh);
  ASSERT_TRUE(built);
  std::vector<double> d = marchFrom(built.get(), 0);
  for (double value : d) EXPECT_LT(value, 4.0);
}

TEST(ObtuseUnfoldingWalk, StepLimitEndsALongWalkWithoutRecords) {
  // A corner 1e-8 radians short of 180 degrees: the walk laps the sphere
  // for tens of thousands of steps before a candidate falls into the wedge.
  TestMesh mesh = makeSphereWithFlatCorner(15, 3e-9);
  int32_t records = -1, neighbours = -1;
  UnfoldingResult full = walkCorner(mesh, 15, MAX_UNFOLDING_STEPS, &records, &neighbours);
  EXPECT_EQ(full.outcome, UnfoldingOutcome::SPLIT);
  EXPECT_GT(full.steps, 10000);
  EXPECT_EQ(records, 2);
  EXPECT_EQ(neighbours, 1);
  UnfoldingResult cut = walkCorner(mesh, 15, 1000, &records, &neighbours);
  EXPECT_EQ(cut.outcome, UnfoldingOutcome::STEP_LIMIT);
  EXPECT_EQ(cut.steps, 1000);
  EXPECT_EQ(records, 0);
  EXPECT_EQ(neighbours, 0);
}

TEST(ObtuseUnfoldingWalk, WalkWhoseStateRepeatsEndsWithoutRecords) {
  // The corner at vertex 0 of face 2 is obtuse; the two coincident faces
  // (2, 2, 1) across its opposite edge send the walk back and forth.
  const TestMesh gadget = meshFromLists({{0, 0, -2.25}, {1.5, 1.5, 1.5}, {-1.5, -1.5, -1.5}},
                                        {{2, 2, 1}, {2, 2, 1}, {0, 2, 1}});
  int32_t records = -1, neighbours = -1;
  UnfoldingResult result = walkCorner(gadget, 2, MAX_UNFOLDING_STEPS, &records, &neighbours);
  EXPECT_EQ(result.outcome, UnfoldingOutcome::PERIODIC);
  EXPECT_LE(result.steps, 8);
  EXPECT_EQ(records, 0);
  EXPECT_EQ(neighbours, 0);
  // Cut off before the repeat shows, it ends at the limit the same way.
  result = walkCorner(gadget, 2, 1, &records, &neighbours);
  EXPECT_EQ(result.outcome, UnfoldingOutcome::STEP_LIMIT);
  EXPECT_EQ(records, 0);
}

TEST(ObtuseUnfoldingWalk, NotANumberPositionEndsTheWalk) {
  // A corner whose opposite edge has a face with a not-a-number vertex.
  TestMesh mesh = meshFromLists({O, A0, B0, {NAN, 2, 0}}, {{0, 1, 2}, {1, 3, 2}});
  int32_t records = -1, neighbours = -1;
  UnfoldingResult result = walkCorner(mesh, 0, MAX_UNFOLDING_STEPS, &records, &neighbours);
  EXPECT_EQ(result.outcome, UnfoldingOutcome::NOT_A_NUMBER);
  EXPECT_EQ(result.steps, 1);
  EXPECT_EQ(records, 0);
}

}  // namespace
