// The corner walk: angle records and neighbour lists of a mesh under
// construction.
#pragma once

#include <cstdint>

#include "build/angle_builder.h"
#include "build/mesh_geometry.h"
#include "memory/owned_array.h"

namespace meshdist {

// The finished lists, vertex by vertex in walk and list order.
struct AngleLists {
  int32_t vertexCount = 0;
  OwnedArray<int32_t> angleStart;  // vertexCount + 1
  // angleStart[vertexCount] records, or room for more: record r is
  // shapes[r] and ends[r].
  OwnedArray<AngleShape> shapes;
  OwnedArray<AngleEnds> ends;
  // The sides of obtuse corners that no record of theirs names, by owner
  // and then named vertex: where an edge link may be due (the layout decides).
  OwnedArray<EdgeCandidate> edgeCandidates;
  size_t edgeCandidateCount = 0;
  OwnedArray<int32_t> neighbourStart;  // vertexCount + 1
  OwnedArray<int32_t> neighbours;
};

// Walks every vertex's corners in vertex order and incident-face order,
// building the neighbour lists and the records (obtuse corners go to the
// unfolding) into `lists` (a fresh one). Returns OK or
// OUT_OF_MEMORY_VERTICES.
MeshStatus buildAngleRecords(const MeshGeometry* geometry, AngleLists* lists);

#ifdef MESHDIST_INSTRUMENTED
// The same, counting how the unfolding walks ended into *statistics.
MeshStatus buildAngleRecords(const MeshGeometry* geometry, AngleLists* lists, UnfoldingStatistics* statistics);
#endif

inline AngleSides listsAngle(const AngleLists* lists, size_t r) {
  return AngleSides{lists->shapes[r], lists->ends[r].vertexA, lists->ends[r].vertexB};
}

}  // namespace meshdist
