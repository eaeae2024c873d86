#include "meshdist/distance_maps.h"

#include <omp.h>

#include <atomic>

#include "march/front_propagation.h"
#include "march/march_state.h"
#include "memory/owned_array.h"
#include "mesh/mesh_record.h"
#include "thread_team/thread_team.h"

namespace meshdist {
namespace {

// Each thread marches on a state of its own. With targets the state has its
// own distances, from which the target rows are copied; without, the march
// writes straight into the result column.
MarchState obtainWorker(const Mesh& mesh, const MapRequest& request) {
  return obtainMarchState(mesh.vertexCount, request.onlyTargets);
}

// Out of line, so that it stays checked in ThreadSanitizer builds, where the
// function starting the team is not (see below).
__attribute__((noinline)) void marchColumn(const Mesh* mesh, const MapRequest* request, MarchState* worker, size_t c,
                                           double* result) {
  const size_t vertexCount = static_cast<size_t>(mesh->vertexCount);
  const size_t rows = mapRowCount(*mesh, *request);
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

MarchStatus marchOnCallingThread(const Mesh& mesh, const MapRequest& request, double* result) {
  MarchState worker = obtainWorker(mesh, request);
  if (!worker) return MarchStatus::OUT_OF_MEMORY;
  for (size_t c = 0; c < request.mapCount; ++c) marchColumn(&mesh, &request, &worker, c, result);
  return MarchStatus::OK;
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

// Every state is obtained here, and the team asked whether it can start,
// before any thread of the march starts, so that a failure is reported with
// nothing started and nothing held. Each thread takes maps one at a time
// from a shared counter, so that a slow map does not hold up a block of
// others.
__attribute__((no_sanitize("thread"))) MarchStatus marchOnThreads(const Mesh& mesh, const MapRequest& request,
                                                                 int32_t threads, double* result) {
  const size_t columns = request.mapCount;
  OwnedArray<MarchState> workers = OwnedArray<MarchState>::obtain(static_cast<size_t>(threads));
  if (!workers) return MarchStatus::OUT_OF_MEMORY;
  for (size_t i = 0; i < workers.count(); ++i) {
    workers[i] = obtainWorker(mesh, request);
    if (!workers[i]) return MarchStatus::OUT_OF_MEMORY;
  }
  if (!thread_team::teamCanStart(threads)) return MarchStatus::THREADS_UNAVAILABLE;
  std::atomic<size_t> nextColumn{0};
  const Mesh* shared = &mesh;
  const MapRequest* sharedRequest = &request;
  teamOrderRelease();
#pragma omp parallel num_threads(threads)
  {
    teamOrderAcquire();
    // Moved onto this thread's own stack: the states lie side by side in
    // one block, and the heap's size changes at every step of a march.
    MarchState worker = std::move(workers[static_cast<size_t>(omp_get_thread_num())]);
    for (size_t c = nextColumn.fetch_add(1, std::memory_order_relaxed); c < columns;
         c = nextColumn.fetch_add(1, std::memory_order_relaxed)) {
      marchColumn(shared, sharedRequest, &worker, c, result);
    }
    teamOrderRelease();
  }
  teamOrderAcquire();
  return MarchStatus::OK;
}

}  // namespace

size_t mapRowCount(const Mesh& mesh, const MapRequest& request) noexcept {
  return request.onlyTargets ? request.targetCount : static_cast<size_t>(mesh.vertexCount);
}

int32_t mapThreadCount(const MapRequest& request) noexcept {
  if (request.threadCount <= 0) return 0;
  // Threads beyond the processors add no speed but cost a working state each.
  size_t threads = static_cast<size_t>(request.threadCount);
  if (threads > request.mapCount) threads = request.mapCount;
  const size_t processors = static_cast<size_t>(omp_get_num_procs() > 1 ? omp_get_num_procs() : 1);
  if (threads > processors) threads = processors;
  return static_cast<int32_t>(threads);
}

MarchStatus marchDistanceMaps(const Mesh& mesh, const MapRequest& request, double* result) noexcept {
  if (mapRowCount(mesh, request) * request.mapCount == 0) return MarchStatus::OK;
  const int32_t threads = mapThreadCount(request);
  if (threads <= 0) return marchOnCallingThread(mesh, request, result);
  return marchOnThreads(mesh, request, threads, result);
}

}  // namespace meshdist
