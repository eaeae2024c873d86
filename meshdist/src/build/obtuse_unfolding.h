// Splitting an obtuse corner into two acute records by unfolding the faces
// beyond its opposite edge into the corner's plane.
#pragma once

#include <cstdint>

#include "build/angle_builder.h"
#include "build/mesh_geometry.h"

namespace meshdist {

// Candidates a single walk may test before it gives up as if it had run off
// the mesh. Almost every walk tests one to four candidates; on jittered planar
// grids the longest grow with the grid's side (about 3000 at 1024 by 1024),
// and a corner within 1e-8 radians of 180 degrees on a small closed sphere
// wanders about 35000 steps before it splits. A step costs well under a
// microsecond, so the bound also caps the cost of a walk that never ends.
constexpr int32_t MAX_UNFOLDING_STEPS = 1000000;

// The walks of one build share a budget of candidates, so that no mesh costs
// more than a small multiple of an ordinary one of its face count: the budget
// is WALK_BUDGET_BASE + WALK_BUDGET_PER_FACE * faceCount, each walk (in the
// build's corner order) may test min(MAX_UNFOLDING_STEPS, max(WALK_STEP_FLOOR,
// what is left)) candidates, and what it tested is taken from what is left.
// The walks of ordinary meshes test about one candidate per face (a few on
// cones of high valence), so the budget only cuts walks of meshes whose
// walks together test more than the base and eight candidates per face; the
// base lets a small mesh run one long walk (a corner a hair short of 180
// degrees laps a small sphere in 35000 steps), and the floor lets the short
// walks elsewhere in a mesh still split once a hostile part of it has spent
// the budget. All walks together test at most
// WALK_BUDGET_BASE + WALK_BUDGET_PER_FACE * faceCount + WALK_STEP_FLOOR * (obtuse corners).
constexpr int64_t WALK_BUDGET_BASE = 65536;
constexpr int64_t WALK_BUDGET_PER_FACE = 8;
constexpr int32_t WALK_STEP_FLOOR = 4;

inline int64_t walkBudget(int32_t faceCount) { return WALK_BUDGET_BASE + WALK_BUDGET_PER_FACE * faceCount; }

// The step limit of the next walk when `stepsLeft` remain of the budget.
inline int32_t walkStepLimit(int64_t stepsLeft) {
  if (stepsLeft >= MAX_UNFOLDING_STEPS) return MAX_UNFOLDING_STEPS;
  return stepsLeft > WALK_STEP_FLOOR ? static_cast<int32_t>(stepsLeft) : WALK_STEP_FLOOR;
}

// What remains of the budget after a walk that tested `steps` candidates.
inline int64_t walkStepsLeftAfter(int64_t stepsLeft, int32_t steps) {
  return stepsLeft > steps ? stepsLeft - steps : 0;
}

enum class UnfoldingOutcome : int32_t {
  SPLIT,               // two records (as far as there was room) and a neighbour entry
  NO_FACE_ACROSS,      // the corner's opposite edge lies on the boundary
  RAN_OFF_MESH,        // a later edge of the walk lies on the boundary
  DEGENERATE_CORNER,   // g is zero or not a number: no candidate could ever pass
  NOT_A_NUMBER,        // a candidate's plane position is not a number
  STEP_LIMIT,          // the step limit reached without a split
  PERIODIC,            // the walk's whole state repeated: it would circle for ever
};

struct UnfoldingResult {
  UnfoldingOutcome outcome;
  int32_t steps;  // candidates tested
};

// The obtuse corner of `face` at o (o must be builder->currentVertex), with
// next vertex a0 and previous vertex b0. Appends to o's records while o holds
// fewer than MAX_VERTEX_ANGLES, and o to the split vertex's neighbours while
// that list holds fewer than MAX_VERTEX_NEIGHBOURS.
// The state before each candidate (the two edge vertices, their plane
// positions, the face entered and its third vertex) decides everything that
// follows, so a walk whose state repeats bit for bit can never split: the
// state before candidate 1, 2, 4, 8, ... is kept, and the walk ends (with
// steps = candidates tested) before the first candidate whose state equals
// the one kept.
UnfoldingResult splitObtuseAngle(AngleBuilder* builder, int32_t face, int32_t o, int32_t a0,
                                 int32_t b0, int32_t stepLimit = MAX_UNFOLDING_STEPS);

}  // namespace meshdist
