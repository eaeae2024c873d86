#include "build/angle_builder.h"

namespace meshdist {

bool builderStart(AngleBuilder* builder, const MeshGeometry* geometry) {
  builder->geometry = geometry;
  const size_t vertices = static_cast<size_t>(geometry->vertexCount);
  const size_t faces = static_cast<size_t>(geometry->faceCount);
  builder->angleStart = OwnedArray<int32_t>::obtain(vertices + 1);
  builder->neighbourStart = OwnedArray<int32_t>::obtain(vertices + 1);
  builder->chainHead = OwnedArray<int32_t>::obtain(vertices);
  builder->chainTail = OwnedArray<int32_t>::obtain(vertices);
  builder->neighbourCount = OwnedArray<int32_t>::obtain(vertices);
  builder->neighbourMark = OwnedArray<int32_t>::obtain(vertices);
  // Room that the walk never outgrows, so that no block is copied to grow:
  // a face has at most one obtuse corner, which splits into two records, and
  // every incidence entry adds at most two entries to its vertex's list (the
  // unfolding's own entries are one per split). Pages never written are
  // never touched.
  const size_t records = 4 * faces + 16;
  const size_t entries = 7 * faces + 16;
  if (!builder->angleStart || !builder->neighbourStart || !builder->chainHead || !builder->chainTail ||
      !builder->neighbourCount || !builder->neighbourMark || !builder->shapes.reserve(records) || !builder->ends.reserve(records) ||
      !builder->neighbours.reserve(entries)) {
    return false;
  }
  for (size_t v = 0; v < vertices; ++v) {
    builder->chainHead[v] = -1;
    builder->chainTail[v] = -1;
    builder->neighbourCount[v] = 0;
    builder->neighbourMark[v] = NO_VERTEX;
  }
  return true;
}

void builderChainNeighbour(AngleBuilder* builder, int32_t owner, int32_t vertex) {
  const int32_t index = static_cast<int32_t>(builder->chainLinks.size);
  if (builder->chainLinks.size >= static_cast<size_t>(INT32_MAX) ||
      !builder->chainLinks.append(NeighbourLink{vertex, -1})) {
    builder->outOfMemory = true;
    return;
  }
  if (builder->chainHead[owner] < 0) {
    builder->chainHead[owner] = index;
  } else {
    builder->chainLinks.block[builder->chainTail[owner]].next = index;
  }
  builder->chainTail[owner] = index;
  builder->neighbourCount[owner] += 1;
}

void builderBeginVertex(AngleBuilder* builder, int32_t v) {
  builder->currentVertex = v;
  builder->neighbourStart[v] = static_cast<int32_t>(builder->neighbours.size);
  // The entries made before v's turn open its list.
  for (int32_t i = builder->chainHead[v]; i >= 0; i = builder->chainLinks.block[i].next) {
    const int32_t w = builder->chainLinks.block[i].vertex;
    if (!builder->neighbours.append(w)) builder->outOfMemory = true;
    builder->neighbourMark[w] = v;
  }
  builder->chainHead[v] = -1;
  builder->chainTail[v] = -1;
  builder->angleStart[v] = static_cast<int32_t>(builder->shapes.size);
}

}  // namespace meshdist
