#include "build/angle_builder.h"

namespace meshdist {

void builderAppendAngle(AngleBuilder* builder, const AngleSides& sides) {
  if (!builder->angles.append(sides)) builder->outOfMemory = true;
}

void builderAppendNeighbour(AngleBuilder* builder, int32_t owner, int32_t vertex) {
  const int32_t index = static_cast<int32_t>(builder->neighbourLinks.size);
  if (builder->neighbourLinks.size >= static_cast<size_t>(INT32_MAX) ||
      !builder->neighbourLinks.append(NeighbourLink{vertex, -1})) {
    builder->outOfMemory = true;
    return;
  }
  if (builder->neighbourHead[owner] < 0) {
    builder->neighbourHead[owner] = index;
  } else {
    builder->neighbourLinks.block[builder->neighbourTail[owner]].next = index;
  }
  builder->neighbourTail[owner] = index;
  builder->neighbourCount[owner] += 1;
  if (owner == builder->currentVertex) builder->neighbourMark[vertex] = owner;
}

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
