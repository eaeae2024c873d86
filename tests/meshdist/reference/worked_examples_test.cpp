// The worked examples of the method, each run through the production core
// and through the reference: both must give the stated values, and the same
// bits as each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "build/obtuse_unfolding.h"
#include "core_fixtures.h"
#include "march/march_step.h"
#include "march/trial_heap.h"
#include "reference_fast_marching.h"

namespace {

const double INF = std::numeric_limits<double>::infinity();

// Comparing bytes is stricter than ==: 0.0 and -0.0 differ here. Two not-a-number values count as
// the same whatever their payload, because sign and payload bits of a NaN carry no result worth
// matching.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

reference::Mesh referenceMesh(const TestMesh& mesh, reference::BuildOptions options = reference::BuildOptions()) {
  reference::Mesh built;
  reference::meshBuild(&built, mesh.x.data(), mesh.y.data(), mesh.z.data(), mesh.faces.data(), mesh.vertexCount,
                       mesh.faceCount, options);
  return built;
}

// ---- marches on single faces and small meshes

struct ExpectedDistance {
  int32_t vertex;
  double value;
  double tolerance;  // 0: exactly
};

struct MarchExample {
  const char* name;
  std::vector<Point> points;
  std::vector<Face> faces;
  // One start value per vertex. INF and FAR_DISTANCE both mean "not seeded", and both come out as
  // FAR_DISTANCE when nothing reaches the vertex.
  std::vector<double> initial;
  // May name just some of the vertices; the comparison between core and reference still covers all
  // of them.
  std::vector<ExpectedDistance> expected;
};

TEST(WorkedMarches, CoreAndReferenceGiveTheStatedDistances) {
  // The two-point value for a right angle with unit sides and neighbours at 0 and 0.5: t² + (t -
  // 0.5)² = 1 gives 2t² - t - 0.75 = 0, so t = (1 + √7) / 4, about 0.911. That is below the 1.0
  // reached along the edge from vertex 1.
  const double t = (1.0 + std::sqrt(7.0)) / 4.0;
  // The corner at o is obtuse: the dot product of a0 and b0 is -1. With sides √1.25 and 2 and no
  // face across the opposite edge, it can be reached along its edges alone, so the seeds 1.0 and
  // 0.0 give min(1 + √1.25, 0 + 2) = 2.
  const Point o{0, 0, 0}, a0{-0.5, 1, 0}, b0{2, 0, 0};
  const MarchExample examples[] = {
      {"equilateral face",
       {{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(0.75), 0}},
       {{0, 1, 2}},
       {0.0, 0.0, INF},
       {{2, std::sqrt(3.0) / 2.0, 1e-15}, {0, 0.0, 0}, {1, 0.0, 0}}},
      {"right-angled face: the two-point update lowers the edge value",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{0, 1, 2}},
       {INF, 0.0, 0.5},
       {{0, t, 0}, {1, 0.0, 0}, {2, 0.5, 0}}},
      {"skew record rejects the update and keeps the edge value",
       {{0, 0, 0}, {1, 0, 0}, {1, 2 * std::sqrt(0.75), 0}},
       {{0, 1, 2}},
       {INF, 0.0, 0.5},
       {{0, 1.0, 0}}},
      {"seeded vertex is only an upper bound",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{0, 1, 2}},
       {0.0, 5.0, INF},
       {{1, 1.0, 0}, {2, 1.0, 0}}},
      {"no faces: only the seeds are reached",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {},
       {INF, 0.25, FAR_DISTANCE},
       {{0, FAR_DISTANCE, 0}, {1, 0.25, 0}, {2, FAR_DISTANCE, 0}}},
      {"a vertex named by no face stays far",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
       {{0, 1, 2}},
       {0.0, INF, FAR_DISTANCE, INF},
       {{1, 1.0, 0}, {2, 1.0, 0}, {3, FAR_DISTANCE, 0}}},
      {"one face whose first index equals the face count",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{1, 2, 0}},
       {0.0, INF, INF},
       {{1, 1.0, 0}, {2, 1.0, 0}}},
      {"second face starting with vertex 2 = face count, two-point update across it",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {{0, 1, 3}, {2, 3, 1}},
       {0.0, INF, INF, INF},
       {{2, 1.0 + std::sqrt(0.5), 1e-15}}},
      {"lone obtuse corner reached along its edge from A0", {o, a0, b0}, {{0, 1, 2}}, {INF, 0.0, INF},
       {{0, std::sqrt(1.25), 0}}},
      {"lone obtuse corner reached along its edge from B0", {o, a0, b0}, {{0, 1, 2}}, {INF, INF, 0.0},
       {{0, 2.0, 0}}},
      {"lone obtuse corner from both", {o, a0, b0}, {{0, 1, 2}}, {INF, 1.0, 0.0}, {{0, 2.0, 0}, {1, 1.0, 0}}},
  };
  // Each example is built and marched twice from the same lists. A failed ASSERT leaves the whole
  // test, so the examples after it are not run.
  for (const MarchExample& example : examples) {
    SCOPED_TRACE(example.name);
    const TestMesh mesh = meshFromLists(example.points, example.faces);
    Owned<Mesh> core = buildTestMesh(mesh);
    ASSERT_TRUE(core);
    const std::vector<double> fromCore = marchValues(core.get(), example.initial);
    reference::Mesh ref = referenceMesh(mesh);
    const std::vector<double> fromReference = reference::marchDistances(&ref, example.initial);
    // Has to come before the loop, which indexes both vectors with the core's size.
    ASSERT_EQ(fromReference.size(), fromCore.size());
    for (size_t v = 0; v < fromCore.size(); ++v) {
      EXPECT_TRUE(sameBits(fromCore[v], fromReference[v]))
          << "vertex " << v << ": core " << fromCore[v] << ", reference " << fromReference[v];
    }
    // The bit comparison above cannot notice both sides being wrong in the same way, so each side
    // is also held against the value worked out by hand.
    for (const ExpectedDistance& e : example.expected) {
      for (const auto& [side, d] : {std::make_pair("core", &fromCore), std::make_pair("reference", &fromReference)}) {
        // Tolerance 0 selects plain equality, for values that the arithmetic must hit exactly; the
        // others allow for rounding in the expected expression itself.
        if (e.tolerance == 0) {
          EXPECT_EQ((*d)[e.vertex], e.value) << side << ", vertex " << e.vertex;
        } else {
          EXPECT_NEAR((*d)[e.vertex], e.value, e.tolerance) << side << ", vertex " << e.vertex;
        }
      }
    }
  }
}

