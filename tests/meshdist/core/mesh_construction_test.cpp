// meshCreate as the host module uses it: checked input, failures that leave
// nothing behind, the memory held, and meshes that are not clean manifolds.
#include <gtest/gtest.h>

#include <cmath>

#include "core_fixtures.h"
#include "core_memory.h"

namespace {

TEST(MeshConstruction, FaceIndexOutsideTheVerticesIsReported) {
  TestMesh mesh = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}, {1, 2, 3}, {-1, 0, 1}});
  EXPECT_EQ(meshFindInvalidFace(mesh.faces.data(), mesh.faceCount, mesh.vertexCount), 2);
  MeshStatus status = MeshStatus::OK;
  EXPECT_EQ(buildMesh(mesh, &status), nullptr);
  EXPECT_EQ(status, MeshStatus::INVALID_FACE_INDEX);
  TestMesh valid = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
  EXPECT_EQ(meshFindInvalidFace(valid.faces.data(), valid.faceCount, valid.vertexCount), -1);
}

TEST(MeshConstruction, NegativeCountsAreReported) {
  MeshStatus status = MeshStatus::OK;
  EXPECT_EQ(meshCreate(nullptr, nullptr, nullptr, nullptr, -1, 0, &status), nullptr);
  EXPECT_EQ(status, MeshStatus::INVALID_COUNT);
  EXPECT_EQ(meshCreate(nullptr, nullptr, nullptr, nullptr, 0, -3, &status), nullptr);
  EXPECT_EQ(status, MeshStatus::INVALID_COUNT);
}

TEST(MeshConstruction, StatusTexts) {
  EXPECT_STREQ(meshStatusText(MeshStatus::OUT_OF_MEMORY_TRIANGLES), "Out of memory for triangles");
  EXPECT_STREQ(meshStatusText(MeshStatus::OUT_OF_MEMORY_VERTICES), "Out of memory for vertiexes");
}

TEST(MeshConstruction, EmptyMeshBuildsAndMarches) {
  MeshStatus status = MeshStatus::INVALID_COUNT;
  Mesh* mesh = meshCreate(nullptr, nullptr, nullptr, nullptr, 0, 0, &status);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(status, MeshStatus::OK);
  HeldState work(0);
  propagateFront(mesh, &work.state, nullptr);
  EXPECT_EQ(work.state.heap.size, 0);
  meshDestroy(mesh);
}

// Every allocation of a build fails in turn: the build reports the reason and
// keeps nothing (the sanitizer build checks for leaks at exit).
TEST(MeshConstruction, OutOfMemoryAnywhereReleasesEverything) {
  TestMesh mesh = makeJitteredGrid(6, 0.45, 3);
  int32_t failures = 0;
  for (int64_t successes = 0;; ++successes) {
    coreFailAllocationsAfter(successes);
    MeshStatus status = MeshStatus::OK;
    Mesh* built = buildMesh(mesh, &status);
    coreFailAllocationsAfter(-1);
    if (built) {
      EXPECT_EQ(status, MeshStatus::OK);
      meshDestroy(built);
      break;
    }
    ++failures;
    EXPECT_TRUE(status == MeshStatus::OUT_OF_MEMORY_TRIANGLES || status == MeshStatus::OUT_OF_MEMORY_VERTICES);
    if (successes == 0) {
      EXPECT_EQ(status, MeshStatus::OUT_OF_MEMORY_TRIANGLES);
    }
    ASSERT_LT(successes, 1000);
  }
  EXPECT_GT(failures, 10);
  // The heap's own arrays too.
  TrialHeap heap;
  coreFailAllocationsAfter(1);
  EXPECT_FALSE(heapCreate(&heap, 10));
  coreFailAllocationsAfter(-1);
}

TEST(MeshConstruction, ClosedMeshStaysWithinSixHundredBytesPerVertex) {
  TestMesh sphere = makeIcosphere(5);
  Mesh* mesh = buildMesh(sphere);
  ASSERT_NE(mesh, nullptr);
  // The mesh and the working state of one march.
  const size_t held = meshMemoryBytes(mesh) + marchStateBytes(mesh->vertexCount);
  EXPECT_LE(static_cast<double>(held) / mesh->vertexCount, 600.0);
  meshDestroy(mesh);
}

// Builds and marches from every vertex; every value must be a number, and
// reached vertices no further than `bound`.
void expectMarchesEverywhere(const TestMesh& source, double bound) {
  MeshStatus status;
  Mesh* mesh = buildMesh(source, &status);
  ASSERT_NE(mesh, nullptr) << meshStatusText(status);
  for (int32_t v = 0; v < mesh->vertexCount; ++v) {
    std::vector<double> d = marchFrom(mesh, v);
    EXPECT_EQ(d[v], 0.0);
    for (double value : d) {
      EXPECT_FALSE(std::isnan(value));
      EXPECT_TRUE(value <= bound || value == FAR_DISTANCE);
    }
  }
  meshDestroy(mesh);
}

TEST(MeshConstruction, MessyMeshesBuildAndMarch) {
  const std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}, {7, 7, 7}};
  // Duplicate faces, an edge shared by three faces, an unreferenced vertex.
  expectMarchesEverywhere(meshFromLists(square, {{0, 1, 4}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {4, 1, 0}}),
                          2.0);
  expectMarchesEverywhere(meshFromLists(square, {{0, 1, 4}, {1, 0, 2}, {0, 1, 3}, {1, 2, 4}}), 3.0);
  // Degenerate faces: a repeated vertex, a vertex named three times,
  // coincident corners, collinear corners.
  std::vector<Point> withTwin = square;
  withTwin.push_back({0.5, 0.5, 0});                          // 6 = 4
  withTwin.push_back({0.25, 0.25, 0});                        // 7 on the segment 0-4
  expectMarchesEverywhere(meshFromLists(withTwin, {{0, 1, 4}, {1, 1, 2}, {3, 3, 3}, {4, 6, 2}, {0, 7, 4},
                                                   {1, 2, 4}, {2, 3, 4}, {3, 0, 7}, {7, 0, 1}}),
                          2.0);
}

TEST(MeshConstruction, NotANumberCoordinatesBuildAndMarch) {
  TestMesh mesh = makeJitteredGrid(8, 0.45, 11);
  mesh.x[20] = NAN;
  mesh.z[33] = INFINITY;
  Mesh* built = buildMesh(mesh);
  ASSERT_NE(built, nullptr);
  std::vector<double> d = marchFrom(built, 0);
  EXPECT_EQ(d[0], 0.0);
  meshDestroy(built);
}

}  // namespace
