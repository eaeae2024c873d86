/*
 * Runs a gateway call and turns a recorded error or an escaping exception into one host error,
 * raised at the very end.
 */
#include "gateway/exported_entry.h"

#include <cstring>
#include <exception>
#include <new>

namespace gateway {

namespace {

const char* withoutModulePrefix(const char* text, const char* moduleName) {
  const size_t length = std::strlen(moduleName);
  // Both tests must hold: with module "mesh", "mesh: no memory" becomes "no memory", while
  // "meshdist: no memory" stays whole.
  if (std::strncmp(text, moduleName, length) == 0 && std::strncmp(text + length, ": ", 2) == 0) {
    return text + length + 2;
  }
  return text;
}

}  // namespace

void runEntry(const EntryFailures& failures, Dispatch dispatch, int nlhs, mxArray* plhs[], int nrhs,
              const mxArray* prhs[]) {
  DeferredError error;
  // Host errors throw through this frame, so none is raised inside the try.
  try {
    dispatch(nlhs, plhs, nrhs, prhs, error);
  } catch (const std::bad_alloc&) {
    // This handler has to precede the one for std::exception, which would catch bad_alloc too. An
    // error that dispatch recorded before throwing is kept.
    error.record(failures.outOfMemoryIdentifier, "Out of memory");
  } catch (const std::exception& failure) {
    error.record(failures.outOfMemoryIdentifier, "Out of memory: %s",
                 withoutModulePrefix(failure.what(), failures.moduleName));
  } catch (...) {
    error.record(failures.internalIdentifier, "%s", failures.internalMessage);
  }
  error.raiseIfRecorded();
}

}  // namespace gateway
