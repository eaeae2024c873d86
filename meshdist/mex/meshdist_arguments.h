// Checks and conversion of the arguments of "init" and "march". Every check
// runs before anything is built or allocated, so a rejected call changes
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mex.h"

#include "gateway_error.h"

// Exactly `inputCount` inputs and at most `maxOutputs` outputs, else an
// error naming the usage of `command`.
bool checkArgumentCounts(const char* command, const char* usage, int nlhs, int maxOutputs, int nrhs,
                         int inputCount, GatewayError* error);

struct InitArguments {
  const int32_t* faces;  // faceCount-by-3, column-major, 0-based
  const double* x;
  const double* y;
  const double* z;
  int32_t vertexCount;
  int32_t faceCount;
};

// faces = prhs[1], x, y, z = prhs[2..4]: an F-by-3 int32 matrix and three
// real double vectors of one length V, every face index in 0 ... V-1.
bool readInitArguments(const mxArray* const prhs[], InitArguments* arguments, GatewayError* error);

struct MarchColumns {
  const double* values;  // the caller's array, read in place
  size_t columnCount;
  bool sourceMode;
};

// The third argument of "march": one row means source numbers, otherwise
// columns of vertexCount initial values.
bool readMarchColumnsShape(const mxArray* argument, int32_t vertexCount, MarchColumns* columns,
                           GatewayError* error);

// Source mode: every source number must be finite and its vertex index
// ((value - 1.0) truncated toward zero) must lie in 0 ... vertexCount-1.
bool checkSourceNumbers(const MarchColumns* columns, int32_t vertexCount, GatewayError* error);

// The name-value options after the three arguments of "march". Names are
// compared without regard to ASCII case; a later pair overrides an earlier
// one of the same name.
struct MarchOptions {
  int32_t threadCount;    // 0 without 'Threads'
  bool hasTargets;
  const double* targets;  // the caller's 1-based vertex numbers, read in place
  size_t targetCount;
};

// prhs[3 ... nrhs-1] as name-value pairs: 'Threads' a whole number of at
// least 1, 'Targets' a real double vector of vertex numbers 1 ... vertexCount.
bool readMarchOptions(int nrhs, const mxArray* const prhs[], int32_t vertexCount, MarchOptions* options,
                      GatewayError* error);
