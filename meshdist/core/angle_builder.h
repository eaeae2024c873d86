// The neighbour lists and angle records of a mesh while they are built: the
// record the corner walk and the unfolding write, and the builder both
// append to.
#pragma once

#include <cstdint>

#include "core_memory.h"
#include "mesh.h"
#include "mesh_geometry.h"

// A record as its maker (the corner walk or the unfolding) writes it: the
// shape the mesh keeps (mesh.h) and the two far vertices, which the build's
// neighbour links take over.
struct AngleSides {
  AngleShape shape;
  int32_t vertexA;
  int32_t vertexB;
};

// One entry of a neighbour list under construction, chained per owner.
struct NeighbourLink {
  int32_t vertex;
  int32_t next;  // next entry of the same owner, or -1
};

// How the unfolding walks of one build ended, for diagnostics and tests.
struct UnfoldingStatistics {
  int64_t walks;
  int64_t splits;
  int64_t stepLimitReached;
  int64_t periodic;       // walks ended because their state repeated
  int64_t shortened;      // walks ended at a limit the spent budget had lowered
  int64_t steps;          // candidates tested by all walks
  int32_t longestWalk;    // candidates tested by the longest walk
};

// The lists while they are built. Records are appended only to the vertex
// whose corners are being walked, so they lie vertex by vertex in one array;
// neighbours may be appended to any vertex (the unfolding enters a corner
// vertex in its split vertex's list), so each vertex's list is a chain.
struct AngleBuilder {
  const MeshGeometry* geometry;
  int32_t currentVertex;
  GrowableArray<AngleSides> angles;
  int32_t* angleStart;  // vertexCount + 1
  GrowableArray<NeighbourLink> neighbourLinks;
  int32_t* neighbourHead;  // vertexCount, -1 for an empty list
  int32_t* neighbourTail;
  int32_t* neighbourCount;
  // neighbourMark[w] == currentVertex exactly when w is in the current
  // vertex's list, so the corner walk's duplicate test costs one read.
  int32_t* neighbourMark;  // vertexCount
  int64_t walkStepsLeft;   // of the build's walk budget (set by its user)
  bool outOfMemory;
  UnfoldingStatistics* statistics;  // may be null
};

// An empty builder for the vertices of `geometry`; false (nothing held) when
// out of memory.
bool builderInit(AngleBuilder* builder, const MeshGeometry* geometry);
void builderRelease(AngleBuilder* builder);

// The turn of vertex v begins: its records start here, and the entries that
// earlier unfoldings put into its list are marked as present.
void builderBeginVertex(AngleBuilder* builder, int32_t v);

inline const MeshGeometry* builderGeometry(const AngleBuilder* builder) { return builder->geometry; }

// Records of the vertex being walked so far.
inline int32_t builderAngleCount(const AngleBuilder* builder) {
  return static_cast<int32_t>(builder->angles.size) - builder->angleStart[builder->currentVertex];
}

// Entries in v's neighbour list so far.
inline int32_t builderNeighbourCount(const AngleBuilder* builder, int32_t v) { return builder->neighbourCount[v]; }

// Whether w is in the list of the vertex being walked (entries from earlier
// unfoldings included).
inline bool builderHasNeighbour(const AngleBuilder* builder, int32_t w) {
  return builder->neighbourMark[w] == builder->currentVertex;
}

// Appends a record to the vertex being walked.
void builderAppendAngle(AngleBuilder* builder, const AngleSides& sides);

void builderAppendNeighbour(AngleBuilder* builder, int32_t owner, int32_t vertex);