// ---- the two-point update's upwind tests

TEST(WorkedTwoPointUpdates, CoreAndReferenceAdmitOnlyFrontsFromInsideTheAngle) {
  struct Case {
    const char* name;
    double cosine, lengthA, lengthB, ta, tb, expected, tolerance;
  };
  // With cosine 0.5 and sides 1 and 2, A lies at (1, 0) and B at (1, √3). Values 0 and 0.5 would
  // solve to about 0.957, but that front arrives from below side A, outside the angle, and is
  // refused. Values 1 and 0 give 1 + √(2/3), about 1.816, which beats the 2 along either edge.
  const Case cases[] = {
      {"right angle, first test holds with equality", 0.0, 1, 1, 0, 1, 1.0, 0},
      {"front from outside the angle", 0.5, 1, 2, 0, 0.5, FAR_DISTANCE, 0},
      {"admitted", 0.5, 1, 2, 1, 0, 1 + std::sqrt(2.0 / 3.0), 1e-15},
      {"not-a-number coefficients never give a value", NAN, 0, 1, 0, 0.5, FAR_DISTANCE, 0},
  };
  // A mesh without faces is enough: it merely holds the distances of vertices 1 and 2, which the
  // reference looks up through the angle, whereas the core takes them as arguments.
  reference::Mesh ref = referenceMesh(meshFromLists({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double fromCore =
        twoPointUpdate(angleShapeCoefficients(AngleShape{c.cosine, c.lengthA, c.lengthB}), c.ta, c.tb);
    reference::Angle r;
    r.cosine = c.cosine;
    r.lengthA = c.lengthA;
    r.lengthB = c.lengthB;
    // Needs the cosine and both lengths filled in first, the same three inputs the core's
    // coefficients are made from.
    reference::computeAngleCoefficients(&r);
    r.vertexA = 1;
    r.vertexB = 2;
    ref.vertexArray[1].distance = c.ta;
    ref.vertexArray[2].distance = c.tb;
    const double fromReference = reference::twoPointUpdate(ref, r);
    EXPECT_TRUE(sameBits(fromCore, fromReference)) << "core " << fromCore << ", reference " << fromReference;
    if (c.tolerance == 0) {
      EXPECT_EQ(fromCore, c.expected);
    } else {
      EXPECT_NEAR(fromCore, c.expected, c.tolerance);
    }
  }
}

// ---- the unfolding of the obtuse corner of face 0 at O = 0 (A0 = 1, B0 = 2)

struct Record {
  int32_t vertexA, vertexB;
  double cosine, lengthA, lengthB;
};

// The records the core's walk of that corner writes, with the step limit.
std::vector<Record> coreCornerRecords(const TestMesh& mesh, int32_t stepLimit, UnfoldingOutcome* outcome) {
  MeshGeometry geometry;
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot be used
  // in a function that returns a vector.
  EXPECT_EQ(meshLoadGeometry(&geometry, meshInput(mesh)), MeshStatus::OK);
  AngleBuilder builder;
  EXPECT_TRUE(builderStart(&builder, &geometry));
  // Opens vertex 0 before its corner is split, so the records read back below belong to that
  // vertex alone. No other corner is processed, which is why the list can be compared with the
  // reference's angles of vertex 0.
  builderBeginVertex(&builder, 0);
  *outcome = splitObtuseAngle(&builder, 0, 0, 1, 2, stepLimit).outcome;
  std::vector<Record> records;
  for (int32_t i = 0; i < builderAngleCount(&builder); ++i) {
    const AngleSides r = builderAngle(&builder, static_cast<size_t>(i));
    records.push_back({r.vertexA, r.vertexB, r.shape.cosine, r.shape.lengthA, r.shape.lengthB});
  }
  return records;
}

TEST(WorkedUnfoldings, CoreAndReferenceWriteTheStatedRecords) {
  const Point o{0, 0, 0}, a0{-0.5, 1, 0}, b0{2, 0, 0};
  struct Case {
    const char* name;
    std::vector<Point> points;
    std::vector<Face> faces;
    int32_t stepLimit;
    UnfoldingOutcome outcome;
    int32_t split;  // -1: no records
    double firstCosine, secondCosine, sharedLength, tolerance;
  };
  // In the flat fan the split vertex (0.6, 2) makes acute angles with both sides: its dot products
  // with a0 and b0 are 1.7 and 1.2. In the two-step case (2.5, 1) has dot product -0.25 with a0,
  // so the walk crosses edge 1-3 and splits at (1, 3), with 2.5 and 2. Allowing one step stops
  // that same walk before its split.
  const Case cases[] = {
      {"one step in a flat fan", {o, a0, b0, {0.6, 2, 0}}, {{0, 1, 2}, {1, 3, 2}}, MAX_UNFOLDING_STEPS,
       UnfoldingOutcome::SPLIT, 3, 1.7 / std::sqrt(5.45), 0.6 / std::sqrt(4.36), std::sqrt(4.36), 1e-15},
      {"two steps use the later vertex", {o, a0, b0, {2.5, 1, 0}, {1, 3, 0}}, {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}},
       MAX_UNFOLDING_STEPS, UnfoldingOutcome::SPLIT, 4, 1 / std::sqrt(2.0), 1 / std::sqrt(10.0), std::sqrt(10.0), 1e-15},
      {"bent surface stores the plane length", {o, a0, b0, {0.6, 1.5, 1.0}}, {{0, 1, 2}, {1, 3, 2}},
       MAX_UNFOLDING_STEPS, UnfoldingOutcome::SPLIT, 3, NAN, NAN, 2.07, 0.01},
      {"boundary edge opposite the corner", {o, a0, b0}, {{0, 1, 2}}, MAX_UNFOLDING_STEPS,
       UnfoldingOutcome::NO_FACE_ACROSS, -1, 0, 0, 0, 0},
      {"boundary at a later edge", {o, a0, b0, {2.5, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}, MAX_UNFOLDING_STEPS,
       UnfoldingOutcome::RAN_OFF_MESH, -1, 0, 0, 0, 0},
      {"step limit ends the walk with nothing written", {o, a0, b0, {2.5, 1, 0}, {1, 3, 0}},
       {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}}, 1, UnfoldingOutcome::STEP_LIMIT, -1, 0, 0, 0, 0},
  };
  // The corner is unfolded by both sides under the same step limit: the core for this one corner,
  // the reference as part of building its whole mesh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestMesh mesh = meshFromLists(c.points, c.faces);
    UnfoldingOutcome outcome;
    const std::vector<Record> fromCore = coreCornerRecords(mesh, c.stepLimit, &outcome);
    EXPECT_EQ(outcome, c.outcome);
    reference::BuildOptions options;
    options.unfoldingStepLimit = c.stepLimit;
    const reference::Mesh ref = referenceMesh(mesh, options);
    const std::vector<reference::Angle>& fromReference = ref.vertexArray[0].angles;
    ASSERT_EQ(fromCore.size(), fromReference.size());
    for (size_t i = 0; i < fromCore.size(); ++i) {
      const Record& k = fromCore[i];
      const reference::Angle& r = fromReference[i];
      EXPECT_EQ(k.vertexA, r.vertexA) << "record " << i;
      EXPECT_EQ(k.vertexB, r.vertexB) << "record " << i;
      EXPECT_TRUE(sameBits(k.cosine, r.cosine) && sameBits(k.lengthA, r.lengthA) && sameBits(k.lengthB, r.lengthB))
          << "record " << i;
    }
    // The reference counts the walks of every corner; these meshes have
    // one obtuse corner, but for the boundary case's other faces.
    if (c.outcome == UnfoldingOutcome::NO_FACE_ACROSS) {
      EXPECT_EQ(ref.stats.endedAtBoundary, 1);
    }
    EXPECT_EQ(ref.stats.endedAtStepLimit, c.outcome == UnfoldingOutcome::STEP_LIMIT ? 1 : 0);
    // Cases that do not split must leave no partial record behind; the checks further down index
    // two records and a split vertex, so they are skipped.
    if (c.split < 0) {
      EXPECT_TRUE(fromCore.empty());
      continue;
    }
    // The split vertex S replaces the obtuse angle (A0, B0) by (A0, S) and (S, B0), in that order.
    ASSERT_EQ(fromCore.size(), 2u);
    EXPECT_EQ(fromCore[0].vertexA, 1);
    EXPECT_EQ(fromCore[0].vertexB, c.split);
    EXPECT_EQ(fromCore[1].vertexA, c.split);
    EXPECT_EQ(fromCore[1].vertexB, 2);
    // The bent case states no cosines, just the length. Unfolded flat, O and the new vertex lie
    // about 0.743 and 1.327 from the common edge with the same foot on it, so the stored length is
    // 2.070, while the straight line through space is 1.9.
    if (!std::isnan(c.firstCosine)) {
      EXPECT_NEAR(fromCore[0].cosine, c.firstCosine, c.tolerance);
      EXPECT_NEAR(fromCore[1].cosine, c.secondCosine, c.tolerance);
    }
    EXPECT_EQ(fromCore[0].lengthA, std::sqrt(1.25));
    EXPECT_NEAR(fromCore[0].lengthB, c.sharedLength, c.tolerance);
    EXPECT_EQ(fromCore[0].lengthA, reference::vertexDistance(ref.vertexArray, 0, 1));
    // Both records describe the same unfolded segment from O to S, so the lengths must be equal to
    // the last bit and not just close.
    EXPECT_EQ(fromCore[0].lengthB, fromCore[1].lengthA);
    EXPECT_EQ(fromCore[1].lengthB, 2.0);
    // O enters the split vertex's list first (its own turn comes later).
    EXPECT_EQ(ref.vertexArray[c.split].neighbours.front(), 0);
    EXPECT_EQ(buildLists(mesh).neighbours(c.split).front(), 0);
  }
}

