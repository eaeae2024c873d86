#include "build/angle_builder.h"

namespace meshdist {

bool builderStart(AngleBuilder* builder, const MeshGeometry* geometry) {
  builder->geometry = geometry;
  const size_t vertices = static_cast<size_t>(geometry->vertexCount);
  builder->angleStart = OwnedArray<int32_t>::obtain(vertices + 1);
  builder->neighbourHead = OwnedArray<int32_t>::obtain(vertices);
  builder->neighbourTail = OwnedArray<int32_t>::obtain(vertices);
  builder->neighbourCount = OwnedArray<int32_t>::obtain(vertices);
  builder->neighbourMark = OwnedArray<int32_t>::obtain(vertices);
  // A closed mesh has about two records and two neighbour entries per incidence entry.
  const size_t expected = 3 * static_cast<size_t>(geometry->faceCount) + 16;
  if (!builder->angleStart || !builder->neighbourHead || !builder->neighbourTail ||
      !builder->neighbourCount || !builder->neighbourMark || !builder->angles.reserve(expected) ||
      !builder->neighbourLinks.reserve(expected)) {
    return false;
  }
  for (size_t v = 0; v < vertices; ++v) {
    builder->neighbourHead[v] = -1;
    builder->neighbourTail[v] = -1;
    builder->neighbourCount[v] = 0;
    builder->neighbourMark[v] = NO_VERTEX;
  }
  return true;
}

void builderBeginVertex(AngleBuilder* builder, int32_t v) {
  builder->currentVertex = v;
  for (int32_t i = builder->neighbourHead[v]; i >= 0; i = builder->neighbourLinks.block[i].next) {
    builder->neighbourMark[builder->neighbourLinks.block[i].vertex] = v;
  }
  builder->angleStart[v] = static_cast<int32_t>(builder->angles.size);
}

}  // namespace meshdist
