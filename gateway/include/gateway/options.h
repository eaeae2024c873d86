// Name-value options after a call's fixed arguments: names compared whole
// and without regard to ASCII case, read in order, so a later pair overrides
// an earlier one of the same name.
#pragma once

#include "mex.h"

#include "gateway/deferred_error.h"

namespace gateway {

struct OptionNames {
  const char* command;       // every message starts "<command>: "
  const char* identifier;    // of the errors about names, e.g. "meshdist:badOption"
  const char* const* names;  // as messages spell them, e.g. {"Threads", "Targets"}
  int count;
};

// The option named by prhs[position] (an index into options.names) when it
// names one and has a value after it; otherwise -1 with the error recorded.
int findOption(const OptionNames& options, int position, int nrhs, const mxArray* const prhs[],
               DeferredError& error) noexcept;

// Reads prhs[first ... nrhs-1] as pairs: readValue(option, value) for each,
// option an index into options.names. Stops at the first false (readValue
// records its own error) or bad name.
template <typename ReadValue>
bool readOptions(const OptionNames& options, int first, int nrhs, const mxArray* const prhs[], DeferredError& error,
                 ReadValue&& readValue) {
  for (int i = first; i < nrhs; i += 2) {
    const int option = findOption(options, i, nrhs, prhs, error);
    if (option < 0 || !readValue(option, prhs[i + 1])) return false;
  }
  return true;
}

}  // namespace gateway
