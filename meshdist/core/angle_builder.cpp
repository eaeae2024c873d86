/*
 * Collects angle records and neighbour lists while a mesh is built. builderInit comes first, then
 * builderBeginVertex for a vertex before its records are appended, and builderRelease at the end.
 * Appends return no result: a failed one sets outOfMemory, which later appends leave set, so the
 * flag must be tested before the lists are used.
 */
#include "angle_builder.h"

void builderAppendAngle(AngleBuilder* builder, const AngleSides& sides) {
  if (!growableAppend(&builder->angles, sides)) builder->outOfMemory = true;
}

void builderAppendNeighbour(AngleBuilder* builder, int32_t owner, int32_t vertex) {
  const int32_t index = static_cast<int32_t>(builder->neighbourLinks.size);
  if (builder->neighbourLinks.size >= static_cast<size_t>(INT32_MAX) ||
      !growableAppend(&builder->neighbourLinks, NeighbourLink{vertex, -1})) {
    builder->outOfMemory = true;
    return;
  }
  // Appending at the tail keeps insertion order. If an owner gets vertices 7 and 9 as links 0 and
  // 1, head stays 0, link 0 points to 1 and tail becomes 1.
  if (builder->neighbourHead[owner] < 0) {
    builder->neighbourHead[owner] = index;
  } else {
    builder->neighbourLinks.data[builder->neighbourTail[owner]].next = index;
  }
  builder->neighbourTail[owner] = index;
  builder->neighbourCount[owner] += 1;
  // Another owner's entries are marked when builderBeginVertex walks its chain; marking them here
  // would overwrite marks of the current vertex.
  if (owner == builder->currentVertex) builder->neighbourMark[vertex] = owner;
}

void builderRelease(AngleBuilder* builder) {
  growableRelease(&builder->angles);
  growableRelease(&builder->neighbourLinks);
  coreRelease(builder->angleStart);
  coreRelease(builder->neighbourHead);
  coreRelease(builder->neighbourTail);
  coreRelease(builder->neighbourCount);
  coreRelease(builder->neighbourMark);
  builder->angleStart = builder->neighbourHead = builder->neighbourTail = builder->neighbourCount = nullptr;
  builder->neighbourMark = nullptr;
}

bool builderInit(AngleBuilder* builder, const MeshGeometry* geometry) {
  *builder = AngleBuilder();
  builder->geometry = geometry;
  const size_t vertices = static_cast<size_t>(geometry->vertexCount);
  builder->angleStart = coreAllocateArray<int32_t>(vertices + 1);
  builder->neighbourHead = coreAllocateArray<int32_t>(vertices);
  builder->neighbourTail = coreAllocateArray<int32_t>(vertices);
  builder->neighbourCount = coreAllocateArray<int32_t>(vertices);
  builder->neighbourMark = coreAllocateArray<int32_t>(vertices);
  // A closed mesh has about two records and two neighbour entries per incidence entry.
  const size_t expected = 3 * static_cast<size_t>(geometry->faceCount) + 16;
  if (!builder->angleStart || !builder->neighbourHead || !builder->neighbourTail ||
      !builder->neighbourCount || !builder->neighbourMark || !growableReserve(&builder->angles, expected) ||
      !growableReserve(&builder->neighbourLinks, expected)) {
    // Arrays that failed or were not reached are null, so a partly built state can be released.
    builderRelease(builder);
    return false;
  }
  for (size_t v = 0; v < vertices; ++v) {
    builder->neighbourHead[v] = -1;
    builder->neighbourTail[v] = -1;
    builder->neighbourCount[v] = 0;
    // A fresh block holds arbitrary values; a stray 0 would pass for a neighbour while vertex 0 is
    // walked.
    builder->neighbourMark[v] = NO_VERTEX;
  }
  return true;
}

void builderBeginVertex(AngleBuilder* builder, int32_t v) {
  // Marks of earlier vertices need no clearing: they hold another number and stop matching once
  // currentVertex changes.
  builder->currentVertex = v;
  for (int32_t i = builder->neighbourHead[v]; i >= 0; i = builder->neighbourLinks.data[i].next) {
    builder->neighbourMark[builder->neighbourLinks.data[i].vertex] = v;
  }
  builder->angleStart[v] = static_cast<int32_t>(builder->angles.size);
}
