// The production core and the plain reference must give the same bits for
// every vertex, on clean, bent, noisy and messy meshes, in source and field
// mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "build/obtuse_unfolding.h"
#include "march/front_propagation.h"
#include "march/trial_heap.h"
#include "mesh/mesh_record.h"
#include "meshdist/mesh.h"

#include "march_runners.h"
#include "reference_fast_marching.h"
#include "mesh_cases.h"

namespace {

using namespace meshdist;

// The reference states the core's constants again, so that it reads on its
// own: they must stay the core's.
static_assert(reference::FAR_DISTANCE == meshdist::FAR_DISTANCE, "far distance");
static_assert(reference::HEAP_SENTINEL == meshdist::HEAP_SENTINEL, "heap sentinel");
static_assert(reference::NO_VERTEX == meshdist::NO_VERTEX, "no vertex");
static_assert(reference::MAX_VERTEX_ANGLES == meshdist::MAX_VERTEX_ANGLES, "records per vertex");
static_assert(reference::MAX_VERTEX_NEIGHBOURS == meshdist::MAX_VERTEX_NEIGHBOURS, "neighbours per vertex");
static_assert(reference::DEFAULT_UNFOLDING_STEP_LIMIT == meshdist::MAX_UNFOLDING_STEPS, "walk step limit");
static_assert(reference::WALK_BUDGET_BASE == meshdist::WALK_BUDGET_BASE, "walk budget base");
static_assert(reference::WALK_BUDGET_PER_FACE == meshdist::WALK_BUDGET_PER_FACE, "walk budget per face");
static_assert(reference::WALK_STEP_FLOOR == meshdist::WALK_STEP_FLOOR, "walk step floor");

// Worked records: the coefficients of the core (derived from the record's
// shape when an update is due) and of the reference (kept with the record).
TEST(CoreMatchesReferenceCoefficients, WorkedRecords) {
  struct Case {
    double cosine, lengthA, lengthB;
    double sineSquared, slopeA, slopeB, lengthASquared, lengthBSquared, quadA, quadB, offsetA, offsetB;
  };
  const double l = 1.5;
  const Case cases[] = {
      {0.5, 3, 3, 0.75, -1, -1, 9, 9, 1, 1, -6.75, -6.75},  // equilateral corner
      {0.5, l, l, 0.75, -1, -1, l * l, l * l, 1, 1, -0.75 * l * l, -0.75 * l * l},
      {0.0, 1, 1, 1, -2, -2, 1, 1, 2, 2, -1, -1},  // right-angled corner
      {0.5, 1, 2, 0.75, -1.5, 0, 1, 4, 0.75, 3, -0.75, -3},
  };
  for (const Case& c : cases) {
    const AngleCoefficients core = angleShapeCoefficients(AngleShape{c.cosine, c.lengthA, c.lengthB});
    reference::Angle r;
    r.cosine = c.cosine;
    r.lengthA = c.lengthA;
    r.lengthB = c.lengthB;
    reference::computeAngleCoefficients(&r);
    EXPECT_EQ(r.sineSquared, c.sineSquared);
    EXPECT_EQ(r.lengthASquared, c.lengthASquared);
    EXPECT_EQ(r.lengthBSquared, c.lengthBSquared);
    const double expected[] = {c.slopeA, c.slopeB, c.quadA, c.quadB, c.offsetA, c.offsetB};
    const double fromCore[] = {core.slopeA, core.slopeB, core.quadA, core.quadB, core.offsetA, core.offsetB};
    const double fromReference[] = {r.slopeA, r.slopeB, r.quadA, r.quadB, r.offsetA, r.offsetB};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(fromCore[k], expected[k]) << "core, coefficient " << k << ", cosine " << c.cosine;
      EXPECT_EQ(fromReference[k], expected[k]) << "reference, coefficient " << k << ", cosine " << c.cosine;
    }
  }
}

std::vector<int32_t> sourcesFor(const TestMesh& mesh, uint64_t seed) {
  std::vector<int32_t> sources;
  if (mesh.vertexCount == 0) return sources;
  TestRandom random(seed);
  sources = {0, 3 % mesh.vertexCount, mesh.vertexCount - 1, mesh.vertexCount / 2,
             static_cast<int32_t>(random.next() % static_cast<uint64_t>(mesh.vertexCount))};
  return sources;
}

