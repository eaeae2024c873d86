// The neighbour lists and angle records of a mesh while they are built: the
// record the corner walk and the unfolding write, and the builder both
// append to.
#pragma once

#include <cstdint>

#include "build/mesh_geometry.h"
#include "memory/owned_array.h"
#include "mesh/mesh_record.h"

namespace meshdist {

// A record as its maker (the corner walk or the unfolding) writes it: the
// shape the mesh keeps (mesh.h) and the two far vertices, which the build's
// neighbour links take over.
struct AngleSides {
  AngleShape shape;
  int32_t vertexA;
  int32_t vertexB;
};

// The two far vertices of a record. They are kept apart from the shapes:
// the shapes' array becomes the mesh's as it stands, and the layout, which
// scans the records of every neighbour for the vertex it writes, reads a
// quarter of the bytes.
struct AngleEnds {
  int32_t vertexA;
  int32_t vertexB;
};

// A side of an obtuse corner of `owner` for which no record of `owner`
// names `named` (the split failed, or a record found no room): if no other
// record of `owner` names it either, the edge still needs a link in
// `named`'s lists. `length` is the edge's, as vertexDistance gives it.
struct EdgeCandidate {
  int32_t owner;
  int32_t named;
  double length;
};

// The order the layout searches candidates in: by owner, then named vertex.
inline bool edgeCandidateBefore(const EdgeCandidate& p, const EdgeCandidate& q) {
  return p.owner < q.owner || (p.owner == q.owner && p.named < q.named);
}

// An entry that the unfolding made in another vertex's list, chained per owner.
struct NeighbourLink {
  int32_t vertex;
  int32_t next;  // next entry of the same owner, or -1
};

#ifdef MESHDIST_INSTRUMENTED
// How the unfolding walks of one build ended, for the tests and benchmarks
// (instrumented builds only).
struct UnfoldingStatistics {
  int64_t walks;
  int64_t splits;
  int64_t stepLimitReached;
  int64_t periodic;       // walks ended because their state repeated
  int64_t shortened;      // walks ended at a limit the spent budget had lowered
  int64_t steps;          // candidates tested by all walks
  int32_t longestWalk;    // candidates tested by the longest walk
};
#endif

// The lists while they are built. Records are appended only to the vertex
// whose corners are being walked, so they lie vertex by vertex in one array.
// So does most of every neighbour list: the current vertex's list is the
// tail of `neighbours`. The unfolding may also enter a corner vertex in
// another vertex's list; such entries wait in that vertex's chain, which the
// vertex's turn moves into its part of `neighbours` (entries made before its
// turn) or which follows that part (entries made after it).
struct AngleBuilder {
  const MeshGeometry* geometry = nullptr;
  int32_t currentVertex = NO_VERTEX;
  GrowingArray<AngleShape> shapes;  // record r is shapes[r] and ends[r]
  GrowingArray<AngleEnds> ends;
  OwnedArray<int32_t> angleStart;   // vertexCount + 1
  GrowingArray<int32_t> neighbours;
  OwnedArray<int32_t> neighbourStart;  // vertexCount + 1: v's part is neighbours[neighbourStart[v]] ...
  GrowingArray<EdgeCandidate> edgeCandidates;  // in owner order, sorted when the walk ends
  GrowingArray<NeighbourLink> chainLinks;
  OwnedArray<int32_t> chainHead;  // vertexCount, -1 for an empty chain
  OwnedArray<int32_t> chainTail;
  OwnedArray<int32_t> neighbourCount;
  // neighbourMark[w] == currentVertex exactly when w is in the current
  // vertex's list, so the corner walk's duplicate test costs one read.
  OwnedArray<int32_t> neighbourMark;  // vertexCount
  int64_t walkStepsLeft = 0;          // of the build's walk budget (set by its user)
  // A refused growth, so that the builder can test once at the end of a pass.
  bool outOfMemory = false;
#ifdef MESHDIST_INSTRUMENTED
  UnfoldingStatistics* statistics = nullptr;  // may be null
#endif
};

// Makes `builder` (a fresh one) empty for the vertices of `geometry`; false
// when out of memory.
bool builderStart(AngleBuilder* builder, const MeshGeometry* geometry);

// The turn of vertex v begins: its records start here, and the entries that
// earlier unfoldings put into its list are marked as present.
void builderBeginVertex(AngleBuilder* builder, int32_t v);

inline const MeshGeometry* builderGeometry(const AngleBuilder* builder) { return builder->geometry; }

// Records of the vertex being walked so far.
inline int32_t builderAngleCount(const AngleBuilder* builder) {
  return static_cast<int32_t>(builder->shapes.size) - builder->angleStart[builder->currentVertex];
}

// Record i of the builder, counted over all vertices.
inline AngleSides builderAngle(const AngleBuilder* builder, size_t i) {
  return AngleSides{builder->shapes.block[i], builder->ends.block[i].vertexA, builder->ends.block[i].vertexB};
}

// Entries in v's neighbour list so far.
inline int32_t builderNeighbourCount(const AngleBuilder* builder, int32_t v) { return builder->neighbourCount[v]; }

// Inline: the corner walk calls these for every corner.

// Appends a record to the vertex being walked.
inline void builderAppendAngle(AngleBuilder* builder, const AngleSides& sides) {
  if (!builder->shapes.ensure(builder->shapes.size + 1) || !builder->ends.ensure(builder->ends.size + 1)) {
    builder->outOfMemory = true;
    return;
  }
  builder->shapes.block[builder->shapes.size++] = sides.shape;
  builder->ends.block[builder->ends.size++] = AngleEnds{sides.vertexA, sides.vertexB};
}

inline void builderAppendEdgeCandidate(AngleBuilder* builder, const EdgeCandidate& candidate) {
  if (!builder->edgeCandidates.append(candidate)) builder->outOfMemory = true;
}

// Entering a vertex in another vertex's list: rare (one per split).
void builderChainNeighbour(AngleBuilder* builder, int32_t owner, int32_t vertex);

inline void builderAppendNeighbour(AngleBuilder* builder, int32_t owner, int32_t vertex) {
  if (owner != builder->currentVertex) {
    builderChainNeighbour(builder, owner, vertex);
    return;
  }
  if (!builder->neighbours.append(vertex)) {
    builder->outOfMemory = true;
    return;
  }
  builder->neighbourCount[owner] += 1;
  builder->neighbourMark[vertex] = owner;
}

}  // namespace meshdist
