// The two numerical passes behind colslope: the residual R = C*A - B with its
// column weights w(i) = 1/||R(:,i)||, then the gradient S = R*diag(w)*A'.
//
// All arrays are column-major doubles: C is m-by-m, A, B and the residual are
// m-by-n, S is m-by-m. Every output element is produced by one fixed sequence
// of roundings (sums in ascending index order from +0.0, every product rounded
// before it is added), so the bits depend neither on the number of threads nor
// on the instruction set the kernels were compiled for.
//
// The kernels exist in several variants, one per instruction set; the first
// KernelPanels created picks the best one the running processor supports.
#pragma once

#include <cstddef>
#include <cstdint>

struct KernelVariant;

// Operand panels for one call: a block of doublesPerThread doubles for each of
// up to `threads` threads, from the heap, sized for the variant that runs.
struct KernelPanels {
  double* data = nullptr;
  int64_t doublesPerThread = 0;
  int threads = 0;
  const KernelVariant* variant = nullptr;
};

// Scratch memory of a call: count doubles from the heap, aligned to a cache
// line and not zero-filled, or nullptr when they cannot be obtained (also for
// count 0). Blocks of a large page or more are aligned to one and asked for in
// large pages where the system offers them (Linux's transparent huge pages):
// a call writes its fresh scratch once, and in 4 KB pages every page's first
// touch is a fault of its own.
double* scratchObtain(size_t count);
void scratchRelease(double* scratch);

// Obtains the panels for omp_get_max_threads() threads; false (and nothing
// held) when the memory cannot be obtained.
bool kernelPanelsCreate(KernelPanels* panels);
void kernelPanelsDestroy(KernelPanels* panels);

// Pass 1, one parallel region over blocks of columns. Writes every element of
// residual (m*n) and weights (n):
//   residual(j,i) = (sum over k ascending of C(j,k)*A(k,i)) - B(j,i)
//   weights(i)    = 1.0 / sqrt(sum over j ascending of residual(j,i)^2)
void computeResidualAndWeights(const KernelPanels& panels, double* residual, double* weights,
                               int64_t m, int64_t n, const double* a, const double* b,
                               const double* c);

// Pass 2, one parallel region over blocks of S. Writes every element of
// s (m*m): S(i,k) = sum over l ascending of (A(k,l)*weights(l))*residual(i,l).
void computeGradient(const KernelPanels& panels, const double* residual, const double* weights,
                     double* s, int64_t m, int64_t n, const double* a);

// Both passes, with the results of computeResidualAndWeights followed by
// computeGradient, bit for bit. For small m on one thread it runs them as one sweep over
// blocks of columns, so that each block of the residual is still in cache when
// the gradient takes its terms.
void computeColslope(const KernelPanels& panels, double* residual, double* weights, double* s,
                     int64_t m, int64_t n, const double* a, const double* b, const double* c);
