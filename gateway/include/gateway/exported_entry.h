// The module's one exported symbol and the frame around a call. Modules are
// built with hidden visibility and mex.h declares mexFunction without any,
// so the entry is exported here explicitly:
//
//   GATEWAY_EXPORTED void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
//     gateway::runEntry(FAILURES, dispatch, nlhs, plhs, nrhs, prhs);
//   }
#pragma once

#include "mex.h"

#include "gateway/deferred_error.h"

#if defined(__GNUC__)
#define GATEWAY_EXPORTED extern "C" __attribute__((visibility("default")))
#else
#define GATEWAY_EXPORTED extern "C"
#endif

namespace gateway {

using Dispatch = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], DeferredError& error);

// What an exception that reaches the entry is reported as.
struct EntryFailures {
  // A host message that already starts "<moduleName>: " loses that prefix,
  // since the host adds it again.
  const char* moduleName;
  // std::bad_alloc or another std::exception: the only routines a gateway
  // calls that throw are the host's making arrays and the standard library's
  // growing containers, and they throw when memory cannot be had.
  const char* outOfMemoryIdentifier;
  // Anything else.
  const char* internalIdentifier;
  const char* internalMessage;
};

// Runs dispatch with a fresh DeferredError, catching every exception, and
// raises the recorded error once dispatch has unwound.
void runEntry(const EntryFailures& failures, Dispatch dispatch, int nlhs, mxArray* plhs[], int nrhs,
              const mxArray* prhs[]);

}  // namespace gateway
