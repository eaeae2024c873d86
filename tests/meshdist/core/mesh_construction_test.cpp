// buildMesh as the host module uses it: checked input, failures that leave
// nothing behind, the memory held, and meshes that are not clean manifolds.
#include <gtest/gtest.h>

#include <cmath>

#include "core_fixtures.h"
#include "memory/allocation_testing.h"
#include "meshdist/distance_maps.h"
#include "hostile_meshes.h"
#include "build/obtuse_unfolding.h"
#include "mesh/mesh_record.h"
#include "mesh/mesh_stream.h"

namespace {

TEST(MeshConstruction, FaceIndexOutsideTheVerticesIsReported) {
  TestMesh mesh = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}, {1, 2, 3}, {-1, 0, 1}});
  EXPECT_EQ(findInvalidFace(meshInput(mesh)), 2);
  MeshStatus status = MeshStatus::OK;
  EXPECT_FALSE(buildTestMesh(mesh, &status));
  EXPECT_EQ(status, MeshStatus::INVALID_FACE_INDEX);
  TestMesh valid = meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
  EXPECT_EQ(findInvalidFace(meshInput(valid)), -1);
}

TEST(MeshConstruction, NegativeCountsAreReported) {
  MeshStatus status = MeshStatus::OK;
  MeshInput input;
  input.vertexCount = -1;
  EXPECT_FALSE(buildMesh(input, &status));
  EXPECT_EQ(status, MeshStatus::INVALID_COUNT);
  input.vertexCount = 0;
  input.faceCount = -3;
  EXPECT_FALSE(buildMesh(input, &status));
  EXPECT_EQ(status, MeshStatus::INVALID_COUNT);
}

TEST(MeshConstruction, StatusTexts) {
  EXPECT_STREQ(meshStatusText(MeshStatus::OUT_OF_MEMORY_TRIANGLES), "Out of memory for triangles");
  EXPECT_STREQ(meshStatusText(MeshStatus::OUT_OF_MEMORY_VERTICES), "Out of memory for vertiexes");
}

TEST(MeshConstruction, EmptyMeshBuildsAndMarches) {
  MeshStatus status = MeshStatus::INVALID_COUNT;
  Owned<Mesh> mesh = buildMesh(MeshInput(), &status);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(status, MeshStatus::OK);
  EXPECT_EQ(meshVertexCount(*mesh), 0);
  MarchState work = heldState(0);
  propagateFront(mesh.get(), &work, nullptr);
  EXPECT_EQ(work.heap.size, 0);
}

