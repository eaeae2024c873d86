// S = colslope(C, A, B): the gradient with respect to C of the sum of the
// Euclidean norms of the columns of C*A - B. C is m-by-m, A and B m-by-n, S
// m-by-m, all contiguous column-major doubles. Every element of S comes from
// one fixed sequence of roundings, so the bits depend neither on the number
// of threads nor on the instruction set the running processor offers.
// Never throws; makes no call outside the core.
#pragma once

#include <cstdint>

namespace colslope {

enum class Status : int32_t {
  OK = 0,
  OUT_OF_MEMORY,        // scratch or operand panels could not be obtained
  THREADS_UNAVAILABLE,  // the team of threads could not be started
};

// Writes every element of s (m*m). threadCount 0: the OpenMP runtime's
// default number of threads; n >= 1: n threads.
Status computeColslope(const double* c, const double* a, const double* b, int64_t m, int64_t n,
                       double* s, int threadCount = 0) noexcept;

// Which scratch a call could not obtain (when it returns OUT_OF_MEMORY), in
// the order it obtains them.
enum class Scratch : int32_t {
  NONE = 0,
  WEIGHTS,         // n column weights
  RESIDUAL,        // the m-by-n residual
  OPERAND_PANELS,  // the kernels' panels, a fixed amount per thread
};

// computeColslope that also says, in *missing (when not null), which scratch
// it could not obtain: Scratch::NONE unless it returns OUT_OF_MEMORY.
Status computeColslope(const double* c, const double* a, const double* b, int64_t m, int64_t n,
                       double* s, int threadCount, Scratch* missing) noexcept;

// The number of threads a call with this threadCount runs on (what
// THREADS_UNAVAILABLE reports could not be started).
int teamSize(int threadCount) noexcept;

}  // namespace colslope
