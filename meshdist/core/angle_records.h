// Angle records and neighbour lists of a mesh under construction.
#pragma once

#include <cstdint>

#include "angle_builder.h"
#include "mesh.h"
#include "mesh_geometry.h"

// The finished lists, vertex by vertex in walk and list order.
struct AngleLists {
  int32_t vertexCount;
  int32_t* angleStart;  // vertexCount + 1
  AngleSides* angles;
  int32_t* neighbourStart;  // vertexCount + 1
  int32_t* neighbours;
};

// Walks every vertex's corners in vertex order and incident-face order,
// building the neighbour lists and the records (obtuse corners go to the
// unfolding). Returns OK or OUT_OF_MEMORY_VERTICES (nothing then held).
MeshStatus buildAngleRecords(const MeshGeometry* geometry, AngleLists* lists,
                             UnfoldingStatistics* statistics = nullptr);

void angleListsRelease(AngleLists* lists);
