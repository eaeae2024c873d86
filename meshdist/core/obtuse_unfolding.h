// Splitting an obtuse corner into two acute records by unfolding the faces
// beyond its opposite edge into the corner's plane.
#pragma once

#include <cstdint>

#include "angle_records.h"
#include "mesh_geometry.h"

// Candidates a single walk may test before it gives up as if it had run off
// the mesh. Almost every walk tests one to four candidates; on jittered planar
// grids the longest grow with the grid's side (about 3000 at 1024 by 1024),
// and a corner within 1e-8 radians of 180 degrees on a small closed sphere
// wanders about 35000 steps before it splits. A step costs well under a
// microsecond, so the bound also caps the cost of a walk that never ends.
constexpr int32_t MAX_UNFOLDING_STEPS = 1000000;

enum class UnfoldingOutcome : int32_t {
  SPLIT,               // two records (as far as there was room) and a neighbour entry
  NO_FACE_ACROSS,      // the corner's opposite edge lies on the boundary
  RAN_OFF_MESH,        // a later edge of the walk lies on the boundary
  DEGENERATE_CORNER,   // g is zero or not a number: no candidate could ever pass
  NOT_A_NUMBER,        // a candidate's plane position is not a number
  STEP_LIMIT,          // the step limit reached without a split
};

struct UnfoldingResult {
  UnfoldingOutcome outcome;
  int32_t steps;       // candidates tested
  int32_t splitVertex; // NO_VERTEX unless SPLIT
};

// The lowest-numbered face other than `excluded` incident to both a and b,
// and its third vertex; false when there is none.
bool findTriangleAcrossEdge(const MeshGeometry* geometry, int32_t excluded, int32_t a, int32_t b,
                            int32_t* face, int32_t* third);

// The obtuse corner of `face` at o (o must be builder->currentVertex), with
// next vertex a0 and previous vertex b0. Appends to o's records while o holds
// fewer than MAX_VERTEX_ANGLES, and o to the split vertex's neighbours while
// that list holds fewer than MAX_VERTEX_NEIGHBOURS.
UnfoldingResult splitObtuseAngle(AngleBuilder* builder, int32_t face, int32_t o, int32_t a0,
                                 int32_t b0, int32_t stepLimit = MAX_UNFOLDING_STEPS);
