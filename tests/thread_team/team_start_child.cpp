// Run by thread_team_test in a process of its own, with the environment
// under test: asks teamCanStart, prints the answer, and (with "team") then
// asks the OpenMP runtime for the same team, which ends the process when a
// thread cannot be created.
//
//   team_start_child <threads> [limit] [team]
//
// "limit" caps the address space a little above its current size first, as
// `ulimit -v` just above a host's size does.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "thread_team/thread_team.h"

// A large static thread-local block, as a host with many libraries has: it
// lives at the top of every thread's stack, so small stacks cannot hold it.
// Not file-local, so that it stays in the program.
thread_local char threadLocalBlock[80 * 1024];

namespace {

long addressSpaceBytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kilobytes = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmSize: %ld kB", &kilobytes) == 1) break;
  }
  if (status != nullptr) std::fclose(status);
  return kilobytes * 1024;
}

bool hasWord(int argc, char** argv, const char* word) {
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], word) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  threadLocalBlock[0] = 1;
  if (hasWord(argc, argv, "limit")) {
    const rlimit limit = {static_cast<rlim_t>(addressSpaceBytes() + (4 << 20)), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  }
  const bool canStart = thread_team::teamCanStart(threads);
  std::printf("can start: %s\n", canStart ? "yes" : "no");
  if (hasWord(argc, argv, "again")) {
    // A second answer for the same team costs nothing: no thread is started,
    // so even an address space with no room left says yes.
    const rlimit none = {static_cast<rlim_t>(addressSpaceBytes()), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &none);
    std::printf("again: %s, larger: %s\n", thread_team::teamCanStart(threads) ? "yes" : "no",
                thread_team::teamCanStart(threads + 1) ? "yes" : "no");
  }
  std::fflush(stdout);
  if (hasWord(argc, argv, "team")) {
    int ran = 0;
#pragma omp parallel num_threads(threads) reduction(+ : ran)
    ran += 1;
    std::printf("team ran: %d\n", ran);
  }
  return 0;
}
