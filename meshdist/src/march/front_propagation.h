// One march of fast marching over a mesh, on a working state of its own.
#pragma once

#include <cstddef>

#include "march/march_state.h"
#include "mesh/mesh_record.h"

namespace meshdist {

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

}  // namespace meshdist
