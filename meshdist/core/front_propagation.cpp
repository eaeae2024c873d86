/*
 * Runs one march on a caller's state: every distance and heap slot is set afresh, then
 * acceptFrontVertex is called until the heap is empty. Because both entry points reset before they
 * march, one state can serve many marches in turn. A state made without its own distances needs
 * its distance pointer set before each of them.
 */
#include "front_propagation.h"

#include "core_memory.h"
#include "march_step.h"

bool marchStateCreate(MarchState* state, int32_t vertexCount, bool ownDistances) {
  *state = MarchState{nullptr, TrialHeap{nullptr, 0, nullptr}, false};
  if (!heapCreate(&state->heap, vertexCount)) return false;
  if (ownDistances) {
    state->distance = coreAllocateArray<double>(static_cast<size_t>(vertexCount));
    if (!state->distance) {
      heapDestroy(&state->heap);
      return false;
    }
    state->ownsDistance = true;
  }
  return true;
}

void marchStateDestroy(MarchState* state) {
  heapDestroy(&state->heap);
  // Borrowed distances belong to the caller, so here only the pointer to them is dropped.
  if (state->ownsDistance) coreRelease(state->distance);
  state->distance = nullptr;
  state->ownsDistance = false;
}

size_t marchStateBytes(int32_t vertexCount, bool ownDistances) {
  const size_t distances = ownDistances ? static_cast<size_t>(vertexCount) * sizeof(double) : 0;
  return heapBytes(vertexCount) + distances;
}

void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    const double value = initialValues[j];
    // Anything at or above the limit is stored as exactly FAR_DISTANCE, so 1e8 becomes 9999999,
    // and the vertex stays out of the heap until the march reaches it.
    if (value >= FAR_DISTANCE) {
      distance[j] = FAR_DISTANCE;
      heapMarkNeverPushed(heap, j);
    } else {
      distance[j] = value;
      heapPush(heap, value, j, mesh->streamStart[j]);
    }
  }
}

void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  seedFront(mesh, state, initialValues);
  while (state->heap.size != 0) acceptFrontVertex(mesh, state);
}

void propagateFrontFromVertex(const Mesh* mesh, MarchState* state, int32_t source) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    distance[j] = FAR_DISTANCE;
    heapMarkNeverPushed(heap, j);
  }
  distance[source] = 0.0;
  heapPush(heap, 0.0, source, mesh->streamStart[source]);
  while (heap->size != 0) acceptFrontVertex(mesh, state);
}
