// The fastest of several colslope calls at one size and one thread count, as
// the wall time and the process's CPU time of a call: on a machine shared
// with other work, the fastest of calls interleaved between two builds
// (this program from each build in turn) compares them where one run of the
// full benchmark cannot.
//
//   colslope_call_time M N THREADS [CALLS]
//
// prints "M=.. N=.. threads=.. fastest .. ms (.. GFLOP/s) cpu .. ms bits ..",
// the last a hash of S, the same for every build that keeps the bits.
#include <omp.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "colslope/colslope.h"

namespace {

double processSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s M N THREADS [CALLS]\n", argv[0]);
    return 2;
  }
  const int64_t m = std::atoll(argv[1]), n = std::atoll(argv[2]);
  const int threads = std::atoi(argv[3]);
  const int calls = argc > 4 ? std::atoi(argv[4]) : 3;
  if (m < 1 || n < 1 || threads < 1 || calls < 1) {
    std::fprintf(stderr, "M, N, THREADS and CALLS must be positive\n");
    return 2;
  }
  std::mt19937_64 gen(12345);
  std::normal_distribution<double> normal;
  std::vector<double> c(m * m), a(m * n), b(m * n), s(m * m);
  for (auto* v : {&c, &a, &b})
    for (double& x : *v) x = normal(gen);

  double fastest = 1e300;
  const double cpu0 = processSeconds();
  for (int k = 0; k < calls; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    if (colslope::computeColslope(c.data(), a.data(), b.data(), m, n, s.data(), threads) !=
        colslope::Status::OK) {
      std::fprintf(stderr, "colslope failed\n");
      return 1;
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (t < fastest) fastest = t;
  }
  const double cpu = (processSeconds() - cpu0) / calls;

  uint64_t hash = 0;
  for (double x : s) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    hash = hash * 1000003 ^ u;
  }
  std::printf("M=%" PRId64 " N=%" PRId64 " threads=%d fastest %.1f ms (%.1f GFLOP/s) cpu %.1f ms bits %016" PRIx64 "\n",
              m, n, threads, 1e3 * fastest, 4.0 * m * m * n / fastest / 1e9, 1e3 * cpu, hash);
  return 0;
}
