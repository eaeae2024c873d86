// Independent chains of vmulpd and of vaddpd, as many of each as the register
// file holds beside the two operands, so that both kinds of pipe are busy on
// every cycle. The operands come from volatile variables (1.0 and 0.0), so the
// compiler can neither fold nor combine the operations (nor fuse them: this
// file, like every numerical one, is compiled with -ffp-contract=off).
#include "multiply_add_peak.h"

#include <chrono>

namespace {

volatile double ONE = 1.0;
volatile double ZERO = 0.0;

// Inlined into each instruction set's function, so compiled for that set.
template <class V, int CHAINS>
__attribute__((always_inline)) inline double runChains(long iterations) {
  const double one = ONE, zero = ZERO;
  V f, z;
  for (unsigned q = 0; q < sizeof(V) / sizeof(double); ++q) {
    f[q] = one;
    z[q] = zero;
  }
  V p[CHAINS], s[CHAINS];
  for (int c = 0; c < CHAINS; ++c) {
    p[c] = f;
    s[c] = z;
  }
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < iterations; ++i) {
#pragma GCC unroll 16
    for (int c = 0; c < CHAINS; ++c) {
      p[c] = p[c] * f;
      s[c] = s[c] + z;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double sink = 0.0;
  for (int c = 0; c < CHAINS; ++c) sink += p[c][0] + s[c][0];
  ONE = sink == 0.0 ? 1.0 : ONE;  // keeps the results alive
  const double lanes = sizeof(V) / sizeof(double);
  const double flops = 2.0 * CHAINS * lanes * static_cast<double>(iterations);
  return flops / seconds / 1e9;
}

typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));

constexpr long ITERATIONS = 20000000;

// 7 + 7 chains and two operands fill 16 registers; 12 + 12 leave AVX-512 room.
double peakSse2() { return runChains<V2, 7>(ITERATIONS); }
__attribute__((target("avx2"))) double peakAvx2() { return runChains<V4, 7>(ITERATIONS); }
__attribute__((target("avx512f"))) double peakAvx512() { return runChains<V8, 12>(ITERATIONS / 2); }

}  // namespace

double measureMultiplyAddPeak(int repetitions, int* width) {
  __builtin_cpu_init();
  double (*peak)() = peakSse2;
  *width = 2;
  if (__builtin_cpu_supports("avx512f")) {
    peak = peakAvx512;
    *width = 8;
  } else if (__builtin_cpu_supports("avx2")) {
    peak = peakAvx2;
    *width = 4;
  }
  double best = 0.0;
  for (int r = 0; r < repetitions; ++r) {
    const double rate = peak();
    if (rate > best) best = rate;
  }
  return best;
}
