#include "march/front_propagation.h"

#include "march/march_step.h"

namespace meshdist {
namespace {

// Accepts vertices until the heap is empty, or until every watched vertex
// has been accepted.
void advanceFront(const Mesh* mesh, MarchState* state, const TargetWatch* watch) {
  if (watch == nullptr) {
    while (state->heap.size != 0) acceptFrontVertex(mesh, state);
    return;
  }
  int32_t waiting = watch->count;
  while (waiting != 0 && state->heap.size != 0) {
    const int32_t accepted = state->heap.entries[1].vertex;
    acceptFrontVertex(mesh, state);
    if (watch->isTarget[accepted]) --waiting;
  }
}

}  // namespace

void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    const double value = initialValues[j];
    if (value >= FAR_DISTANCE) {
      distance[j] = FAR_DISTANCE;
      heapMarkNeverPushed(heap, j);
    } else {
      distance[j] = value;
      heapPush(heap, value, j, mesh->streamStart[j]);
    }
  }
}

void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues, const TargetWatch* watch) {
  seedFront(mesh, state, initialValues);
  advanceFront(mesh, state, watch);
}

void propagateFrontFromVertex(const Mesh* mesh, MarchState* state, int32_t source, const TargetWatch* watch) {
  double* distance = state->distance;
  TrialHeap* heap = &state->heap;
  heapReset(heap);
  for (int32_t j = 0; j < mesh->vertexCount; ++j) {
    distance[j] = FAR_DISTANCE;
    heapMarkNeverPushed(heap, j);
  }
  distance[source] = 0.0;
  heapPush(heap, 0.0, source, mesh->streamStart[source]);
  advanceFront(mesh, state, watch);
}

}  // namespace meshdist
