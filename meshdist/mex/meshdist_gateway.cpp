// The meshdist module's entry: reads the command and dispatches to "init",
// "march" or "deinit". Every mesh built here is kept in a registry, so a
// handle is trusted only when it names a live mesh, and every live mesh is
// released when the host unloads the module.
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "mex.h"

#include "command_text.h"
#include "gateway_error.h"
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

// Host messages may already start with "meshdist: "; the host adds it again.
const char* withoutModulePrefix(const char* text) {
  const char prefix[] = "meshdist: ";
  return std::strncmp(text, prefix, sizeof prefix - 1) == 0 ? text + sizeof prefix - 1 : text;
}

void recordOutOfMemory(GatewayError* error, const char* what) {
  errorRecord(error, "meshdist:outOfMemory", "%s", what);
}

void runInit(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], GatewayError* error) {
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

void runMarch(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], GatewayError* error) {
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

  mxArray* result = mxCreateDoubleMatrix(static_cast<mwSize>(meshdist::mapRowCount(*mesh, request)),
                                         static_cast<mwSize>(columns.columnCount), mxREAL);
  if (result == nullptr) {
    recordOutOfMemory(error, "Out of memory for the distance maps");
    return;
  }
  switch (meshdist::marchDistanceMaps(*mesh, request, mxGetPr(result))) {
    case meshdist::MarchStatus::OK:
      plhs[0] = result;
      return;
    case meshdist::MarchStatus::OUT_OF_MEMORY:
      recordOutOfMemory(error, "Out of memory for the working state of a march");
      break;
    case meshdist::MarchStatus::THREADS_UNAVAILABLE:
      errorRecord(error, "meshdist:outOfMemory",
                  "Out of memory for the threads of a march: %d threads could not be started "
                  "(see OMP_STACKSIZE and ulimit -v)",
                  static_cast<int>(meshdist::mapThreadCount(request)));
      break;
  }
  mxDestroyArray(result);
}

void runDeinit(int nlhs, int nrhs, const mxArray* prhs[], GatewayError* error) {
  if (!checkArgumentCounts("deinit", DEINIT_USAGE, nlhs, 0, nrhs, 2, error)) return;
  uintptr_t address = 0;
  if (!handleReadAddress(prhs[1], "deinit", &address, error)) return;
  if (address == 0) return;  // the handle of no mesh
  const meshdist::Mesh* mesh = handleFindMesh(prhs[1], "deinit", liveMeshes, error);
  if (mesh == nullptr) return;
  liveMeshes.release(mesh);
}

void dispatch(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], GatewayError* error) {
  if (nrhs < 1) {
    errorRecord(error, "meshdist:badArgumentCount",
               "a command is needed: %s, %s or %s", INIT_USAGE, MARCH_USAGE, DEINIT_USAGE);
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
      if (!error->recorded) mexPrintf("Invalid command");
      break;
  }
}

}  // namespace

#if defined(__GNUC__)
extern "C" __attribute__((visibility("default")))
#else
extern "C"
#endif
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  GatewayError error = NO_GATEWAY_ERROR;
  // Host errors throw through this frame, so none is raised inside the try:
  // failures are recorded and raised once everything here has unwound.
  try {
    dispatch(nlhs, plhs, nrhs, prhs, &error);
  } catch (const std::bad_alloc&) {
    errorRecord(&error, "meshdist:outOfMemory", "Out of memory");
  } catch (const std::exception& failure) {
    // The only routines here that can throw are the host's making arrays and
    // the standard library's growing vectors, and they throw when the memory
    // cannot be had.
    errorRecord(&error, "meshdist:outOfMemory", "Out of memory: %s", withoutModulePrefix(failure.what()));
  }
  if (error.recorded) mexErrMsgIdAndTxt(error.identifier, "%s", error.message);
}