// ---- the heap's tie rules

struct HeapStep {
  bool pop;  // else push
  double key;
  int32_t vertex;
};

// The two heaps are unrelated types that share the names size, entries and vertex, so the calls
// that differ are passed in as functions.
template <typename Heap, typename Push, typename Pop>
std::vector<int32_t> slotsAfter(Heap* heap, const std::vector<HeapStep>& steps, Push push, Pop pop) {
  for (const HeapStep& step : steps) {
    if (step.pop) {
      pop(heap);
    } else {
      push(heap, step.key, step.vertex);
    }
  }
  std::vector<int32_t> slots;
  // Entries start at slot 1, and the slot numbers run up to size inclusive.
  for (int32_t k = 1; k <= heap->size; ++k) slots.push_back(heap->entries[k].vertex);
  return slots;
}

TEST(WorkedHeapTies, CoreAndReferenceKeepTheSameSlots) {
  // Key and vertex are ignored for a pop.
  const HeapStep POP{true, 0, 0};
  const struct {
    const char* name;
    std::vector<HeapStep> steps;
    std::vector<int32_t> slots;  // vertex of slot 1, 2, ... afterwards
  } cases[] = {
      {"equal keys stay below their parent", {{false, 1, 0}, {false, 1, 1}, {false, 1, 2}}, {0, 1, 2}},
      {"a sifted-down entry stops above an equal child", {{false, 1, 0}, {false, 1, 1}, {false, 1, 2}, POP}, {2, 1}},
      {"of two equal children the left one rises",
       {{false, 0, 0}, {false, 2, 1}, {false, 2, 2}, {false, 3, 3}, POP},
       {1, 3, 2}},
      {"keys below the sentinel reach slot 1 and no further",
       {{false, 0, 0}, {false, 1, 1}, {false, -INF, 2}, {false, HEAP_SENTINEL, 3}},
       {2, 3, 0, 1}},
      {"a not-a-number key never rises", {{false, 1, 0}, {false, NAN, 1}, {false, 0.5, 2}}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t vertices = 4;
    TrialHeap core = obtainHeap(vertices);
    ASSERT_TRUE(core);
    heapReset(&core);
    // Gives the core the same start as the position -1 assigned in the reference, so that vertices
    // a case never pushes also agree at the end.
    for (int32_t v = 0; v < vertices; ++v) heapMarkNeverPushed(&core, v);
    const std::vector<int32_t> fromCore = slotsAfter(
        &core, c.steps, [](TrialHeap* h, double key, int32_t vertex) { heapPush(h, key, vertex); },
        [](TrialHeap* h) { heapPop(h); });
    reference::TrialHeap ref;
    ref.positions.assign(vertices, -1);
    // One entry more than there are vertices, since slot 0 does not hold a vertex.
    ref.entries.assign(vertices + 1, reference::HeapEntry{0, -1});
    reference::heapReset(&ref);
    const std::vector<int32_t> fromReference = slotsAfter(
        &ref, c.steps, [](reference::TrialHeap* h, double key, int32_t vertex) { reference::heapPush(h, key, vertex); },
        [](reference::TrialHeap* h) { reference::heapPop(h); });
    EXPECT_EQ(fromCore, c.slots);
    EXPECT_EQ(fromReference, c.slots);
    // Runs over popped and never pushed vertices too, so the marks left for them must match as
    // well as the live slots.
    for (int32_t v = 0; v < vertices; ++v) EXPECT_EQ(core.positions[v], ref.positions[v]) << "vertex " << v;
  }
}

}  // namespace
