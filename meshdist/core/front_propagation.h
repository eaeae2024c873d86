// One march of fast marching over a mesh.
#pragma once

#include "mesh.h"

// One complete march from one column of vertexCount initial values (values at
// or above FAR_DISTANCE mean far). The caller has emptied state->heap with
// heapReset just before. On return state->distance holds every vertex's
// final distance, FAR_DISTANCE for vertices never reached.
void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues);