// Every allocation of a build fails in turn: the build reports the reason and
// keeps nothing (the sanitizer build checks for leaks at exit).
TEST(MeshConstruction, OutOfMemoryAnywhereReleasesEverything) {
  // A grid, and a fan whose hub has the face and record indexes of a
  // vertex of high valence.
  for (const TestMesh& mesh : {makeJitteredGrid(6, 0.45, 3), makePolygonFan(40)}) {
    int32_t failures = 0;
    for (int64_t successes = 0;; ++successes) {
      coreFailAllocationsAfter(successes);
      MeshStatus status = MeshStatus::OK;
      const bool built = static_cast<bool>(buildTestMesh(mesh, &status));
      coreFailAllocationsAfter(-1);
      if (built) {
        EXPECT_EQ(status, MeshStatus::OK);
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
  }
  // The heap's own arrays too.
  coreFailAllocationsAfter(1);
  EXPECT_FALSE(obtainHeap(10));
  coreFailAllocationsAfter(-1);
}

TEST(MeshConstruction, ClosedMeshStaysWithinSixHundredBytesPerVertex) {
  TestMesh sphere = makeIcosphere(5);
  Owned<Mesh> mesh = buildTestMesh(sphere);
  ASSERT_TRUE(mesh);
  // The mesh and the working state of one march.
  const size_t held = meshMemoryBytes(*mesh) + marchStateBytes(mesh->vertexCount, true);
  EXPECT_LE(static_cast<double>(held) / mesh->vertexCount, 600.0);
}

// What a mesh and a working state report holding is what they allocated,
// also when the stream could not be shrunk to fit and keeps its larger block.
// Every byte the march reads (stream starts, stream with its slack, shapes
// with the spare) hashed, against the hashes of a build known to be right:
// a faster construction must lay out exactly the same mesh. The meshes take
// the plain and the indexed paths, edge links and unfolding walks.
uint64_t hashBytes(const void* bytes, size_t count, uint64_t hash) {
  const unsigned char* c = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) hash = (hash ^ c[i]) * 1099511628211ull;
  return hash;
}

TEST(MeshConstruction, StreamAndRecordsAreTheKnownBytes) {
  const struct {
    TestMesh source;
    uint64_t hash;
  } cases[] = {
      {makeIcosphere(3), 0x8f806f6a184e6ff7ull},
      {makeJitteredGrid(24, 0.3, 11), 0x1a536020c45051d7ull},
      {makeDiscFan(200), 0xbc2b5aec35490a01ull},
      {makeConeFan(300, 5), 0xad7ab5e544dc9cacull},
      {makeLatitudeLongitudeSphere(8, 60), 0x1d60d40626d99756ull},
      {makeDegenerateGadgets(3), 0x20c1c2927464d652ull},
      {makeGadgetWithHub(40), 0x57cc2be1efece23aull},
  };
  for (const auto& c : cases) {
    Owned<Mesh> mesh = buildTestMesh(c.source);
    ASSERT_TRUE(mesh);
    const size_t vertices = static_cast<size_t>(mesh->vertexCount);
    uint64_t hash = 1469598103934665603ull;
    hash = hashBytes(mesh->streamStart.get(), sizeof(int32_t) * (vertices + 1), hash);
    hash = hashBytes(mesh->stream.get(),
                     sizeof(int32_t) * (static_cast<size_t>(mesh->streamStart[vertices]) + STREAM_SLACK_WORDS), hash);
    hash = hashBytes(mesh->angleShapes.get(), sizeof(AngleShape) * (static_cast<size_t>(mesh->angleCount) + 1), hash);
    EXPECT_EQ(hash, c.hash) << c.source.vertexCount << " vertices";
  }
}

// Every entry of u for w links u through each record of w that names u; an
// entry with none gets one edge link (other vertex u itself, the spare
// record, the edge's length) exactly when a face names both, as where an
// obtuse corner of w found no split or its records no room. Checked against
// the build's records and a plain search of the faces.
TEST(MeshConstruction, EdgeLinksStandForExactlyTheUnnamedSharedEdges) {
  const TestMesh meshes[] = {fanWithObtuseCorner(29), fanWithObtuseCorner(30), fanWithObtuseCorner(31),
                             makeGadgetWithHub(40), makeDegenerateGadgets(3), makeJitteredGrid(16, 0.45, 3),
                             makeDiscFan(200)};
  for (const TestMesh& source : meshes) {
    const MeshLists built = buildLists(source);
    Owned<Mesh> mesh = buildTestMesh(source);
    ASSERT_TRUE(mesh);
    const auto sharesFace = [&](int32_t u, int32_t w) {
      for (int32_t j = 0; j < source.faceCount; ++j) {
        int32_t named = 0, namesU = 0;
        for (int32_t k = 0; k < 3; ++k) {
          const int32_t v = source.faces[static_cast<size_t>(k) * source.faceCount + j];
          named += v == w;
          namesU += v == u;
        }
        if (u == w ? named >= 2 : (named > 0 && namesU > 0)) return true;
      }
      return false;
    };
    int32_t edgeLinks = 0;
    for (int32_t u = 0; u < mesh->vertexCount; ++u) {
      const int32_t* header = mesh->stream.get() + mesh->streamStart[u];
      const int32_t* link = streamLinks(header);
      for (const int32_t* entry = streamEntries(header); entry != streamEntriesEnd(header); entry += ENTRY_WORDS) {
        const int32_t w = entryNeighbour(entry);
        int32_t names = 0;
        for (const AngleSides& r : built.angles(w)) names += r.vertexA == u || r.vertexB == u;
        const int32_t expected = names > 0 ? names : (sharesFace(u, w) ? 1 : 0);
        ASSERT_EQ(entryLinkCount(entry), expected) << "vertex " << u << ", neighbour " << w;
        if (names == 0 && expected == 1) {
          EXPECT_EQ(linkOtherVertex(link), u);
          EXPECT_EQ(linkRecord(link), mesh->angleCount);
          const double dx = source.x[w] - source.x[u], dy = source.y[w] - source.y[u], dz = source.z[w] - source.z[u];
          EXPECT_EQ(linkLength(link), std::sqrt(dx * dx + dy * dy + dz * dz));
          ++edgeLinks;
        }
        link += LINK_WORDS * entryLinkCount(entry);
      }
    }
    // The fans of 30 and 31 records leave the split's far sides unnamed.
    if (&source == &meshes[1] || &source == &meshes[2]) {
      EXPECT_GT(edgeLinks, 0);
    }
  }
}

TEST(MeshConstruction, ReportedBytesAreTheBytesAllocated) {
  const TestMesh meshes[] = {makeIcosphere(2), makeJitteredGrid(9, 0.3, 2), fanWithObtuseCorner(40),
                             meshFromLists({{0, 0, 0}, {1, 0, 0}}, {})};
  for (const TestMesh& source : meshes) {
    const size_t before = coreBytesHeld();
    Owned<Mesh> mesh = buildTestMesh(source);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(coreBytesHeld() - before, meshMemoryBytes(*mesh)) << source.vertexCount << " vertices";
    mesh.reset();
    EXPECT_EQ(coreBytesHeld(), before);
  }
  // A single refused allocation that the build survives: the fitting of the
  // stream to its contents, which leaves the mesh on its larger block. It
  // may be the build's last allocation, which the search below stops short
  // of: every allocation up to and including that count is refused in turn.
  const size_t fittedBytes = meshMemoryBytes(*buildTestMesh(meshes[1]));
  int64_t allocations = 0;
  for (;; ++allocations) {
    ASSERT_LT(allocations, 1000);
    coreFailAllocationsAfter(allocations);
    const bool built = static_cast<bool>(buildTestMesh(meshes[1]));
    coreFailAllocationsAfter(-1);
    if (built) break;
  }
  int32_t survived = 0;
  for (int64_t successes = 0; successes <= allocations; ++successes) {
    const size_t before = coreBytesHeld();
    coreFailAllocationsAfter(successes, 1);
    Owned<Mesh> mesh = buildTestMesh(meshes[1]);
    coreFailAllocationsAfter(-1);
    if (mesh) {
      EXPECT_EQ(coreBytesHeld() - before, meshMemoryBytes(*mesh)) << "allocation " << successes << " refused";
      survived += meshMemoryBytes(*mesh) > fittedBytes;
      mesh.reset();
    }
    EXPECT_EQ(coreBytesHeld(), before);
  }
  EXPECT_GE(survived, 1);
  for (bool ownDistances : {true, false}) {
    const size_t before = coreBytesHeld();
    {
      MarchState state = obtainMarchState(1000, ownDistances);
      ASSERT_TRUE(state);
      EXPECT_EQ(coreBytesHeld() - before, marchStateBytes(1000, ownDistances));
    }
    EXPECT_EQ(coreBytesHeld(), before);
  }
}

// Builds and marches from every vertex; every value must be a number, and
// reached vertices no further than `bound`.
void expectMarchesEverywhere(const TestMesh& source, double bound) {
  MeshStatus status;
  Owned<Mesh> held = buildTestMesh(source, &status);
  ASSERT_TRUE(held) << meshStatusText(status);
  const Mesh* mesh = held.get();
  for (int32_t v = 0; v < mesh->vertexCount; ++v) {
    std::vector<double> d = marchFrom(mesh, v);
    EXPECT_EQ(d[v], 0.0);
    for (double value : d) {
      EXPECT_FALSE(std::isnan(value));
      EXPECT_TRUE(value <= bound || value == FAR_DISTANCE);
    }
  }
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
  Owned<Mesh> built = buildTestMesh(mesh);
  ASSERT_TRUE(built);
  std::vector<double> d = marchFrom(built.get(), 0);
  EXPECT_EQ(d[0], 0.0);
}

// ---- meshes that are hard on construction

UnfoldingStatistics walkStatistics(const TestMesh& mesh) {
  MeshGeometry geometry;
  EXPECT_EQ(meshLoadGeometry(&geometry, meshInput(mesh)), MeshStatus::OK);
  AngleLists lists;
  UnfoldingStatistics statistics{};
  EXPECT_EQ(buildAngleRecords(&geometry, &lists, &statistics), MeshStatus::OK);
  return statistics;
}

double euclidean(const TestMesh& mesh, int32_t a, int32_t b) {
  return std::sqrt(std::pow(mesh.x[a] - mesh.x[b], 2) + std::pow(mesh.y[a] - mesh.y[b], 2) +
                   std::pow(mesh.z[a] - mesh.z[b], 2));
}

// Flat meshes fanned around one vertex: from the hub every vertex is one
// edge away, and from a rim vertex every vertex is reached no farther than
// half again the straight distance.
TEST(MeshConstructionHighValence, FansMarchFromHubAndRim) {
  const struct {
    const char* name;
    TestMesh mesh;
  } cases[] = {{"polygon fan", makePolygonFan(200)},
               {"polygon fan whose walks spend the budget", makePolygonFan(3000)},
               {"disc fan", makeDiscFan(2000)},
               {"cone", makeConeFan(2000, 5)}};
  for (const auto& c : cases) {
    Owned<Mesh> held = buildTestMesh(c.mesh);
    ASSERT_TRUE(held) << c.name;
    const Mesh* mesh = held.get();
    const std::vector<double> fromHub = marchFrom(mesh, 0);
    for (int32_t v = 0; v < c.mesh.vertexCount; ++v)
      ASSERT_NEAR(fromHub[v], euclidean(c.mesh, 0, v), 1e-12) << c.name << ", vertex " << v;
    if (c.mesh.z[0] == 0.0) {
      const int32_t rim = c.mesh.vertexCount / 2;
      const std::vector<double> fromRim = marchFrom(mesh, rim);
      for (int32_t v = 0; v < c.mesh.vertexCount; ++v)
        ASSERT_LE(std::fabs(fromRim[v] - euclidean(c.mesh, rim, v)), 0.5 * euclidean(c.mesh, rim, v))
            << c.name << ", vertex " << v;
    }
    }
}

TEST(MeshConstructionHighValence, SphereWithManySegmentsReachesTheOtherPole) {
  const TestMesh sphere = makeLatitudeLongitudeSphere(8, 4000);
  Owned<Mesh> mesh = buildTestMesh(sphere);
  ASSERT_TRUE(mesh);
  const std::vector<double> d = marchFrom(mesh.get(), 0);
  EXPECT_NEAR(d[sphere.vertexCount - 1], std::acos(-1.0), 0.05);
}

// The corner at vertex 0 of each gadget is obtuse and its walk bounces
// between two coincident degenerate faces: it repeats itself after a few
// steps and must end there, without records, each copy the same.
TEST(MeshConstructionHighValence, WalksThatRepeatThemselvesEndAtOnce) {
  const struct {
    const char* name;
    TestMesh mesh;
    int64_t walks;
  } cases[] = {{"300 gadgets", makeDegenerateGadgets(300), 300}, {"gadget beside a hub of 200", makeGadgetWithHub(200), 1}};
  for (const auto& c : cases) {
    const UnfoldingStatistics statistics = walkStatistics(c.mesh);
    EXPECT_EQ(statistics.periodic, c.walks) << c.name;
    EXPECT_EQ(statistics.stepLimitReached, 0) << c.name;
    EXPECT_LE(statistics.longestWalk, 8) << c.name;
  }
  const TestMesh gadgets = makeDegenerateGadgets(3);
  Owned<Mesh> mesh = buildTestMesh(gadgets);
  ASSERT_TRUE(mesh);
  const std::vector<double> d = marchFrom(mesh.get(), 3);
  EXPECT_EQ(d[3], 0.0);
  EXPECT_DOUBLE_EQ(d[4], euclidean(gadgets, 3, 4));
  EXPECT_DOUBLE_EQ(d[5], euclidean(gadgets, 3, 5));
  for (int32_t v : {0, 1, 2, 6, 7, 8}) EXPECT_EQ(d[v], FAR_DISTANCE);
}

// A polygon fanned around one corner has walks as long as half the fan: far
// past what the budget allows. The walks together must stay within it (plus
// the floor of every later walk), and those still within it are not cut.
TEST(MeshConstructionHighValence, WalksOfOneBuildStayWithinTheBudget) {
  for (int32_t faces : {400, 4000}) {
    const UnfoldingStatistics statistics = walkStatistics(makePolygonFan(faces));
    EXPECT_LE(statistics.steps, walkBudget(faces) + int64_t{WALK_STEP_FLOOR} * statistics.walks) << faces;
    EXPECT_EQ(statistics.stepLimitReached > 0, faces == 4000) << faces;
    EXPECT_EQ(statistics.splits == statistics.walks, faces == 400) << faces;
  }
}

}  // namespace
