// Trying a team before the OpenMP runtime is asked for it. libgomp starts
// the threads of a team with pthread_create and one set of attributes made
// when it is loaded (the stack size from OMP_STACKSIZE or GOMP_STACKSIZE),
// and ends the process when a thread cannot be created. Here the same number
// of threads is started with the same stack size, all alive at once as a
// team's are, and joined again.
#include "thread_team/thread_team.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>

#include "stack_size.h"

namespace thread_team {

namespace {

// The largest team shown to start. libgomp keeps the threads of its last
// team for the next one, and a joined thread's stack stays in the C
// library's cache, so a team no larger than one that started is not tried
// again.
std::atomic<int> largestTeamStarted{1};

struct StackRequest {
  bool set;
  size_t bytes;
};

// Read once, as the runtime reads the environment once.
StackRequest stackRequest() noexcept {
  static const StackRequest request = [] {
    StackRequest r{false, 0};
    r.set = stackSizeFromEnvironment(&r.bytes);
    return r;
  }();
  return request;
}

void* doNothing(void*) { return nullptr; }

// Starts extraThreads threads that return at once; true when every one was
// created. All are joined before this returns.
bool startAndJoin(int extraThreads) noexcept {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const StackRequest request = stackRequest();
  // A size the C library refuses leaves the runtime on its defaults as well.
  if (request.set && pthread_attr_setstacksize(&attributes, request.bytes) != 0) {
    pthread_attr_destroy(&attributes);
    pthread_attr_init(&attributes);
  }
  auto* threads = static_cast<pthread_t*>(std::malloc(sizeof(pthread_t) * static_cast<size_t>(extraThreads)));
  int started = 0;
  if (threads != nullptr) {
    while (started < extraThreads &&
           pthread_create(&threads[started], &attributes, doNothing, nullptr) == 0) {
      ++started;
    }
    for (int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
    std::free(threads);
  }
  pthread_attr_destroy(&attributes);
  return threads != nullptr && started == extraThreads;
}

}  // namespace

bool teamCanStart(int threadCount) noexcept {
  int largest = largestTeamStarted.load(std::memory_order_relaxed);
  if (threadCount <= largest) return true;
  if (!startAndJoin(threadCount - 1)) return false;
  while (largest < threadCount &&
         !largestTeamStarted.compare_exchange_weak(largest, threadCount, std::memory_order_relaxed)) {
  }
  return true;
}

}  // namespace thread_team
