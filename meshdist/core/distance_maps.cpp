#include "distance_maps.h"

#include "core_memory.h"
#include "front_propagation.h"

namespace {

// What one thread marches on: its own heap, and its own distance column when
// the maps are cut down to targets.
struct MapWorker {
  TrialHeap heap;
  double* column;
};

bool workerCreate(MapWorker* worker, const Mesh* mesh, const MapRequest* request) {
  worker->column = nullptr;
  if (!heapCreate(&worker->heap, mesh->vertexCount)) return false;
  if (request->onlyTargets) {
    worker->column = coreAllocateArray<double>(static_cast<size_t>(mesh->vertexCount));
    if (!worker->column) {
      heapDestroy(&worker->heap);
      return false;
    }
  }
  return true;
}

void workerDestroy(MapWorker* worker) {
  heapDestroy(&worker->heap);
  coreRelease(worker->column);
  worker->column = nullptr;
}

void marchColumn(const Mesh* mesh, const MapRequest* request, MapWorker* worker, size_t c, double* result) {
  const size_t vertexCount = static_cast<size_t>(mesh->vertexCount);
  const size_t rows = mapRowCount(mesh, request);
  double* resultColumn = result + c * rows;
  MarchState state{request->onlyTargets ? worker->column : resultColumn, worker->heap};
  if (request->sources) {
    propagateFrontFromVertex(mesh, &state, request->sources[c]);
  } else {
    propagateFront(mesh, &state, request->initialValues + c * vertexCount);
  }
  worker->heap = state.heap;
  if (request->onlyTargets) {
    for (size_t i = 0; i < request->targetCount; ++i) resultColumn[i] = state.distance[request->targets[i]];
  }
}

bool marchOnCallingThread(const Mesh* mesh, const MapRequest* request, double* result) {
  MapWorker worker;
  if (!workerCreate(&worker, mesh, request)) return false;
  for (size_t c = 0; c < request->columnCount; ++c) marchColumn(mesh, request, &worker, c, result);
  workerDestroy(&worker);
  return true;
}

// Every thread obtains its own state first; only when all of them have one
// are the columns handed out, one at a time, so that a slow column does not
// hold up a whole block of them.
bool marchOnThreads(const Mesh* mesh, const MapRequest* request, double* result) {
  const size_t columns = request->columnCount;
  const int32_t threads =
      static_cast<size_t>(request->threadCount) < columns ? request->threadCount : static_cast<int32_t>(columns);
  int32_t failed = 0;
#pragma omp parallel num_threads(threads)
  {
    MapWorker worker;
    const bool held = workerCreate(&worker, mesh, request);
    if (!held) {
#pragma omp atomic write
      failed = 1;
    }
#pragma omp barrier
    int32_t anyFailed;
#pragma omp atomic read
    anyFailed = failed;
    if (!anyFailed) {
      const int64_t count = static_cast<int64_t>(columns);
#pragma omp for schedule(dynamic, 1) nowait
      for (int64_t c = 0; c < count; ++c) marchColumn(mesh, request, &worker, static_cast<size_t>(c), result);
    }
    if (held) workerDestroy(&worker);
  }
  return failed == 0;
}

}  // namespace

size_t mapRowCount(const Mesh* mesh, const MapRequest* request) {
  return request->onlyTargets ? request->targetCount : static_cast<size_t>(mesh->vertexCount);
}

size_t mapWorkingBytes(const Mesh* mesh, const MapRequest* request) {
  const size_t column = request->onlyTargets ? static_cast<size_t>(mesh->vertexCount) * sizeof(double) : 0;
  return heapBytes(mesh->vertexCount) + column;
}

bool marchDistanceMaps(const Mesh* mesh, const MapRequest* request, double* result) {
  if (mapRowCount(mesh, request) * request->columnCount == 0) return true;
  if (request->threadCount <= 0) return marchOnCallingThread(mesh, request, result);
  return marchOnThreads(mesh, request, result);
}
