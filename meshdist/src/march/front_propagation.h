// One march of fast marching over a mesh, on a working state of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "march/march_state.h"
#include "mesh/mesh_record.h"

namespace meshdist {

// The vertices a march is asked for. A vertex's distance never changes once
// it has left the heap (every update skips accepted vertices), so a march
// that only reports these may stop when the last of them has left it: what
// it reports then is the full march's value, bit for bit.
struct TargetWatch {
  const uint8_t* isTarget = nullptr;  // vertexCount flags
  int32_t count = 0;                  // distinct targets
};

// One complete march from one column of vertexCount initial values (values at
// or above FAR_DISTANCE mean far). On return state->distance holds every
// vertex's final distance, FAR_DISTANCE for vertices never reached. With a
// watch it ends once every watched vertex has been accepted (or the heap is
// empty); then only the watched vertices' distances are final.
void propagateFront(const Mesh* mesh, MarchState* state, const double* initialValues,
                    const TargetWatch* watch = nullptr);

// The march from the single source vertex `source` (distance 0, all others
// far): the same bits as propagateFront from such a column, without one.
void propagateFrontFromVertex(const Mesh* mesh, MarchState* state, int32_t source,
                              const TargetWatch* watch = nullptr);

// Empties the heap and loads the initial values into the distances and the
// heap, in vertex order: the start of propagateFront (its steps are in
// march_step.h).
void seedFront(const Mesh* mesh, MarchState* state, const double* initialValues);

}  // namespace meshdist
