/*
 * Loads a state's distances and heap, from a full column or a single source, then accepts one
 * vertex after another until the heap is empty.
 */
#include "march/front_propagation.h"

#include "march/march_step.h"

namespace meshdist {

void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    const double value = initialValues[j];
    // Not-a-number compares false here, so such a value is pushed as a trial vertex, not treated
    // as far.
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
    // Without this, a HEAP_REMOVED left by the state's previous march would make acceptFrontVertex
    // skip the vertex.
    heapMarkNeverPushed(heap, j);
  }
  distance[source] = 0.0;
  heapPush(heap, 0.0, source, mesh->streamStart[source]);
  while (heap->size != 0) acceptFrontVertex(mesh, state);
}

}  // namespace meshdist
