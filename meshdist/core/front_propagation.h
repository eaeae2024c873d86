// One march of fast marching over a mesh.
#pragma once

#include "mesh.h"

// One complete march from one column of vertexCount initial values (values at
// or above FAR_DISTANCE mean far). The caller has emptied state->heap with
// heapReset just before. On return state->distance holds every vertex's
// final distance, FAR_DISTANCE for vertices never reached.
void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues);

// Loads the initial values into the distances and the heap, in vertex order.
void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues);

// One step of the march: the vertex in heap slot 1 updates its neighbours,
// then the entry in slot 1 is removed. Requires a non-empty heap.
void propagateStep(const Mesh* mesh, MarchState* state);

// The two-point update through one record from its far vertices' distances
// ta (vertexA) and tb (vertexB): the upwind root, or FAR_DISTANCE.
double twoPointUpdate(const AngleCoefficients& angle, double ta, double tb);