DistanceColumns allColumns(const TestMesh& mesh, uint64_t seed) {
  DistanceColumns columns = sourceColumns(mesh, sourcesFor(mesh, seed));
  DistanceColumns fields = fieldColumns(mesh, seed + 1);
  columns.insert(columns.end(), fields.begin(), fields.end());
  return columns;
}

// Compares every column; returns a report of the differences, empty if none.
std::string compareOnMesh(const NamedMesh& named, uint64_t seed, reference::UnfoldingStats* stats) {
  const DistanceColumns initial = allColumns(named.mesh, seed);
  DistanceColumns core;
  std::string failure;
  if (!coreMarches(named.mesh, initial, &core, &failure)) return named.name + ": core refused the mesh: " + failure;
  reference::BuildOptions options;
  options.unfoldingStepLimit = unfoldingStepLimit();
  DistanceColumns ref = referenceMarches(named.mesh, initial, options, stats);
  std::string report;
  for (size_t c = 0; c < initial.size(); ++c) {
    std::string details;
    int32_t differences = countBitDifferences(core[c], ref[c], &details);
    if (differences != 0)
      report += named.name + ", column " + std::to_string(c) + ": " + std::to_string(differences) +
                " vertices differ\n" + details;
  }
  return report;
}

class CoreMatchesReference : public ::testing::TestWithParam<size_t> {};

TEST_P(CoreMatchesReference, SameBitsForEveryVertex) {
  static const std::vector<NamedMesh> meshes = comparisonMeshes();
  const NamedMesh& named = meshes.at(GetParam());
  reference::UnfoldingStats stats;
  std::string report = compareOnMesh(named, 1000 + GetParam(), &stats);
  EXPECT_TRUE(report.empty()) << report;
  EXPECT_EQ(stats.endedAtStepLimit, 0) << named.name << ": a walk reached the step limit";
}

INSTANTIATE_TEST_SUITE_P(Meshes, CoreMatchesReference, ::testing::Range<size_t>(0, comparisonMeshes().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = comparisonMeshes().at(info.param).name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return std::to_string(info.param) + "_" + name;
                         });

// A random face soup (kept by its seed) in which some unfolding walks never
// end: their plane positions stay numbers, but no candidate ever splits the
// corner. The core must stop them and agree with the reference, and the
// outcome must not depend on where the walks are cut off.
TEST(CoreMatchesReferenceWalks, WalkThatNeverEnds) {
  const NamedMesh named = randomMessyMesh(28);
  reference::UnfoldingStats stats;
  EXPECT_TRUE(compareOnMesh(named, 28, &stats).empty());
  EXPECT_GT(stats.endedAtStepLimit, 0) << "the fixture no longer has an endless walk";
  EXPECT_EQ(stats.endedPeriodic, 0) << "the endless walk repeats itself";
  const DistanceColumns initial = allColumns(named.mesh, 28);
  reference::BuildOptions longer;
  longer.unfoldingStepLimit = 2 * unfoldingStepLimit();
  longer.walkBudgetBase = INT64_MAX / 2;
  DistanceColumns cutEarly = referenceMarches(named.mesh, initial);
  DistanceColumns cutLate = referenceMarches(named.mesh, initial, longer);
  for (size_t c = 0; c < initial.size(); ++c) {
    std::string report;
    EXPECT_EQ(countBitDifferences(cutEarly[c], cutLate[c], &report), 0) << report;
  }
}

// A walk that bounces between two coincident degenerate faces repeats its
// state and is stopped after a few steps; run on to the step limit, as
// without the test of repetition, it splits nothing either, so the bits
// are the same.
TEST(CoreMatchesReferenceWalks, StoppingARepeatingWalkChangesNothing) {
  const NamedMesh named{"degenerate gadget beside a hub", makeGadgetWithHub(20)};
  reference::UnfoldingStats stats;
  EXPECT_EQ(compareOnMesh(named, 30, &stats), "");
  EXPECT_EQ(stats.endedPeriodic, 1);
  const DistanceColumns initial = allColumns(named.mesh, 30);
  reference::BuildOptions runOn;
  runOn.stopRepeatingWalks = false;
  runOn.walkBudgetBase = INT64_MAX / 2;
  reference::UnfoldingStats runOnStats;
  const DistanceColumns stopped = referenceMarches(named.mesh, initial);
  const DistanceColumns ranOn = referenceMarches(named.mesh, initial, runOn, &runOnStats);
  EXPECT_EQ(runOnStats.endedAtStepLimit, 1);
  for (size_t c = 0; c < initial.size(); ++c) {
    std::string report;
    EXPECT_EQ(countBitDifferences(stopped[c], ranOn[c], &report), 0) << report;
  }
}

