// The two numerical passes behind colslope, on the kernel variant the
// running processor is best served by: the residual R = C*A - B with its
// column weights w(i) = 1/||R(:,i)||, then the gradient S = R*diag(w)*A'.
// computeColslope (colslope/colslope.h) obtains what they need and runs them;
// tests and benchmarks of the kernels call them here.
//
// All arrays are column-major doubles: C is m-by-m, A, B and the residual are
// m-by-n, S is m-by-m. Every output element is produced by one fixed sequence
// of roundings (sums in ascending index order from +0.0, every product rounded
// before it is added), so the bits depend neither on the number of threads nor
// on the instruction set the kernels were compiled for.
#pragma once

#include <cstdint>

#include "kernel_variants.h"
#include "scratch.h"

namespace colslope {

// The operand panels of one call, for a team of a given size, one kernel
// variant and the call's m and n: the passes run that variant with exactly
// that many threads, on at most those sizes. Null (no memory held) when the
// threads' own panels cannot be obtained. The panels a team shares are asked
// for only where the variant would use them (a team, m large enough) and are
// an option: without them, each unit packs its own copy of what it streams,
// with the same bits.
struct KernelPanels {
  ScratchArray memory;
  ScratchArray shared;
  PanelSpace space{nullptr, 0, 0, nullptr, 0};
  const KernelVariant* variant = nullptr;

  explicit operator bool() const noexcept { return memory != nullptr; }
};

// When a team takes the panels it shares. AUTOMATIC: where the two operands
// of a pass are larger than the last-level cache, so that every unit's own
// copies would wait on memory (from cache they cost less than the fresh
// memory of the shared panels). WHEREVER_USABLE: wherever the variant can use
// them (for tests of both ways at small sizes).
enum class PanelSharing { AUTOMATIC, WHEREVER_USABLE };

// Panels for `threads` threads (at least one) and an m-by-m C with m-by-n A
// and B, with the variant chosen now (currentKernelVariant), or with the
// given one.
KernelPanels obtainKernelPanels(int threads, int64_t m, int64_t n,
                                PanelSharing sharing = PanelSharing::AUTOMATIC) noexcept;
KernelPanels obtainKernelPanels(int threads, int64_t m, int64_t n, const KernelVariant& variant,
                                PanelSharing sharing = PanelSharing::AUTOMATIC) noexcept;

// The doubles of the panels a team of `threads` shares for m and n with the
// variant (0 where it shares none).
int64_t sharedPanelDoubles(int threads, int64_t m, int64_t n, const KernelVariant& variant) noexcept;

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
// computeGradient, bit for bit. For small m on one thread it runs them as one
// sweep over blocks of columns, so that each block of the residual is still
// in cache when the gradient takes its terms.
void computeBothPasses(const KernelPanels& panels, double* residual, double* weights, double* s,
                       int64_t m, int64_t n, const double* a, const double* b, const double* c);

}  // namespace colslope
