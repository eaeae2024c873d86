#include "distance_maps.h"

#include <omp.h>

#include <atomic>

#include "core_memory.h"
#include "front_propagation.h"

namespace {

// Each thread marches on a state of its own. With targets the state has its
// own distances, from which the target rows are copied; without, the march
// writes straight into the result column.
bool workerCreate(MarchState* worker, const Mesh* mesh, const MapRequest* request) {
  return marchStateCreate(worker, mesh->vertexCount, request->onlyTargets);
}

// Out of line, so that it stays checked in ThreadSanitizer builds, where the
// function starting the team is not (see below).
__attribute__((noinline)) void marchColumn(const Mesh* mesh, const MapRequest* request, MarchState* worker, size_t c,
                                           double* result) {
  const size_t vertexCount = static_cast<size_t>(mesh->vertexCount);
  const size_t rows = mapRowCount(mesh, request);
  double* resultColumn = result + c * rows;
  if (!request->onlyTargets) worker->distance = resultColumn;
  if (request->sources) {
    propagateFrontFromVertex(mesh, worker, request->sources[c]);
  } else {
    propagateFront(mesh, worker, request->initialValues + c * vertexCount);
  }
  if (request->onlyTargets) {
    for (size_t i = 0; i < request->targetCount; ++i) resultColumn[i] = worker->distance[request->targets[i]];
  }
}

bool marchOnCallingThread(const Mesh* mesh, const MapRequest* request, double* result) {
  MarchState worker;
  if (!workerCreate(&worker, mesh, request)) return false;
  for (size_t c = 0; c < request->columnCount; ++c) marchColumn(mesh, request, &worker, c, result);
  marchStateDestroy(&worker);
  return true;
}

// ThreadSanitizer does not see inside the OpenMP runtime, so it would take
// the runtime's fork and join for no order at all. In such builds the two
// functions below state the order the runtime guarantees, and the function
// that starts the team is left unchecked: its only accesses are the team's
// reading of the variables it shares, which the runtime orders before the
// fork. The marches themselves run in checked functions. Elsewhere all of
// this is nothing.
#if defined(__SANITIZE_THREAD__)
#define MESHDIST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MESHDIST_THREAD_SANITIZER 1
#endif
#endif
#ifdef MESHDIST_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
char teamOrder;
inline void teamOrderRelease() { __tsan_release(&teamOrder); }
inline void teamOrderAcquire() { __tsan_acquire(&teamOrder); }
#else
inline void teamOrderRelease() {}
inline void teamOrderAcquire() {}
#endif

// Every state is obtained here, before any thread starts, so that a failure
// is reported with nothing started and nothing held. Each thread takes
// columns one at a time from a shared counter, so that a slow column does not
// hold up a block of others.
__attribute__((no_sanitize("thread"))) bool marchOnThreads(const Mesh* mesh, const MapRequest* request, double* result) {
  const size_t columns = request->columnCount;
  // Threads beyond the processors add no speed but cost a working state each,
  // and a runtime that cannot start a thread it was asked for ends the process.
  size_t threads = static_cast<size_t>(request->threadCount);
  if (threads > columns) threads = columns;
  const size_t processors = static_cast<size_t>(omp_get_num_procs() > 1 ? omp_get_num_procs() : 1);
  if (threads > processors) threads = processors;
  MarchState* workers = coreAllocateArray<MarchState>(threads);
  if (!workers) return false;
  size_t held = 0;
  while (held < threads && workerCreate(&workers[held], mesh, request)) ++held;
  if (held == threads) {
    std::atomic<size_t> nextColumn{0};
    teamOrderRelease();
#pragma omp parallel num_threads(static_cast<int>(threads))
    {
      teamOrderAcquire();
      // A copy on this thread's own stack: the states lie side by side in
      // one block, and the heap's size changes at every step of a march.
      MarchState worker = workers[omp_get_thread_num()];
      for (size_t c = nextColumn.fetch_add(1, std::memory_order_relaxed); c < columns;
           c = nextColumn.fetch_add(1, std::memory_order_relaxed)) {
        marchColumn(mesh, request, &worker, c, result);
      }
      teamOrderRelease();
    }
    teamOrderAcquire();
  }
  for (size_t i = 0; i < held; ++i) marchStateDestroy(&workers[i]);
  coreRelease(workers);
  return held == threads;
}

}  // namespace

size_t mapRowCount(const Mesh* mesh, const MapRequest* request) {
  return request->onlyTargets ? request->targetCount : static_cast<size_t>(mesh->vertexCount);
}

bool marchDistanceMaps(const Mesh* mesh, const MapRequest* request, double* result) {
  if (mapRowCount(mesh, request) * request->columnCount == 0) return true;
  if (request->threadCount <= 0) return marchOnCallingThread(mesh, request, result);
  return marchOnThreads(mesh, request, result);
}
