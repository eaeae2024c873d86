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
  OwnedArray<AngleSides> angles;   // angleStart[vertexCount] records, or room for more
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

}  // namespace meshdist
