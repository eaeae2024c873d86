// The meshdist module's entry: reads the command and dispatches to "init",
// "march" or "deinit". Every mesh built here is kept in a registry, so a
// handle is trusted only when it names a live mesh, and every live mesh is
// released when the host unloads the module.
#include <cstdint>
#include <utility>
#include <vector>

#include "mex.h"

#include "command_text.h"
#include "gateway/deferred_error.h"
#include "gateway/exported_entry.h"
#include "mesh_handle.h"
#include "meshdist/distance_maps.h"
#include "meshdist/mesh.h"
#include "meshdist/mesh_registry.h"
#include "meshdist_arguments.h"

namespace {

const char* const INIT_USAGE = "handle = meshdist('init', int32(F-1), x, y, z)";
const char* const MARCH_USAGE =
    "D = meshdist('march', handle, sources or initialDistances[, 'Threads', n][, 'Targets', vertices])";
const char* const DEINIT_USAGE = "meshdist('deinit', handle)";

meshdist::MeshRegistry liveMeshes;
bool unloadHookInstalled = false;

// Runs when the host unloads the module (clear meshdist, clear all, exit).
void releaseLiveMeshes() { liveMeshes.releaseAll(); }

void recordOutOfMemory(gateway::DeferredError& error, const char* what) {
  error.record("meshdist:outOfMemory", "%s", what);
}

void runInit(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], gateway::DeferredError& error) {
  if (!checkArgumentCounts("init", INIT_USAGE, nlhs, 1, nrhs, 5, error)) return;
  InitArguments arguments;
  if (!readInitArguments(prhs, &arguments, error)) return;

  // The handle comes first: if the host cannot make it, nothing is built yet.
  mxArray* handle = handleCreate();
  if (handle == nullptr) {
    recordOutOfMemory(error, "Out of memory for the mesh handle");
    return;
  }
  meshdist::MeshStatus status = meshdist::MeshStatus::OK;
  // The face matrix is F-by-3, column-major.
  const meshdist::MeshInput input{arguments.x, arguments.y, arguments.z, 1, arguments.faces, 1,
                                  arguments.faceCount, arguments.vertexCount, arguments.faceCount};
  meshdist::Owned<meshdist::Mesh> built = meshdist::buildMesh(input, &status);
  if (!built) {
    // The counts and face indices are checked already, so only memory is left.
    mxDestroyArray(handle);
    recordOutOfMemory(error, meshdist::meshStatusText(status));
    return;
  }
  const meshdist::Mesh* mesh = liveMeshes.add(std::move(built));
  if (mesh == nullptr) {
    mxDestroyArray(handle);
    recordOutOfMemory(error, "Out of memory for the list of live meshes");
    return;
  }
  handleStore(handle, mesh);
  // Filled even for a statement call: the host then keeps it as ans.
  plhs[0] = handle;
}

void runMarch(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], gateway::DeferredError& error) {
  // Inputs after the third are name-value options, read once the mesh is known.
  const int fixedInputs = nrhs > 3 ? 3 : nrhs;
  if (!checkArgumentCounts("march", MARCH_USAGE, nlhs, 1, fixedInputs, 3, error)) return;
  const meshdist::Mesh* mesh = handleFindMesh(prhs[1], "march", liveMeshes, error);
  if (mesh == nullptr) return;
  const int32_t vertexCount = meshdist::meshVertexCount(*mesh);
  MarchColumns columns;
  if (!readMarchColumnsShape(prhs[2], vertexCount, &columns, error)) return;
  if (columns.sourceMode && !checkSourceNumbers(&columns, vertexCount, error)) return;
  MarchOptions options;
  if (!readMarchOptions(nrhs, prhs, vertexCount, &options, error)) return;

  // Both lists are checked already: a number n names vertex n - 1.
  std::vector<int32_t> sources, targets;
  meshdist::MapRequest request;
  request.mapCount = columns.columnCount;
  request.threadCount = options.threadCount;
  if (columns.sourceMode) {
    sources.resize(columns.columnCount);
    for (size_t c = 0; c < columns.columnCount; ++c) sources[c] = static_cast<int32_t>(columns.values[c] - 1.0);
    request.sources = sources.data();
  } else {
    request.initialValues = columns.values;
  }
  if (options.hasTargets) {
    targets.resize(options.targetCount);
    for (size_t i = 0; i < options.targetCount; ++i) targets[i] = static_cast<int32_t>(options.targets[i] - 1.0);
    request.onlyTargets = true;
    request.targets = targets.data();
    request.targetCount = options.targetCount;
  }

  // Not zero-filled: every element is written by its march, and the pages of
  // a column are first touched by the thread that marches it.
  mxArray* result = mxCreateUninitNumericMatrix(static_cast<size_t>(meshdist::mapRowCount(*mesh, request)),
                                                static_cast<size_t>(columns.columnCount), mxDOUBLE_CLASS, mxREAL);
  if (result == nullptr) {
    recordOutOfMemory(error, "Out of memory for the distance maps");
    return;
  }
  meshdist::adviseResultPages(mxGetPr(result), mxGetNumberOfElements(result) * sizeof(double));
  switch (meshdist::marchDistanceMaps(*mesh, request, mxGetPr(result))) {
    case meshdist::MarchStatus::OK:
      plhs[0] = result;
      return;
    case meshdist::MarchStatus::OUT_OF_MEMORY:
      recordOutOfMemory(error, "Out of memory for the working state of a march");
      break;
    case meshdist::MarchStatus::THREADS_UNAVAILABLE:
      error.record("meshdist:outOfMemory",
                   "Out of memory for the threads of a march: %d threads could not be started "
                   "(see OMP_STACKSIZE and ulimit -v)",
                   static_cast<int>(meshdist::mapThreadCount(request)));
      break;
  }
  mxDestroyArray(result);
}

void runDeinit(int nlhs, int nrhs, const mxArray* prhs[], gateway::DeferredError& error) {
  if (!checkArgumentCounts("deinit", DEINIT_USAGE, nlhs, 0, nrhs, 2, error)) return;
  uintptr_t address = 0;
  if (!handleReadAddress(prhs[1], "deinit", &address, error)) return;
  if (address == 0) return;  // the handle of no mesh
  const meshdist::Mesh* mesh = handleFindMesh(prhs[1], "deinit", liveMeshes, error);
  if (mesh == nullptr) return;
  liveMeshes.release(mesh);
}

void dispatch(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], gateway::DeferredError& error) {
  if (nrhs < 1) {
    error.record("meshdist:badArgumentCount", "a command is needed: %s, %s or %s", INIT_USAGE, MARCH_USAGE,
                 DEINIT_USAGE);
    return;
  }
  if (!unloadHookInstalled) {
    mexAtExit(releaseLiveMeshes);
    unloadHookInstalled = true;
  }
  switch (commandRead(prhs[0], error)) {
    case Command::INIT: runInit(nlhs, plhs, nrhs, prhs, error); break;
    case Command::MARCH: runMarch(nlhs, plhs, nrhs, prhs, error); break;
    case Command::DEINIT: runDeinit(nlhs, nrhs, prhs, error); break;
    case Command::INVALID:
      if (!error.recorded()) mexPrintf("Invalid command");
      break;
  }
}

// Exceptions from the host's array routines and from growing vectors are
// memory that could not be had.
const gateway::EntryFailures MESHDIST_FAILURES = {"meshdist", "meshdist:outOfMemory", "meshdist:internal",
                                                  "The call failed unexpectedly"};

}  // namespace

GATEWAY_EXPORTED void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway::runEntry(MESHDIST_FAILURES, dispatch, nlhs, plhs, nrhs, prhs);
}