// The walks of one build share a budget: a walk that never ends spends most
// of it, and a long walk that follows is cut short where it would have
// split. Core and reference must cut it at the same step.
TEST(CoreMatchesReferenceWalks, SpentBudgetShortensLaterWalks) {
  const NamedMesh endless = randomMessyMesh(28);
  NamedMesh named{"endless walk, then a long one", meshesSideBySide(endless.mesh, makeSphereWithFlatCorner(15, 3e-9))};
  reference::UnfoldingStats stats;
  EXPECT_EQ(compareOnMesh(named, 29, &stats), "");
  EXPECT_GT(stats.endedShortened, 0) << "no walk was cut by the budget";
  // Without the budget the long walk splits, and distances differ.
  const DistanceColumns initial = allColumns(named.mesh, 29);
  reference::BuildOptions unbounded;
  unbounded.walkBudgetBase = INT64_MAX / 2;
  reference::UnfoldingStats unboundedStats;
  const DistanceColumns cut = referenceMarches(named.mesh, initial);
  const DistanceColumns whole = referenceMarches(named.mesh, initial, unbounded, &unboundedStats);
  EXPECT_EQ(unboundedStats.splits, stats.splits + 1);
  int32_t differences = 0;
  std::string ignored;
  for (size_t c = 0; c < initial.size(); ++c) differences += countBitDifferences(cut[c], whole[c], &ignored);
  EXPECT_GT(differences, 0);
}

// Working states of their own: marches on one mesh at the same time, each with
// its own distances and heap, give the reference's bits.
TEST(CoreMatchesReferenceStates, ConcurrentMarchesWithOwnWorkingStates) {
  const TestMesh mesh = makeJitteredGrid(40, 0.45, 21);
  const int32_t v = mesh.vertexCount;
  const DistanceColumns initial = sourceColumns(mesh, {0, v / 2, v - 1, 17});
  const DistanceColumns ref = referenceMarches(mesh, initial);
  MeshStatus status;
  Owned<Mesh> built = buildMesh(meshInput(mesh), &status);
  ASSERT_TRUE(built);
  const Mesh* core = built.get();
  struct OwnState {
    std::vector<double> distance;
    MarchState state;
  };
  std::vector<OwnState> states(initial.size());
  for (OwnState& own : states) {
    own.distance.assign(v, 0.0);
    own.state = obtainMarchState(v, false);
    ASSERT_TRUE(own.state);
    own.state.distance = own.distance.data();
  }
  std::vector<std::thread> threads;
  for (size_t c = 0; c < initial.size(); ++c)
    threads.emplace_back([&, c] {
      for (int repeat = 0; repeat < 3; ++repeat) {
        propagateFront(core, &states[c].state, initial[c].data());
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t c = 0; c < initial.size(); ++c) {
    std::string report;
    EXPECT_EQ(countBitDifferences(states[c].distance, ref[c], &report), 0) << "column " << c << "\n" << report;
  }
}

// A few hundred small random messy meshes. A walk that reaches the step limit
// only agrees if both sides use the same limit, so those meshes are counted.
TEST(CoreMatchesReferenceFuzz, RandomMessyMeshes) {
  std::string report;
  int32_t failing = 0, limited = 0;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    NamedMesh named = randomMessyMesh(seed);
    reference::UnfoldingStats stats;
    std::string one = compareOnMesh(named, seed, &stats);
    if (stats.endedAtStepLimit > 0) ++limited;
    if (!one.empty() && ++failing <= 5) report += one;
  }
  EXPECT_EQ(failing, 0) << report;
  RecordProperty("walksAtStepLimit", limited);
}

}  // namespace
