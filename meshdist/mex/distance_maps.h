// One distance map per column, written into a caller-provided result of
// vertexCount rows. Knows nothing of the host's arrays.
#pragma once

#include <cstddef>

#include "mesh.h"

// Source mode: column c is the map of the single source vertex
// (sourceNumbers[c] - 1.0) truncated toward zero; the numbers are already
// checked. False when the scratch column cannot be obtained (result untouched).
bool marchSourceColumns(Mesh* mesh, const double* sourceNumbers, size_t columnCount, double* result);

// Field mode: column c starts from the caller's column c of vertexCount
// initial values, read in place.
void marchFieldColumns(Mesh* mesh, const double* initialValues, size_t columnCount, double* result);
