// One march of fast marching over a mesh, on a working state of its own.
#pragma once

#include <cstddef>

#include "mesh.h"
#include "trial_heap.h"

// The working state of one march: every vertex's distance and the trial heap.
// The mesh is only read, so marches on separate states may run at once.
struct MarchState {
  double* distance;  // vertexCount values
  TrialHeap heap;
  bool ownsDistance;
};

// A state for vertexCount vertices. With ownDistances it holds distances of
// its own; without, `distance` is left null for the caller to point at
// vertexCount values of its own before each march. False (nothing held) when
// out of memory.
bool marchStateCreate(MarchState* state, int32_t vertexCount, bool ownDistances = true);
void marchStateDestroy(MarchState* state);

// Bytes a state made by marchStateCreate holds.
size_t marchStateBytes(int32_t vertexCount, bool ownDistances = true);

// One complete march from one column of vertexCount initial values (values at
// or above FAR_DISTANCE mean far). On return state->distance holds every
// vertex's final distance, FAR_DISTANCE for vertices never reached.
void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues);

// The march from the single source vertex `source` (distance 0, all others
// far): the same bits as propagateFront from such a column, without one.
void propagateFrontFromVertex(const Mesh* mesh, MarchState* state, int32_t source);

// Empties the heap and loads the initial values into the distances and the
// heap, in vertex order: the start of propagateFront (its steps are in
// march_step.h).
void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues);
