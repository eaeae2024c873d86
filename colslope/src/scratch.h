// Per-call scratch memory of the core: the residual, the column weights and
// the kernels' operand panels. A ScratchArray owns its block and releases it
// when it goes; it moves, never copies, and nothing here throws.
#pragma once

#include <cstddef>
#include <memory>

namespace colslope {

struct ScratchRelease {
  void operator()(double* scratch) const noexcept;
};

using ScratchArray = std::unique_ptr<double[], ScratchRelease>;

// count doubles from the heap, aligned to a cache line and not zero-filled;
// null when they cannot be obtained, and for count 0 (which needs none).
// Blocks of a large page or more are aligned to one and asked for in large
// pages where the system offers them (Linux's transparent huge pages): a call
// writes its fresh scratch once, and in 4 KB pages every page's first touch
// is a fault of its own.
ScratchArray obtainScratch(size_t count) noexcept;

}  // namespace colslope
